// Host names looked up away from the frame, on threads of their own; the same on every
// system, as only resolveHost differs.
#include <atomic>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/net.hpp"

namespace plat {

struct HostLookup::Job {
  std::string host;
  Resolve resolve;
  std::atomic<bool> launched{false};
  std::atomic<int> status{kPending};
  Ipv4 address{};  // written before status leaves kPending, read only after
};

namespace {

// A name nobody answers for can hold a thread for half a minute; past this many at once, new
// look-ups wait for one of them to end instead of piling up.
constexpr int kMostLookupThreads = 8;
std::atomic<int> lookupThreads{0};

void launch(const std::shared_ptr<HostLookup::Job>& job) {
  if (job->launched.load(std::memory_order_relaxed)) return;
  if (lookupThreads.fetch_add(1) >= kMostLookupThreads) {
    lookupThreads.fetch_sub(1);
    return;
  }
  job->launched = true;
  try {
    // Detached: the thread holds the job alive by itself and touches nothing else, so neither a
    // look-up dropped mid-way nor the program's exit has to wait for the resolver.
    std::thread([job] {
      Ipv4 ip{};
      const bool found = job->resolve ? job->resolve(job->host, &ip) : resolveHost(job->host, &ip) == 0;
      job->address = ip;
      job->status.store(found ? HostLookup::kFound : HostLookup::kFailed, std::memory_order_release);
      lookupThreads.fetch_sub(1);
    }).detach();
  } catch (const std::system_error&) {
    lookupThreads.fetch_sub(1);
    job->status.store(HostLookup::kFailed, std::memory_order_release);
  }
}

}  // namespace

void HostLookup::start(const std::string& host, Resolve resolve) {
  job_ = std::make_shared<Job>();
  job_->host = host;
  job_->resolve = std::move(resolve);
  launch(job_);
}

HostLookup::Status HostLookup::poll(Ipv4* out) const {
  if (!job_) return kNone;
  const auto status = static_cast<Status>(job_->status.load(std::memory_order_acquire));
  if (status == kPending) {
    launch(job_);  // one that waited for a free thread
    return kPending;
  }
  if (status == kFound && out) *out = job_->address;
  return status;
}

const std::string& HostLookup::host() const {
  static const std::string none;
  return job_ ? job_->host : none;
}

}  // namespace plat

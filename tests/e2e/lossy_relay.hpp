// A UDP relay on loopback that stands between clients and a server and loses, delays and
// doubles datagrams each way, seeded so a run repeats its choices. Each client gets its own
// socket towards the server, so the server sees one address and port per client as it would
// without the relay. Runs on a thread of its own until destroyed.
#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "platform/udp_transport.hpp"

namespace e2e {

struct LinkFaults {
  double loss = 0.0;       // share of datagrams lost, each way
  int delayMs = 0;         // added to every datagram, each way
  double duplicate = 0.0;  // share of datagrams delivered twice
  // The first datagrams of each client each way pass unharmed: a join whose request or answer
  // is lost would need a person to try again, which a scripted client cannot.
  int unharmedFirst = 0;
};

class LossyRelay {
 public:
  enum Way { kToServer = 0, kToClient = 1 };

  struct Counts {
    std::array<uint64_t, 2> datagrams{}, bytes{}, lost{}, doubled{};
    // Datagrams and bytes (each + 28 for the headers) by message kind, each way.
    std::array<std::array<uint64_t, 256>, 2> kindDatagrams{}, kindBytes{};
  };

  LossyRelay(int serverPort, LinkFaults faults, uint32_t seed)
      : server_{{127, 0, 0, 1}, static_cast<uint16_t>(serverPort)}, faults_(faults), seed_(seed) {
    front_.open(0);
    thread_ = std::thread([this] { run(); });
  }
  ~LossyRelay() {
    stop_ = true;
    thread_.join();
  }
  LossyRelay(const LossyRelay&) = delete;
  LossyRelay& operator=(const LossyRelay&) = delete;

  // The port clients talk to.
  int port() const { return front_.localPort(); }
  Counts counts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return counts_;
  }

 private:
  using Clock = std::chrono::steady_clock;
  struct Flow {
    NetAddress client;
    std::unique_ptr<UdpTransport> back;
    std::array<std::mt19937, 2> rng;
    std::array<int, 2> seen{};
  };
  struct Due {
    size_t flow;
    Way way;
    std::vector<uint8_t> bytes;
  };

  void run() {
    ReceivedDatagram d;
    while (!stop_) {
      while (front_.receive(d)) pass(flowOf(d.from), kToServer, d);
      for (size_t i = 0; i < flows_.size(); ++i)
        while (flows_[i].back->receive(d)) pass(i, kToClient, d);
      deliverDue();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  size_t flowOf(const NetAddress& client) {
    for (size_t i = 0; i < flows_.size(); ++i)
      if (flows_[i].client == client) return i;
    Flow f;
    f.client = client;
    f.back = std::make_unique<UdpTransport>();
    f.back->open(0);
    const uint32_t base = seed_ * 7919u + static_cast<uint32_t>(flows_.size()) * 104729u;
    f.rng = {std::mt19937(base), std::mt19937(base + 1)};
    flows_.push_back(std::move(f));
    return flows_.size() - 1;
  }

  void pass(size_t flow, Way way, const ReceivedDatagram& d) {
    Flow& f = flows_[flow];
    std::vector<uint8_t> bytes(d.packet.bytes.begin(), d.packet.bytes.begin() + d.packet.size);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    const bool unharmed = f.seen[way]++ < faults_.unharmedFirst;
    const bool lost = !unharmed && chance(f.rng[way]) < faults_.loss;
    const bool twice = !unharmed && !lost && chance(f.rng[way]) < faults_.duplicate;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      counts_.datagrams[way] += 1;
      counts_.bytes[way] += bytes.size() + 28;
      if (!bytes.empty()) {
        counts_.kindDatagrams[way][bytes[0]] += 1;
        counts_.kindBytes[way][bytes[0]] += bytes.size() + 28;
      }
      counts_.lost[way] += lost;
      counts_.doubled[way] += twice;
    }
    if (lost) return;
    const auto at = Clock::now() + std::chrono::milliseconds(faults_.delayMs);
    due_.emplace(at, Due{flow, way, bytes});
    if (twice) due_.emplace(at + std::chrono::milliseconds(1), Due{flow, way, std::move(bytes)});
  }

  void deliverDue() {
    const auto now = Clock::now();
    while (!due_.empty() && due_.begin()->first <= now) {
      const Due& d = due_.begin()->second;
      Flow& f = flows_[d.flow];
      if (d.way == kToServer)
        f.back->send(server_, d.bytes);
      else
        front_.send(f.client, d.bytes);
      due_.erase(due_.begin());
    }
  }

  NetAddress server_;
  LinkFaults faults_;
  uint32_t seed_;
  UdpTransport front_;
  std::vector<Flow> flows_;
  std::multimap<Clock::time_point, Due> due_;
  mutable std::mutex mutex_;
  Counts counts_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace e2e

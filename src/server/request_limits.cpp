// Per-source token buckets and log-line folding for status requests.
#include "server/request_limits.hpp"

#include <algorithm>

#include "server/server.hpp"

SourceRateLimiter::SourceRateLimiter(int burst, int perSecond, size_t capacity)
    : burst_(burst), perSecond_(perSecond), capacity_(std::max<size_t>(capacity, 1)) {}

bool SourceRateLimiter::allow(uint32_t ip, int32_t now) {
  const int64_t full = int64_t{burst_} * 1000;
  auto it = index_.find(ip);
  if (it == index_.end()) {
    if (index_.size() >= capacity_) {
      index_.erase(order_.back().ip);
      order_.pop_back();
    }
    order_.push_front(Bucket{ip, now, full});
    it = index_.emplace(ip, order_.begin()).first;
  } else {
    order_.splice(order_.begin(), order_, it->second);
  }
  Bucket& b = *it->second;
  const int64_t elapsed = elapsedMillis(now, b.last);
  b.milliTokens = std::min(full, b.milliTokens + elapsed * perSecond_);
  b.last = now;
  if (b.milliTokens < 1000) return false;
  b.milliTokens -= 1000;
  return true;
}

int LogLineFolder::take(uint32_t ip, int32_t now) {
  auto it = sources_.find(ip);
  if (it == sources_.end()) {
    if (sources_.size() >= capacity_) {
      ++others_;
      return -1;
    }
    sources_.emplace(ip, Source{now, 0});
    return 1;
  }
  Source& s = it->second;
  if (elapsedMillis(now, s.lastLine) < kFoldMillis) {
    ++s.folded;
    return -1;
  }
  const int count = s.folded + 1;
  s = Source{now, 0};
  return count;
}

std::vector<LogLineFolder::FoldedLine> LogLineFolder::sweep(int32_t now) {
  std::vector<FoldedLine> lines;
  for (auto it = sources_.begin(); it != sources_.end();) {
    Source& s = it->second;
    if (elapsedMillis(now, s.lastLine) < kFoldMillis) {
      ++it;
    } else if (s.folded > 0) {
      lines.push_back(FoldedLine{false, it->first, s.folded});
      s = Source{now, 0};
      ++it;
    } else {
      it = sources_.erase(it);
    }
  }
  if (others_ > 0) lines.push_back(FoldedLine{true, 0, others_});
  others_ = 0;
  return lines;
}

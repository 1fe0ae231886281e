// Token buckets per source and log-line folding.
#include "server/request_limits.hpp"

#include <algorithm>

#include "server/server.hpp"

SourceRateLimiter::SourceRateLimiter(int burst, int perSecond, size_t capacity)
    : burst_(burst), perSecond_(perSecond), capacity_(std::max<size_t>(capacity, 1)) {}

// The refill is elapsed milliseconds times perSecond thousandths, capped at burst tokens: 250 ms
// at 4 a second adds 1000, one whole token.
bool TokenBucket::available(int32_t now) {
  const int64_t full = int64_t{burst_} * 1000;
  const int64_t elapsed = elapsedMillis(now, last_);
  milliTokens_ = std::min(full, milliTokens_ + elapsed * perSecond_);
  last_ = now;
  return milliTokens_ >= 1000;
}

bool TokenBucket::take(int32_t now) {
  if (!available(now)) return false;
  spend();
  return true;
}

// A new source pushes out the one at the list's back, the least recently heard, and starts full. A
// known source is spliced to the front, which keeps the iterator held in index_ valid.
bool SourceRateLimiter::available(uint64_t source, int32_t now) {
  auto it = index_.find(source);
  if (it == index_.end()) {
    if (index_.size() >= capacity_) {
      index_.erase(order_.back().source);
      order_.pop_back();
    }
    order_.push_front(Entry{source, TokenBucket(burst_, perSecond_, now)});
    it = index_.emplace(source, order_.begin()).first;
  } else {
    order_.splice(order_.begin(), order_, it->second);
  }
  return it->second->bucket.available(now);
}

void SourceRateLimiter::spend(uint64_t source) {
  auto it = index_.find(source);
  if (it != index_.end()) it->second->bucket.spend();
}

bool RequestRation::take(const std::array<uint8_t, 4>& ip, uint16_t port, int32_t now) {
  const uint64_t source = endpointKey(ip, port);
  const uint32_t address = ipKey(ip);
  // Shifting the address right by 8 drops its last octet, so each /24 shares one bucket. In
  // Everyone scope every request uses key 0, which fits that limiter's capacity of 1.
  const uint64_t widest = scope_ == Widest::Everyone ? 0 : address >> 8;
  if (!source_.available(source, now) || !address_.available(address, now) || !everyone_.available(widest, now))
    return false;
  source_.spend(source);
  address_.spend(address);
  everyone_.spend(widest);
  return true;
}

bool LogLineFolder::lineAllowed(int32_t now) {
  // A count of zero also starts a new minute, so a minute begins at the first line after a quiet
  // spell.
  if (linesThisMinute_ == 0 || elapsedMillis(now, minuteStart_) >= kMinuteMillis) {
    minuteStart_ = now;
    linesThisMinute_ = 0;
  }
  if (linesThisMinute_ >= linesPerMinute_) return false;
  ++linesThisMinute_;
  return true;
}

int LogLineFolder::take(uint64_t source, int32_t now) {
  auto it = sources_.find(source);
  if (it == sources_.end()) {
    // A new source is stored only when a line may be written for it; otherwise it only adds to
    // others_.
    if (sources_.size() >= capacity_ || !lineAllowed(now)) {
      ++others_;
      return -1;
    }
    sources_.emplace(source, Source{now, 0});
    return 1;
  }
  Source& s = it->second;
  if (elapsedMillis(now, s.lastLine) < foldMillis_) {
    ++s.folded;
    return -1;
  }
  // The line stands for the folded requests plus this one: three folded requests give a count of
  // 4.
  const int count = s.folded + 1;
  if (!lineAllowed(now)) {
    others_ += count;
    s = Source{now, 0};
    return -1;
  }
  s = Source{now, 0};
  return count;
}

std::vector<LogLineFolder::FoldedLine> LogLineFolder::sweep(int32_t now) {
  std::vector<FoldedLine> lines;
  for (auto it = sources_.begin(); it != sources_.end();) {
    Source& s = it->second;
    if (elapsedMillis(now, s.lastLine) < foldMillis_) {
      ++it;
    } else if (s.folded > 0) {
      if (lineAllowed(now))
        lines.push_back(FoldedLine{false, it->first, s.folded});
      else
        others_ += s.folded;
      // The source is reset, not erased; a later sweep forgets it once it is quiet with nothing
      // folded.
      s = Source{now, 0};
      ++it;
    } else {
      it = sources_.erase(it);
    }
  }
  if (others_ > 0 && (!othersWritten_ || elapsedMillis(now, othersAt_) >= kMinuteMillis)) {
    lines.push_back(FoldedLine{true, 0, others_});
    others_ = 0;
    othersWritten_ = true;
    othersAt_ = now;
  }
  return lines;
}

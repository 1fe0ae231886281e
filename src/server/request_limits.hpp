// Limits on what one source can make the server do: token buckets for the answers (so a forged
// source cannot turn the server into a reflector), and folding of log lines so a flood writes
// one line a second per source. Both remember a bounded number of sources.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

// One token bucket: burst at once, then perSecond a second. A fresh bucket is full.
class TokenBucket {
 public:
  TokenBucket(int burst, int perSecond, int32_t now)
      : burst_(burst), perSecond_(perSecond), last_(now), milliTokens_(int64_t{burst} * 1000) {}
  // Tops the bucket up to now; true when a whole token is there (none is taken).
  bool available(int32_t now);
  void spend() { milliTokens_ -= 1000; }
  // available(now), then spend() when it was.
  bool take(int32_t now);

 private:
  int burst_, perSecond_;
  int32_t last_;         // when the tokens were last topped up
  int64_t milliTokens_;  // thousandths of a token
};

// A token bucket per source: burst answers at once, then perSecond a second. When capacity
// sources are known, the one heard from least recently is forgotten.
class SourceRateLimiter {
 public:
  SourceRateLimiter(int burst, int perSecond, size_t capacity);
  // True when a request from source at now (clock milliseconds) may be answered; takes a token.
  bool allow(uint64_t source, int32_t now) { return available(source, now) && (spend(source), true); }
  // The two halves of allow, for a request that must pass several limits before it spends.
  bool available(uint64_t source, int32_t now);
  void spend(uint64_t source);
  size_t size() const { return index_.size(); }

 private:
  struct Entry {
    uint64_t source;
    TokenBucket bucket;
  };
  int burst_, perSecond_;
  size_t capacity_;
  std::list<Entry> order_;  // most recently heard first
  std::unordered_map<uint64_t, std::list<Entry>::iterator> index_;
};

// Rationing of one kind of request: per source (address and port), per address (players behind
// one router share it) and a third limit either for everyone together or per /24 network (so a
// spray from forged addresses all over cannot use up what a real player needs). A request
// refused by one limit spends nothing of the others.
class RequestRation {
 public:
  struct Rate {
    int burst, perSecond;
  };
  enum class Widest { Everyone, Network };
  RequestRation(Rate perSource, Rate perAddress, Rate widest, size_t capacity, Widest scope = Widest::Everyone)
      : source_(perSource.burst, perSource.perSecond, capacity),
        address_(perAddress.burst, perAddress.perSecond, capacity),
        everyone_(widest.burst, widest.perSecond, scope == Widest::Everyone ? 1 : capacity),
        scope_(scope) {}
  // True, and a token spent from each limit, when a request from ip:port may be answered.
  bool take(const std::array<uint8_t, 4>& ip, uint16_t port, int32_t now);

 private:
  SourceRateLimiter source_, address_, everyone_;
  Widest scope_;
};

// Folds repeated log lines about the same source into one line a second. Each written line
// tells how many requests it stands for, so the counts add up to every request logged. A folder
// writes at most linesPerMinute lines a minute; what comes beyond, and sources that do not fit
// in its table, are counted together into one "others" line a minute, so a spray from
// thousands of addresses adds a few lines to the log, not thousands.
class LogLineFolder {
 public:
  static constexpr int32_t kFoldMillis = 1000;
  static constexpr int32_t kMinuteMillis = 60000;
  static constexpr int kLinesPerMinute = 16;

  explicit LogLineFolder(size_t capacity, int32_t foldMillis = kFoldMillis, int linesPerMinute = kLinesPerMinute)
      : capacity_(capacity), foldMillis_(foldMillis), linesPerMinute_(linesPerMinute) {}
  // A request from source: −1 when it is folded into a later line; otherwise write a line now
  // standing for the returned number of requests (1 when nothing was folded before it).
  int take(uint64_t source, int32_t now);

  struct FoldedLine {
    bool others;  // the sources that did not fit in the table or the minute, all together
    uint64_t source;
    int count;
  };
  // Called about once a second: a line for every source whose folded requests have waited the
  // fold time; sources quiet that long are forgotten. The others' line comes once a minute.
  std::vector<FoldedLine> sweep(int32_t now);
  size_t size() const { return sources_.size(); }

 private:
  struct Source {
    int32_t lastLine;
    int folded;
  };
  // One more line this minute; false (nothing counted) when the minute's lines are used up.
  bool lineAllowed(int32_t now);

  size_t capacity_;
  int32_t foldMillis_;
  int linesPerMinute_;
  std::unordered_map<uint64_t, Source> sources_;
  int others_ = 0;
  int32_t minuteStart_ = 0;
  int linesThisMinute_ = 0;
  bool othersWritten_ = false;  // an others' line has been written
  int32_t othersAt_ = 0;
};

// An IPv4 address as one number, first octet highest.
inline uint32_t ipKey(const std::array<uint8_t, 4>& ip) {
  return (uint32_t{ip[0]} << 24) | (uint32_t{ip[1]} << 16) | (uint32_t{ip[2]} << 8) | ip[3];
}
// An address and port as one number: players behind one router share the address.
inline uint64_t endpointKey(const std::array<uint8_t, 4>& ip, uint16_t port) {
  return (uint64_t{ipKey(ip)} << 16) | port;
}

// Limits on what one source address can make the server do with status requests: a token
// bucket per address for the answers (so a forged source cannot turn the server into a
// reflector), and folding of the log line so a flood writes one line a second per source.
// Both remember a bounded number of addresses.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

// A token bucket per source address: burst answers at once, then perSecond a second. When
// capacity addresses are known, the one heard from least recently is forgotten.
class SourceRateLimiter {
 public:
  SourceRateLimiter(int burst, int perSecond, size_t capacity);
  // True when a request from ip at now (clock milliseconds) may be answered; takes a token.
  bool allow(uint32_t ip, int32_t now);
  size_t size() const { return index_.size(); }

 private:
  struct Bucket {
    uint32_t ip;
    int32_t last;         // when the tokens were last topped up
    int64_t milliTokens;  // thousandths of a token
  };
  int burst_, perSecond_;
  size_t capacity_;
  std::list<Bucket> order_;  // most recently heard first
  std::unordered_map<uint32_t, std::list<Bucket>::iterator> index_;
};

// Folds repeated log lines about the same source into one line a second. Each written line
// tells how many requests it stands for, so the counts add up to every request logged.
class LogLineFolder {
 public:
  static constexpr int32_t kFoldMillis = 1000;

  explicit LogLineFolder(size_t capacity) : capacity_(capacity) {}
  // A request from ip: −1 when it is folded into a later line; otherwise write a line now
  // standing for the returned number of requests (1 when nothing was folded before it).
  int take(uint32_t ip, int32_t now);

  struct FoldedLine {
    bool others;  // the sources that did not fit in the table, all together
    uint32_t ip;
    int count;
  };
  // Called about once a second: a line for every source whose folded requests have waited a
  // second; sources quiet for a second are forgotten.
  std::vector<FoldedLine> sweep(int32_t now);
  size_t size() const { return sources_.size(); }

 private:
  struct Source {
    int32_t lastLine;
    int folded;
  };
  size_t capacity_;
  std::unordered_map<uint32_t, Source> sources_;
  int others_ = 0;
};

// An IPv4 address as one number, first octet highest.
inline uint32_t ipKey(const std::array<uint8_t, 4>& ip) {
  return (uint32_t{ip[0]} << 24) | (uint32_t{ip[1]} << 16) | (uint32_t{ip[2]} << 8) | ip[3];
}

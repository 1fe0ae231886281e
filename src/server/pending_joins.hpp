// Join requests the server has granted but whose sender has not yet spoken: kept apart from the
// eight slots, so a spray of requests from forged addresses holds no slot at all. The table is
// bounded, with at most two requests per address; the oldest make room for the newest.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "protocol/join_token.hpp"
#include "protocol/transport.hpp"

struct PendingJoin {
  NetAddress from;
  int slot = 0;  // the slot its JoinReply named
  int32_t grantedAt = 0;
  JoinToken token{};
  bool heartbeatSent = false;  // the one Heartbeat a silent joiner is sent has gone out
};

class PendingJoins {
 public:
  static constexpr size_t kCapacity = 64;
  static constexpr size_t kPerAddress = 2;

  PendingJoins() { joins_.reserve(kCapacity); }

  PendingJoin* find(const NetAddress& from);
  // Adds a granted request; the address's oldest goes when it already has two, the oldest of
  // all when the table is full.
  PendingJoin& add(const PendingJoin& join);
  void remove(const NetAddress& from);
  // Forgets requests granted maxAgeMs or longer ago.
  void expire(int32_t now, int32_t maxAgeMs);
  // Some request still waiting was told this slot.
  bool promised(int slot) const;
  std::vector<PendingJoin>& all() { return joins_; }
  size_t size() const { return joins_.size(); }
  // Requests pushed out of the table before their sender spoke.
  int evicted() const { return evicted_; }

 private:
  std::vector<PendingJoin> joins_;  // oldest first
  int evicted_ = 0;
};

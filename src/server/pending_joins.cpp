// The table of granted joins whose sender has not spoken yet.
#include "server/pending_joins.hpp"

#include <algorithm>

#include "server/server.hpp"

PendingJoin* PendingJoins::find(const NetAddress& from) {
  auto it = std::find_if(joins_.begin(), joins_.end(), [&](const PendingJoin& j) { return j.from == from; });
  return it == joins_.end() ? nullptr : &*it;
}

// Eviction goes by IP alone, so two ports behind one address share its two places. The address
// test runs before the size test, so one call can evict twice, once for each reason. The reference
// returned lasts only until joins_ next changes.
PendingJoin& PendingJoins::add(const PendingJoin& join) {
  const size_t sameAddress =
      std::count_if(joins_.begin(), joins_.end(), [&](const PendingJoin& j) { return j.from.ip == join.from.ip; });
  if (sameAddress >= kPerAddress) {
    joins_.erase(
        std::find_if(joins_.begin(), joins_.end(), [&](const PendingJoin& j) { return j.from.ip == join.from.ip; }));
    ++evicted_;
  }
  if (joins_.size() >= kCapacity) {
    joins_.erase(joins_.begin());
    ++evicted_;
  }
  joins_.push_back(join);
  return joins_.back();
}

void PendingJoins::remove(const NetAddress& from) {
  std::erase_if(joins_, [&](const PendingJoin& j) { return j.from == from; });
}

void PendingJoins::expire(int32_t now, int32_t maxAgeMs) {
  // elapsedMillis keeps ages right across the clock's wrap. Its result is never negative, so a
  // maxAgeMs of zero empties the table.
  std::erase_if(joins_, [&](const PendingJoin& j) { return elapsedMillis(now, j.grantedAt) >= maxAgeMs; });
}

bool PendingJoins::promised(int slot) const {
  return std::any_of(joins_.begin(), joins_.end(), [&](const PendingJoin& j) { return j.slot == slot; });
}

// Refreshing the world bands in turn, the own digs kept until the server confirms them, and
// the filter for world events that arrive twice.
#include "client/online/world_sync.hpp"

#include <algorithm>

#include "world/map.hpp"

void WorldSync::reset() {
  frame_ = 0;
  countdown_ = 0;
  lastBand_ = -1;
  pending_.clear();
}

void WorldSync::tick() {
  frame_ += 1;
  expire();
}

void WorldSync::expire() {
  // After this long the server's copy wins: the break never reached it, and a second report
  // did not either.
  std::erase_if(pending_, [this](const Pending& p) { return frame_ - p.since >= kPendingFrames; });
}

void WorldSync::ownBreak(Cell cell, bool reportable) {
  const Pending fresh{cell, frame_, !reportable, false};
  for (Pending& p : pending_) {
    if (p.cell == cell) {
      p = fresh;
      return;
    }
  }
  if (pending_.size() >= kMaxPending) pending_.erase(pending_.begin());
  pending_.push_back(fresh);
}

void WorldSync::confirmed(Cell cell) {
  std::erase_if(pending_, [cell](const Pending& p) { return p.cell == cell; });
}

bool WorldSync::isPending(Cell cell) const {
  return std::any_of(pending_.begin(), pending_.end(), [cell](const Pending& p) { return p.cell == cell; });
}

bool WorldSync::nearView(int band, int viewMiddleRow) {
  const long long middle = static_cast<long long>(band) * CMap::kRowBand + CMap::kRowBand / 2;
  return band >= 0 && std::llabs(middle - viewMiddleRow) <= kWindowRows;
}

int WorldSync::nextBand(std::vector<int> wanted) {
  if (countdown_ > 0) countdown_ -= 1;
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  if (wanted.empty()) return -1;
  // A dig the server has not confirmed in good time: its report or the confirmation was lost;
  // the server's copy of that band tells which.
  for (Pending& p : pending_) {
    if (p.asked || frame_ - p.since < kOverdueFrames) continue;
    p.asked = true;
    const int band = p.cell.row / CMap::kRowBand;
    if (std::binary_search(wanted.begin(), wanted.end(), band)) return band;
  }
  if (countdown_ > 0) return -1;
  countdown_ = kRefreshEvery;
  auto next = std::upper_bound(wanted.begin(), wanted.end(), lastBand_);
  lastBand_ = next == wanted.end() ? wanted.front() : *next;
  return lastBand_;
}

int WorldSync::merge(CMap& map, int firstRow, std::span<const uint8_t> ids, std::vector<Cell>* toReport) {
  const int width = map.width;
  if (width <= 0) return 0;
  int changed = 0;
  for (size_t i = 0; i < ids.size(); ++i) {
    const Cell cell{static_cast<int>(i % static_cast<size_t>(width)),
                    firstRow + static_cast<int>(i / static_cast<size_t>(width))};
    const uint8_t id = ids[i];
    auto own = std::find_if(pending_.begin(), pending_.end(), [cell](const Pending& p) { return p.cell == cell; });
    if (own != pending_.end()) {
      if (id != kBlockAir) {
        // The server still has the block, and long after our report: it did not arrive. Say it
        // once more and keep the hole meanwhile. (A younger dig may simply not have reached the
        // server before it answered.)
        if (!own->reported && frame_ - own->since >= kOverdueFrames) {
          own->reported = true;
          own->asked = false;
          own->since = frame_;
          if (toReport) toReport->push_back(cell);
        }
        continue;
      }
      pending_.erase(own);  // the server has the hole; only its word about it went missing
    }
    if (map.getBlock(cell.column, cell.row) == id) continue;
    // Quietly: this is a correction, not a dig anybody made here.
    map.setBlock(cell.column, cell.row, id);
    map.setDamage(cell.column, cell.row, 0);
    changed += 1;
  }
  return changed;
}

bool EchoFilter::fresh(std::span<const uint8_t> bytes, int frame) {
  std::erase_if(seen_, [frame](const Seen& s) { return frame - s.frame >= kWindowFrames || frame < s.frame; });
  for (const Seen& s : seen_)
    if (std::equal(s.bytes.begin(), s.bytes.end(), bytes.begin(), bytes.end())) return false;
  if (seen_.size() >= kKept) seen_.erase(seen_.begin());
  seen_.push_back(Seen{std::vector<uint8_t>(bytes.begin(), bytes.end()), frame});
  return true;
}

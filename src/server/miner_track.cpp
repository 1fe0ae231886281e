// A miner's plausible whereabouts, from the positions its client reports.
#include "server/miner_track.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <vector>

#include "server/server.hpp"

namespace {

int framesBetween(int32_t now, int32_t then) {
  return std::min(MinerTrack::kMaxFrames, static_cast<int>(elapsedMillis(now, then) * 60 / 1000));
}

bool solidAt(const CMap& map, double x, double y) { return map.blockType(map.blockAtPixel(x, y)).isSolid(); }

}  // namespace

bool MinerTrack::openWay(const CMap& map, PixelPoint from, PixelPoint to) {
  // The fewest solid cells on a way between the two cells, within the box they span and a
  // detour around it, moving a cell at a time (a 0-1 breadth-first search).
  constexpr int kDetourColumns = 4, kDetourRows = 2;
  const int fx = CMap::pixelToCell(from.x), fy = CMap::pixelToCell(from.y);
  const int tx = CMap::pixelToCell(to.x), ty = CMap::pixelToCell(to.y);
  const int left = std::max(0, std::min(fx, tx) - kDetourColumns);
  const int right = std::min(map.width - 1, std::max(fx, tx) + kDetourColumns);
  const int top = std::min(fy, ty) - kDetourRows, bottom = std::max(fy, ty) + kDetourRows;
  const int w = right - left + 1, h = bottom - top + 1;
  if (w <= 0 || h <= 0 || static_cast<long>(w) * h > 200000) return false;
  auto index = [&](int x, int y) { return (y - top) * w + (x - left); };
  std::vector<int> cost(static_cast<size_t>(w) * h, kDugOnTheWay + 1);
  std::deque<std::pair<int, int>> open;
  const int sx = std::clamp(fx, left, right);
  cost[static_cast<size_t>(index(sx, fy))] = 0;
  open.emplace_back(sx, fy);
  while (!open.empty()) {
    const auto [x, y] = open.front();
    open.pop_front();
    const int here = cost[static_cast<size_t>(index(x, y))];
    if (x == std::clamp(tx, left, right) && y == ty) return true;
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      const int nx = x + dx, ny = y + dy;
      if (nx < left || nx > right || ny < top || ny > bottom) continue;
      const int step = map.blockType(map.getBlock(nx, ny)).isSolid() ? 1 : 0;
      int& there = cost[static_cast<size_t>(index(nx, ny))];
      if (here + step >= there) continue;
      there = here + step;
      if (step == 0)
        open.emplace_front(nx, ny);
      else
        open.emplace_back(nx, ny);
    }
  }
  return false;
}

void MinerTrack::reset(PixelPoint spawn, int32_t now) {
  recentCount_ = recentNext_ = sinceMove_ = 0;
  deepestRow_ = -1;
  place(spawn, now);
}

bool MinerTrack::insideRock(const CMap& map, PixelPoint p) {
  const double d = kRockTolerance;
  return solidAt(map, p.x, p.y) && solidAt(map, p.x - d, p.y) && solidAt(map, p.x + d, p.y) &&
         solidAt(map, p.x, p.y - d) && solidAt(map, p.x, p.y + d);
}

bool MinerTrack::withinMotion(const Sample& from, PixelPoint to, double t) {
  const double down = std::min(from.fall * t + kGravity * t * t / 2, kFallSpeedCap * t) + 32.0;
  const double up = kRiseSpeed * t + 32.0;
  const double side = kSideSpeed * t + 32.0;
  const double dy = to.y - from.at.y;
  return std::fabs(to.x - from.at.x) <= side && dy <= down && -dy <= up;
}

const MinerTrack::Sample& MinerTrack::anchor(int32_t now) const {
  // The newest position at least a second old, else the oldest since the miner was put down.
  for (int age = 0; age < sinceMove_; ++age)
    if (elapsedMillis(now, sample(age).time) >= kAnchorMillis) return sample(age);
  return sample(std::max(0, sinceMove_ - 1));
}

bool MinerTrack::follow(PixelPoint to, const CMap& map, int32_t now) {
  if (!std::isfinite(to.x) || !std::isfinite(to.y) || insideRock(map, to)) return false;
  const Sample& from = anchor(now);
  if (!withinMotion(from, to, framesBetween(now, from.time) + kJitterFrames) || !openWay(map, from.at, to))
    return false;
  settling_ = false;
  remember(to, now, false);
  return true;
}

bool MinerTrack::settle(PixelPoint to, int32_t now) {
  // Only where the miner has been deep enough before: staying put never makes one deeper.
  if (CMap::pixelToCell(to.y) > deepestRow_ + kSettleCells) {
    settling_ = false;
    return false;
  }
  const bool stayed = settling_ && std::fabs(to.x - settleAt_.x) <= kSettleCells * 32.0 &&
                      std::fabs(to.y - settleAt_.y) <= kSettleCells * 32.0;
  if (!stayed) {
    settling_ = true;
    settleSince_ = now;
  }
  settleAt_ = to;
  if (elapsedMillis(now, settleSince_) < kSettleMillis) return false;
  place(to, now);
  return true;
}

void MinerTrack::place(PixelPoint to, int32_t now) {
  settling_ = false;
  remember(to, now, true);
}

void MinerTrack::remember(PixelPoint p, int32_t now, bool placed) {
  Sample s{p, now, 0.0, placed};
  if (!placed && recentCount_ > 0) {
    // The fall speed a miner can have here: its mean speed since the last position plus what
    // gravity adds over half that time. States come every nine frames; bunched on the way they
    // are taken as that far apart.
    const Sample& last = newest();
    const double dt = std::max(9, framesBetween(now, last.time));
    s.fall = std::clamp((p.y - last.at.y) / dt + kGravity * dt / 2, 0.0, kFallSpeedCap);
  }
  recent_[recentNext_] = s;
  recentNext_ = (recentNext_ + 1) % kHistory;
  recentCount_ = std::min(recentCount_ + 1, kHistory);
  sinceMove_ = placed ? 1 : std::min(sinceMove_ + 1, kHistory);
  deepestRow_ = std::max(deepestRow_, CMap::pixelToCell(p.y));
}

bool MinerTrack::reaches(int column, int row, int reach, int32_t now) const {
  // The miner may have moved since its last state arrived, as far as it can move in that time,
  // falling no faster than its own motion showed.
  const Sample& last = newest();
  const double t = std::min(framesBetween(now, last.time), kReachMaxFrames) + kJitterFrames;
  const double fall = std::min(last.fall * t + kGravity * t * t / 2, kFallSpeedCap * t);
  const int side = reach + static_cast<int>(std::ceil(kSideSpeed * t / 32.0));
  const int down = reach + static_cast<int>(std::ceil(std::max(fall, kSideSpeed * t) / 32.0));
  const int up = reach + static_cast<int>(std::ceil(kRiseSpeed * t / 32.0));
  const int dy = row - CMap::pixelToCell(last.at.y);
  return std::abs(column - CMap::pixelToCell(last.at.x)) <= side && dy <= down && -dy <= up;
}

bool MinerTrack::wasNear(PixelPoint p, int cells) const {
  const int column = CMap::pixelToCell(p.x), row = CMap::pixelToCell(p.y);
  // Between two positions the miner may have walked first and fallen after, or the other way
  // round: the way is anywhere in the box they span.
  auto between = [&](PixelPoint a, PixelPoint b) {
    const int ax = CMap::pixelToCell(a.x), bx = CMap::pixelToCell(b.x);
    const int ay = CMap::pixelToCell(a.y), by = CMap::pixelToCell(b.y);
    return column >= std::min(ax, bx) - cells && column <= std::max(ax, bx) + cells &&
           row >= std::min(ay, by) - cells && row <= std::max(ay, by) + cells;
  };
  for (int age = 0; age < recentCount_; ++age) {
    const Sample& s = sample(age);
    const bool linked = !s.placed && age + 1 < recentCount_;
    if (between(s.at, linked ? sample(age + 1).at : s.at)) return true;
  }
  return false;
}

bool MinerTrack::couldHavePlacedAt(PixelPoint p, int32_t now) const {
  for (int age = 0; age < recentCount_; ++age) {
    const Sample& s = sample(age);
    if (elapsedMillis(now, s.time) > kPlacedFromMillis) break;
    // Put down at rest within the reach of a revival, then moved on by itself.
    const Sample beside{s.at, s.time, 0.0, true};
    const double t = framesBetween(now, s.time) + kJitterFrames;
    const PixelPoint toward{p.x - std::clamp(p.x - s.at.x, -kReviveReach * 32.0, kReviveReach * 32.0),
                            p.y - std::clamp(p.y - s.at.y, -kReviveReach * 32.0, kReviveReach * 32.0)};
    if (withinMotion(beside, toward, t)) return true;
  }
  return false;
}

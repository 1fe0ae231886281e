// A miner's plausible whereabouts, from the positions its client reports.
#include "server/miner_track.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "server/server.hpp"

void MinerTrack::reset(PixelPoint spawn, int32_t now) {
  recentCount_ = recentNext_ = 0;
  deepestRow_ = -1;
  vy_ = 0.0;
  place(spawn, now);
}

int MinerTrack::framesSince(int32_t now) const {
  return std::min(kMaxFrames, static_cast<int>(elapsedMillis(now, seen_) * 60 / 1000));
}

bool MinerTrack::follow(PixelPoint to, double vy, int32_t now) {
  if (!std::isfinite(to.x) || !std::isfinite(to.y)) return false;
  const double t = framesSince(now) + kJitterFrames;
  const double fallFrom = std::clamp(vy_, 0.0, kFallSpeedCap);
  const double down = std::min(fallFrom * t + kGravity * t * t / 2, kFallSpeedCap * t) + 32.0;
  const double up = kRiseSpeed * t + 32.0;
  const double side = kSideSpeed * t + 32.0;
  const double dy = to.y - at_.y;
  if (std::fabs(to.x - at_.x) > side || dy > down || -dy > up) return false;
  settling_ = false;
  at_ = to;
  vy_ = std::isfinite(vy) ? vy : 0.0;
  seen_ = now;
  remember(to);
  return true;
}

bool MinerTrack::settle(PixelPoint to, double vy, int32_t now) {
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
  place(to, now, vy);
  return true;
}

void MinerTrack::place(PixelPoint to, int32_t now, double vy) {
  settling_ = false;
  at_ = to;
  vy_ = std::isfinite(vy) ? vy : 0.0;
  seen_ = now;
  remember(to);
}

void MinerTrack::remember(PixelPoint p) {
  recent_[recentNext_] = p;
  recentNext_ = (recentNext_ + 1) % kHistory;
  recentCount_ = std::min(recentCount_ + 1, kHistory);
  deepestRow_ = std::max(deepestRow_, CMap::pixelToCell(p.y));
}

bool MinerTrack::reaches(int column, int row, int reach, int32_t now) const {
  // The miner may have moved since its last state arrived, as far as it can move in that time.
  const double t = std::min(framesSince(now), kReachMaxFrames) + kJitterFrames;
  const double fall = std::min(std::fabs(vy_) * t + kGravity * t * t / 2, kFallSpeedCap * t);
  const int side = reach + static_cast<int>(std::ceil(kSideSpeed * t / 32.0));
  const int down = reach + static_cast<int>(std::ceil(std::max(fall, kSideSpeed * t) / 32.0));
  const int up = reach + static_cast<int>(std::ceil(kRiseSpeed * t / 32.0));
  const int dy = row - CMap::pixelToCell(at_.y);
  return std::abs(column - CMap::pixelToCell(at_.x)) <= side && dy <= down && -dy <= up;
}

bool MinerTrack::wasNear(PixelPoint p, int cells) const {
  const int column = CMap::pixelToCell(p.x), row = CMap::pixelToCell(p.y);
  for (int i = 0; i < recentCount_; ++i) {
    if (std::abs(column - CMap::pixelToCell(recent_[i].x)) <= cells &&
        std::abs(row - CMap::pixelToCell(recent_[i].y)) <= cells)
      return true;
  }
  return false;
}

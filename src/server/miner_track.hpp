// What the server believes of one miner's whereabouts, built from the positions its client
// reports: digs, blasts, set-downs and depth claims are measured against it, so a client can
// only change the world where its miner could be.
#pragma once
#include <array>
#include <cstdint>

#include "world/map.hpp"
#include "world/miner_rules.hpp"

class MinerTrack {
 public:
  static constexpr int kHistory = 256;  // about forty seconds of states
  // Fastest plausible motion, in pixels per frame: walking and swimming sideways, jumping and
  // rising in water, and a fall that gathers speed under the miners' kGravity from the reported
  // velocity.
  static constexpr double kSideSpeed = 6.0;
  static constexpr double kRiseSpeed = 8.0;
  static constexpr double kFallSpeedCap = 48.0;
  // Datagrams of one client may bunch or spread on the way; this much motion is always allowed.
  static constexpr int kJitterFrames = 12;
  static constexpr int kMaxFrames = 600;
  // A miner unheard of for a while may be anywhere near, but a silence never widens its reach
  // beyond what a second of motion allows.
  static constexpr int kReachMaxFrames = 60;
  // Cells from the miner: a pickaxe reaches the next cell, a bomb goes off where the miner is,
  // a set-down puts it back where it stood; one more for a miner straddling two cells.
  static constexpr int kDigReach = 2;
  static constexpr int kBlastReach = 2;
  static constexpr int kSetDownReach = 2;
  // A revival beside another miner may come from a bomb's disc around it.
  static constexpr int kReviveReach = 6;
  // A miner seen somewhere it could not have walked to, no deeper than it has been, that stays
  // there this long, is taken to be there: some set-down was lost on the way. Digs meanwhile
  // are refused.
  static constexpr int kSettleMillis = 3000;
  static constexpr int kSettleCells = 4;

  // A miner at the start of a game (or of its session), standing at spawn.
  void reset(PixelPoint spawn, int32_t now);

  // A reported position: true, and remembered, when the miner could have got there from where
  // it was last seen; a false one leaves the track as it was.
  bool follow(PixelPoint to, double vy, int32_t now);
  // A position the miner was put at by the game (a set-down, a revival beside another miner).
  void place(PixelPoint to, int32_t now, double vy = 0.0);
  // A position follow refused: true, and placed there, once the miner has stayed about it for
  // a while.
  bool settle(PixelPoint to, double vy, int32_t now);

  // Whether the cell lies within reach cells of where the miner can be by now.
  bool reaches(int column, int row, int reach, int32_t now) const;
  // Whether the miner reaches the cell now, or did from a place it was seen lately: a client
  // sends a dig again when its confirmation was lost, seconds after the miner moved on.
  bool reachedCell(int column, int row, int reach, int32_t now) const {
    return reaches(column, row, reach, now) || wasNear(CMap::cellCentre(column, row), reach);
  }
  // Whether the point lies within cells of any position the miner held in the last seconds.
  bool wasNear(PixelPoint p, int cells) const;

  PixelPoint at() const { return at_; }
  int deepestRow() const { return deepestRow_; }

 private:
  int framesSince(int32_t now) const;
  void remember(PixelPoint p);

  PixelPoint at_{};
  double vy_ = 0.0;
  int32_t seen_ = 0;
  int deepestRow_ = -1;
  std::array<PixelPoint, kHistory> recent_{};
  int recentCount_ = 0, recentNext_ = 0;
  bool settling_ = false;
  PixelPoint settleAt_{};
  int32_t settleSince_ = 0;
};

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
  // rising in water, and a fall that gathers speed under the miners' kGravity. A fall faster
  // than kFallSpeedCap leaves the view and ends in a fall-out and a set-down.
  static constexpr double kSideSpeed = 6.0;
  static constexpr double kRiseSpeed = 8.0;
  static constexpr double kFallSpeedCap = 48.0;
  // A position is measured against a point about a second back, not the last one: datagrams
  // that bunch on the way get one jitter allowance over that second, never one each.
  static constexpr int kAnchorMillis = 1000;
  static constexpr int kJitterFrames = 12;
  static constexpr int kMaxFrames = 600;
  // A miner unheard of for a while may be anywhere near, but a silence never widens its reach
  // beyond what a second of motion allows.
  static constexpr int kReachMaxFrames = 60;
  // A miner's centre is never inside a solid cell; this close to an open one it may be, while
  // the dig that opened it is still on its way.
  static constexpr double kRockTolerance = 4.0;
  // Nor does it pass through rock: between two of its positions lie at most this many solid
  // cells, dug by then on its own screen, their reports still on the way.
  static constexpr int kDugOnTheWay = 2;
  // Cells from the miner: a pickaxe reaches the next cell, a bomb goes off where the miner is,
  // a set-down puts it back where it stood; one more for a miner straddling two cells.
  static constexpr int kDigReach = 2;
  static constexpr int kBlastReach = 2;
  static constexpr int kSetDownReach = 2;
  // A revival beside another miner may come from a bomb's disc around it; the revived miner
  // then moves on as miners do, from where the other one was seen in the last seconds.
  static constexpr int kReviveReach = 6;
  static constexpr int kPlacedFromMillis = 5000;
  // A miner seen somewhere it could not have walked to, no deeper than it has been, that stays
  // there this long, is taken to be there: some set-down was lost on the way. Digs meanwhile
  // are refused.
  static constexpr int kSettleMillis = 3000;
  static constexpr int kSettleCells = 4;

  // A miner at the start of a game (or of its session), standing at spawn.
  void reset(PixelPoint spawn, int32_t now);

  // A reported position: true, and remembered, when the miner could have got there from where
  // it was about a second ago and stands in no rock; a false one leaves the track as it was.
  bool follow(PixelPoint to, const CMap& map, int32_t now);
  // A position the miner was put at by the game (a set-down, a revival beside another miner).
  void place(PixelPoint to, int32_t now);
  // A position follow refused: true, and placed there, once the miner has stayed about it for
  // a while.
  bool settle(PixelPoint to, int32_t now);
  // Whether this miner, seen lately, could have been joined by another placed beside it that
  // has moved on since and is now at p.
  bool couldHavePlacedAt(PixelPoint p, int32_t now) const;

  // Whether the cell lies within reach cells of where the miner can be by now.
  bool reaches(int column, int row, int reach, int32_t now) const;
  // Whether the miner reaches the cell now, or did from a place it was seen lately: a client
  // sends a dig again when its confirmation was lost, seconds after the miner moved on.
  bool reachedCell(int column, int row, int reach, int32_t now) const {
    return reaches(column, row, reach, now) || wasNear(CMap::cellCentre(column, row), reach);
  }
  // Whether the point lies within cells of the path the miner took in the last seconds: the
  // positions it held and the way between two of them.
  bool wasNear(PixelPoint p, int cells) const;

  PixelPoint at() const { return newest().at; }
  int deepestRow() const { return deepestRow_; }

  // Whether a centre at p would stand inside rock on this map.
  static bool insideRock(const CMap& map, PixelPoint p);
  // Whether a miner can have gone from one point to the other through open cells of the map,
  // but for kDugOnTheWay.
  static bool openWay(const CMap& map, PixelPoint from, PixelPoint to);

 private:
  struct Sample {
    PixelPoint at{};
    int32_t time = 0;
    double fall = 0.0;    // the fastest fall the miner can have had here, from its motion
    bool placed = false;  // put here by the game: no path leads here from the one before
  };
  // Whether to lies within motion of t frames from the sample.
  static bool withinMotion(const Sample& from, PixelPoint to, double t);
  const Sample& newest() const { return recent_[(recentNext_ + kHistory - 1) % kHistory]; }
  const Sample& sample(int age) const { return recent_[(recentNext_ + kHistory - 1 - age) % kHistory]; }
  const Sample& anchor(int32_t now) const;
  void remember(PixelPoint p, int32_t now, bool placed);

  int deepestRow_ = -1;
  std::array<Sample, kHistory> recent_{};
  int recentCount_ = 0, recentNext_ = 0;
  int sinceMove_ = 0;  // samples since (and including) the last placement
  bool settling_ = false;
  PixelPoint settleAt_{};
  int32_t settleSince_ = 0;
};

// What the server has credited to one miner this game: the ore that can have grown its
// pickaxe, the gunpowder that gave it bombs and the diamonds that gave it a frenzy. A blast is
// measured against it, so a client can only blast with the bombs and the pickaxe it can have.
#pragma once
#include <cstdint>

#include "world/block_type.hpp"
#include "world/miner_rules.hpp"

class MinerCredit {
 public:
  // Bombs go off a cooldown apart on the bomber's screen; on the way they may come closer.
  static constexpr int kBlastGapMillis = kBombCooldownFrames * 1000 / 60 - 400;
  // A frenzy is seen this long after its diamond was credited, at most.
  static constexpr int kFrenzyMillis = kLongestFrenzyFrames * 1000 / 60 + 4000;

  void reset();
  // A block broken by this miner (own) or by another, whose ore may be shared with this one.
  void credit(const BlockType& broken, bool own, int32_t now);

  // The highest pickaxe tier this miner can have now.
  int pickTier() const;
  // Whether a frenzy can be running now.
  bool frenzyPossible(int32_t now) const;
  // Whether a bomb is held and the last one went off a cooldown ago; blasted() spends it.
  bool mayBlast(int32_t now) const;
  void blasted(int32_t now);
  int bombsHeld() const { return gunpowder_ - blasts_; }

 private:
  int bestOre_ = 0;
  double pickExp_ = 0.0;
  int gunpowder_ = 0;
  int blasts_ = 0;
  int32_t lastBlast_ = 0;
  bool diamond_ = false;
  int32_t diamondAt_ = 0;
};

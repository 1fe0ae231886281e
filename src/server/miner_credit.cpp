// A miner's credited ore, bombs and frenzies, as the server has confirmed them.
#include "server/miner_credit.hpp"

#include <algorithm>

#include "server/server.hpp"

void MinerCredit::reset() { *this = MinerCredit{}; }

void MinerCredit::credit(const BlockType& broken, bool own, int32_t now) {
  if (broken.ore >= 1) {
    bestOre_ = std::max(bestOre_, broken.ore);
    pickExp_ += mostPickExp(broken.ore, own);
  }
  if (!own) return;  // items go to the miner that broke them
  if (broken.item == 2) ++gunpowder_;
  if (broken.item == 3) {
    diamond_ = true;
    diamondAt_ = now;
  }
}

int MinerCredit::pickTier() const { return highestPickTier(bestOre_, pickExp_); }

bool MinerCredit::frenzyPossible(int32_t now) const {
  return diamond_ && elapsedMillis(now, diamondAt_) <= kFrenzyMillis;
}

bool MinerCredit::mayBlast(int32_t now) const {
  return bombsHeld() > 0 && (blasts_ == 0 || elapsedMillis(now, lastBlast_) >= kBlastGapMillis);
}

void MinerCredit::blasted(int32_t now) {
  ++blasts_;
  lastBlast_ = now;
}

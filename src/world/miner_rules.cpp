// The foothold under a miner who is set down, and the bounds on a miner's pickaxe.
#include "world/miner_rules.hpp"

#include <algorithm>

#include "world/map.hpp"

void placeFoothold(CMap& map, int cx, int cy) {
  if (!map.blockType(map.getBlock(cx, cy + 1)).isSolid()) map.setBlock(cx, cy + 1, footholdId);
}

double mostPickExp(int ore, bool own) {
  if (ore < 1) return 0.0;
  constexpr double kMostOreCredit = 1.25;  // on the easiest difficulty
  const double g = own ? 3.0 : 2.0;
  return (ore * g + 2 * g * (3 * ore / 2)) * kMostOreCredit;
}

int highestPickTier(int bestOre, double exp) {
  int tier = 0;
  while (tier < std::min(bestOre, kTopPickTier) && exp >= kPickExpToReach[static_cast<size_t>(tier) + 1]) {
    exp -= kPickExpToReach[static_cast<size_t>(tier) + 1];
    ++tier;
  }
  return tier;
}

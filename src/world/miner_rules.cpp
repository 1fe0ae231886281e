// The foothold under a miner who is set down.
#include "world/miner_rules.hpp"

#include "world/map.hpp"

void placeFoothold(CMap& map, int cx, int cy) {
  if (!map.blockType(map.getBlock(cx, cy + 1)).isSolid()) map.setBlock(cx, cy + 1, footholdId);
}

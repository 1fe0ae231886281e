// The pickaxe: one hit on the cell the miner aims at, with its cooldown and the drop into a short
// shaft.
#include "client/game/game.hpp"
#include "client/game/objects/online_link.hpp"
#include "client/game/objects/player.hpp"

PixelPoint CPlayer::digTarget() const {
  switch (aim) {
    case kAimRight: return {x + 32, y};
    case kAimUp: return {x, y - 32};
    case kAimLeft: return {x - 32, y};
    default: return {x, y + 32};
  }
}

int CPlayer::digPower() const { return pickTier + (frenzy > 0 ? 3 : 0); }

int CPlayer::dig(double tx, double ty) {
  CMap& map = game.objectMap();
  const int result = map.digAt(tx, ty, digPower(), pickaxe().digAmount);
  const int column = CMap::pixelToCell(tx), row = CMap::pixelToCell(ty);
  int brokenId = 0;
  if (result == 2) {
    brokenId = map.lastBrokenId;
    reachDepth(y);
    // Over a short shaft the miner drops into the opened cell at once.
    auto solid = [&](double py) { return map.blockType(map.blockAtPixel(x, py)).isSolid(); };
    if (aim == kAimDown && onGround && (solid(y + 64) || solid(y + 96))) vy += 5.0;
    if (!game.online()) {
      const BlockType& type = map.blockType(static_cast<uint8_t>(brokenId));
      creditOre(type.ore, false);
      if (type.item != kItemNone) onItem(type.item, tx, ty);
    } else if (isOnlineLocal() && game.link) {
      // Online the ore and item come when the server confirms the break.
      game.link->reportBlockBroken(slot, column, row);
    }
  } else if (result == 1 && isOnlineLocal() && game.link) {
    game.link->reportDigHit(slot, column, row);
  }
  if (result == 1 || result == 2) timers[kDigCooldown] += pickaxe().digDelay / (frenzy > 0 ? 1.5 : 1.0);
  return result == 2 ? brokenId : 0;
}

// Bombs: set off where the miner stands, they dig out a disc of 89 cells with a strength that
// falls off with distance and grows with the pickaxe. They never hurt anyone.
#include <algorithm>

#include "client/base/assets/sound.hpp"
#include "client/base/input/input.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/dup_anim.hpp"
#include "client/game/objects/object_list.hpp"
#include "client/game/objects/online_link.hpp"
#include "client/game/objects/player.hpp"
#include "client/game/objects/pop_damage.hpp"
#include "world/blast.hpp"

namespace {
constexpr int kBlastLight = 14;

// Digs the disc around (cx, cy). Local games credit what breaks right away; online the server's
// list of removed blocks brings the credit instead.
void blastDisc(CPlayer& p, int cx, int cy, bool credit) {
  CMap& map = p.game.objectMap();
  digBlastDisc(map, cx, cy, blastPower(p.pickTier, p.frenzy > 0), p.pickaxe().digAmount, [&](PixelPoint c) {
    p.reachDepth(p.y);
    if (!credit) return;
    const BlockType& type = map.blockType(map.lastBrokenId);
    p.creditOre(type.ore, false);
    if (type.item != kItemNone) p.onItem(type.item, c.x, c.y);
  });
  map.spreadLight(cx, cy, kBlastLight);
}

void explosionAt(Game& game, double px, double py) {
  auto* anim = new CDupAnim(game, "explosion01", px, py);
  anim->scale = 1.25;
  game.particles.add(anim);
}
}  // namespace

void CPlayer::bombStep() {
  if (held(kActionBomb) != 1) return;
  if (bombs > 0 && timers[kBombCooldown] <= 0) {
    timers[kBombCooldown] = kBombCooldownFrames;
    blast();
  } else if (bombs <= 0) {
    // The press did nothing: say why, so the key does not seem broken.
    spawnPopup(this, 0, kPopNoBombs);
    playAt("mine_unable", 0.8);
  }
}

void CPlayer::blast() {
  if (bombs < 1) return;
  playAt("bomb01", 1.2);
  explosionAt(game, x, y);
  const int cx = CMap::pixelToCell(x), cy = CMap::pixelToCell(y);
  blastDisc(*this, cx, cy, !game.online());
  bombs -= 1;
  if (isOnlineLocal() && game.link) game.link->reportBombBlast(slot, cx, cy, pickTier, pickaxe().digAmount);
}

void CPlayer::remoteBlast(int cx, int cy) {
  // Replayed whatever the copy's last known bomb count says: that count can lag behind the
  // bomber, and skipping the blast would leave this map out of step with everyone else's.
  const PixelPoint c = CMap::cellCentre(cx, cy);
  playSoundAt("bomb01", 1.2, 1.0, c.x, c.y, 0.0);
  explosionAt(game, c.x, c.y);
  blastDisc(*this, cx, cy, false);
  bombs = std::max(0, bombs - 1);
}

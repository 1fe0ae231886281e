// Damage, the survival rules (time drain, lagging above the view, lava and acid), defeat and
// destruction, the end of the game, and what a body does once it is down.
#include <algorithm>
#include <cmath>

#include "client/game/game.hpp"
#include "client/game/objects/object_list.hpp"
#include "client/game/objects/player.hpp"
#include "client/game/world/mine_dust.hpp"
#include "common/random.hpp"
#include "platform/draw.hpp"
#include "world/miner_rules.hpp"

namespace {
// Worked example: a landing at vy 14 is 3 over 11, so 3 × 3 × 5.5 = 49.5 damage before the
// difficulty factor.
constexpr double kHardLanding = 12.0;
constexpr int kGoreSpecks = 50;

// Tells the host only when checkGameEnd reports an end (1 or 2); 0 leaves the game running.
void endIfOver(Game& game) {
  int r = checkGameEnd(game);
  if (r != 0) game.host().ended(r);
}
}  // namespace

// The difficulty factor scales the amount before the guards, but an invulnerable or spattered
// miner takes nothing and returns 0. It vibrates only when the hit leaves the miner alive.
double CPlayer::takeDamage(double amount, double pushX, double pushY, const std::string& sound) {
  const double a = amount * difficultyRules(game.objectMap()).damageFactor;
  if (invulnerable > 0 || spattered) return 0.0;
  const double dealt = CChar::takeDamage(a, pushX, pushY, sound);
  if (dealt > 0 && hp > 0) vibrate(1000, 220);
  return dealt;
}

void CPlayer::survivalRules() {
  if (invulnerable > 0) return;
  // Per-frame drain, since y / 32 is the row and / 60 turns seconds into frames. At row 100 with
  // drainPerSecond 3 it is 3 × 1.5 / 60 = 0.075 a frame.
  if (frenzy <= 0) {
    // The drain doubles at 200 rows of depth.
    hp -= difficultyRules(game.objectMap()).drainPerSecond * (1 + (y / 32) / 200) / 60;
    const double camY = game.cameraY();
    // A local miner at or above the camera's top edge loses health in proportion to the gap: 384
    // pixels above costs 1 per frame.
    if (isLocal() && camY >= y) hp -= (camY - y) * 5 / 1920;
  }
  hazards();
}

void CPlayer::hazards() {
  // While the cooldown runs no hazard hurts, so acid hits at most every 30 frames and lava every
  // 10.
  if (hazardCooldown > 0) return;
  const CMap& map = game.objectMap();
  const int here = map.blockType(map.blockAtPixel(x, y)).kind;
  if (here == kKindAcid) {
    takeDamage(38, 0, 0, "acid01");
    hazardCooldown = 30;
  } else if (here == kKindLava) {
    takeDamage(110, 0, 0, "fire01");
    hazardCooldown = 10;
  }
}

void CPlayer::landing(double vyBefore) {
  if (!onGround || vyBefore < kHardLanding) return;
  const double over = vyBefore - 11;
  takeDamage(over * over * 5.5, 0, 0, "");
  if (vy > 0) vy = 0;
}

void CPlayer::endChecks() {
  if (!reachedEnd && y >= game.objectMap().endRow * 32.0) {
    reachDepth(y);
    playAt("player_dead01", 1.2);
    reachedEnd = true;
    endIfOver(game);
  } else if (hp <= -maxHp) {
    playAt("spatter01", 1.5);
    vibrate(1000, 3000);
    defeated = spattered = true;
    spawnGore();
    endIfOver(game);
  } else if (hp <= 0) {
    playAt("player_dead01", 1.5);
    vibrate(1000, 3000);
    defeated = true;
    endIfOver(game);
  }
}

void CPlayer::bodyUpdate() {
  if (spattered) return;
  const double vyBefore = vy;
  vy += kGravity;
  // A finisher falls through the rock for ever; a defeated body lies where it lands.
  if (!reachedEnd) {
    double rx, ry;
    collideWithGrid(rx, ry);
    vx = rx;
    vy = ry;
  }
  x += vx;
  y += vy;
  // A finisher skips landing damage and hazards.
  if (reachedEnd) return;
  landing(vyBefore);
  hazards();
  if (hp <= -maxHp) {
    playAt("spatter01", 1.5);
    defeated = spattered = true;
    spawnGore();
  }
}

void CPlayer::spawnGore() {
  const unsigned colour = plat::rgb(180, 10, 10);
  for (int i = 0; i < kGoreSpecks; ++i) {
    auto* speck = new CMineDust(game, colour, 10 + randomInt(4), x, y);
    speck->vx = randomReal(-2.0, 2.0);
    speck->vy = randomReal(-7.0, 3.0);
    speck->accelX = 0.0;
    speck->accelY = 0.2;
    speck->lifetime = 120;
    game.particles.add(speck);
  }
}

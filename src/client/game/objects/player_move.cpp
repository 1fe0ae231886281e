// The miner's input, fluid splashes, and the fall out of view with the set-down that follows.
#include <algorithm>
#include <cmath>

#include "client/base/input/input.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/online_link.hpp"
#include "client/game/objects/player.hpp"
#include "client/game/world/mine_dust.hpp"
#include "world/miner_rules.hpp"

void CPlayer::handleInput() {
  // Later tests win: down overrides up, and both override the horizontal aim.
  int d = 0;
  if (buttonDown(kActionLeft)) {
    aim = kAimLeft;
    d = -1;
  }
  if (buttonDown(kActionRight)) {
    aim = kAimRight;
    d += 1;
  }
  if (buttonDown(kActionUp)) aim = kAimUp;
  if (buttonDown(kActionDown)) aim = kAimDown;

  vx += (walkSpeed * d - vx) * 0.25;

  // Remote copies never jump from buttons: their vertical motion comes with their states.
  if (onGround && held(kActionJump) == 1) vy = -6.2;

  if (timers[kDigCooldown] <= 0 && held(kActionDig) > 0) {
    PixelPoint t = digTarget();
    dig(t.x, t.y);
  }
  // The swing runs on its own timer, whether or not anything is hit.
  if (timers[kSwingTimer] <= 0 && buttonDown(kActionDig)) {
    double s = pickaxe().swingTime;
    if (frenzy > 0) s /= 1.5;
    timers[kSwingTimer] += s;
    timers[kSwingLength] = s;
    playAt("swing01", 0.6, 0.2);
  }
  bombStep();
}

void CPlayer::slideOverHole() {
  // Digging down from off-centre opens the cell under the centre while the box still rests on
  // the neighbour's edge; without help the miner stands there and every further hit finds air.
  // As platformers correct a corner, it slides the few pixels over the hole and drops in.
  if (remote || aim != kAimDown || !onGround || held(kActionDig) <= 0) return;
  if (buttonDown(kActionLeft) || buttonDown(kActionRight)) return;
  CMap& map = game.objectMap();
  auto solid = [&](double px, double py) { return map.blockType(map.blockAtPixel(px, py)).kind > 0; };
  const double hw = width / 2, hh = height / 2;
  const double below = y + hh + 1;
  if (solid(x, below)) return;
  // The centres at which the box fits inside the hole's column.
  const double left = CMap::pixelToCell(x) * 32.0;
  const double target = std::clamp(x, left + hw - 1, left + 32 - hw);
  const double shift = target - x;
  if (shift == 0.0 || std::fabs(shift) > kCornerReach) return;
  const double step = std::clamp(shift, -kCornerSlideSpeed, kCornerSlideSpeed);
  const double nx = x + step, edge = step < 0 ? nx - hw + 1 : nx + hw - 1;
  if (solid(edge, y - hh + 1) || solid(edge, y + hh - 1)) return;
  x = nx;
}

void CPlayer::splash() {
  double v = std::min(0.6, (std::sqrt(vx * vx + vy * vy) - 3.5) * 0.4);
  if (v <= 0) return;
  playAt("water01", v + 0.1);
  game.objectMap().spawnDust(x, y, fluidId, kDustSplash, DigMode::Normal);
}

void CPlayer::fallOut(double damage, bool report) {
  takeDamage(damage, 0, 0, "x");
  if (hp > 0) {
    playAt("player_fall01", 1.0);
    fallFrames = 1;
  }
  if (report && isOnlineLocal() && game.link) game.link->reportFallOut(slot, damage);
}

void CPlayer::setDown(double px, double py, bool report) {
  const int cx = CMap::pixelToCell(px), cy = CMap::pixelToCell(py);
  PixelPoint c = CMap::cellCentre(cx, cy);
  x = safeX = c.x;
  y = safeY = c.y;
  vx = vy = 0.0;
  nameBounce = 180;
  placeFoothold(game.objectMap(), cx, cy);
  fallFrames = 0;
  if (report && isOnlineLocal() && game.link) game.link->reportSetDown(slot, x, y);
}

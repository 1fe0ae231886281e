// Grid collision shared by every object, and the motion rule of particles.
#include "client/game/objects/object.hpp"

#include <cmath>

#include "client/game/game.hpp"
#include "client/game/objects/object_list.hpp"
#include "world/map.hpp"

namespace {
bool solidAt(const CMap& map, double px, double py) { return map.blockType(map.blockAtPixel(px, py)).isSolid(); }
int cellOf(double p) { return CMap::pixelToCell(p); }
}  // namespace

void CObject::collideWithGrid(double& rx, double& ry) {
  const CMap& map = game.objectMap();
  const double hw = width / 2, hh = height / 2;
  hitLeft = hitRight = hitCeiling = onGround = false;
  rx = vx;
  ry = vy;
  // Every probe uses the position and velocity as they were on entry, so a zero component runs
  // both of its tests and the horizontal probes look at the rows the box spans now.
  if (vy >= 0) {
    double ys = y + vy + hh;
    if (solidAt(map, x + hw - 1, ys) || solidAt(map, x - hw + 1, ys)) {
      onGround = true;
      ry = cellOf(ys) * 32.0 - hh - y;
    }
  }
  if (vx <= 0) {
    double xs = x + vx - hw;
    if (solidAt(map, xs, y - hh + 1) || solidAt(map, xs, y + hh - 1)) {
      hitLeft = true;
      rx = (cellOf(xs) + 1) * 32.0 + hw - x;
    }
  }
  if (vx >= 0) {
    double xs = x + vx + hw;
    if (solidAt(map, xs, y - hh + 1) || solidAt(map, xs, y + hh - 1)) {
      hitRight = true;
      rx = cellOf(xs) * 32.0 - hw - x;
    }
  }
  if (vy <= 0) {
    double ys = y + vy - hh;
    if (solidAt(map, x + hw - 1, ys) || solidAt(map, x - hw + 1, ys)) {
      hitCeiling = true;
      ry = (cellOf(ys) + 1) * 32.0 + hh - y;
    }
  }
}

void CParticle::stepMotion() {
  vx = vx * dampX + accelX;
  vy = vy * dampY + accelY;
  x += vx;
  y += vy;
}

void CParticle::retireWhenOld() {
  if (age > lifetime && dying == 0) retire(*this);
}

// Sprite-sheet animations: frame stepping, following and additive drawing.
#include "client/game/objects/dup_anim.hpp"

#include <algorithm>

#include "client/base/assets/images.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/object_list.hpp"
#include "platform/draw.hpp"

CDupAnim::CDupAnim(Game& g, const std::string& imageName, double px, double py)
    : CParticle(g), image(::image(imageName)) {
  x = px;
  y = py;
  // Runs after the initialiser list has loaded image, splitting it by the default 7 × 1 grid.
  measure();
}

CDupAnim::CDupAnim(Game& g, CObject* obj, const std::string& imageName, int c, int r, int t)
    : CParticle(g), image(::image(imageName)), columns(c), rows(r), follow(obj), ticksPerFrame(t) {
  x = obj->x;
  y = obj->y;
  measure();
}

void CDupAnim::measure() {
  int w = 0, h = 0;
  // If the size query fails, the frame sizes stay 0 and drawWorld draws nothing.
  if (plat::imageSize(image, &w, &h) == 0) {
    frameWidth = w / columns;
    frameHeight = h / rows;
  }
}

void CDupAnim::update() {
  if (follow) {
    x = follow->x;
    y = follow->y;
    // Following stops once the object starts retiring, while it is still allocated; the anim keeps
    // that last position.
    if (follow->dying != 0) follow = nullptr;
  }
  // tick runs from 1 to ticksPerFrame, so each frame lasts that many updates; passing the last
  // cell retires the anim instead of wrapping.
  if (tick >= ticksPerFrame) {
    frame += 1;
    tick = 1;
    if (frame > columns * rows - 1) retire(*this);
  } else {
    tick += 1;
  }
}

int CDupAnim::strength() const {
  if (!fade) return 255;
  // Full strength through the first half, then linear to 0: a 7 × 1 sheet at 4 is 28 ticks, so
  // frame 5 tick 2 gives p = 22/28 and strength 109.
  double p = static_cast<double>(ticksPerFrame * frame + tick) / (ticksPerFrame * rows * columns);
  return static_cast<int>(255 * std::min(1.0, 2.0 - 2.0 * p));
}

void CDupAnim::drawWorld() {
  if (frameWidth <= 0 || frameHeight <= 0) return;
  int sx = (frame % columns) * frameWidth;
  int sy = (frame / columns) * frameHeight;
  double cx = x - game.cameraX();
  double cy = y + offsetY - game.cameraY();
  double hw = frameWidth * scale / 2, hh = frameHeight * scale / 2;
  plat::setBlend(plat::Blend::Add, strength());
  plat::setFilter(plat::Filter::Bilinear);
  plat::drawPartStretched(static_cast<int>(cx - hw), static_cast<int>(cy - hh), static_cast<int>(cx + hw),
                          static_cast<int>(cy + hh), sx, sy, frameWidth, frameHeight, image);
  // Restored so later draws are not additive.
  plat::setBlend(plat::Blend::None, 255);
  plat::setFilter(plat::Filter::Nearest);
}

CDupAnim* spawnFollowingAnim(CObject* obj, const std::string& imageName, int columns, int rows, int ticksPerFrame,
                             double scale, double offsetY) {
  auto* anim = new CDupAnim(obj->game, obj, imageName, columns, rows, ticksPerFrame);
  anim->scale = scale;
  anim->offsetY = offsetY;
  obj->game.particles.add(anim);
  return anim;
}

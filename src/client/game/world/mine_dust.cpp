// Mine dust: bursts per dig result and the fading specks.
#include "client/game/world/mine_dust.hpp"

#include <cmath>

#include "client/base/assets/images.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/object_list.hpp"
#include "common/random.hpp"
#include "platform/draw.hpp"
#include "world/map.hpp"

// Starts at rest with a lifetime of 60; drawWorld derives its alpha and its scale from
// remaining().
CMineDust::CMineDust(Game& g, unsigned colour, int sz, double px, double py)
    : CParticle(g), image(::image("dust01")), size(sz) {
  x = px;
  y = py;
  dampX = dampY = 1.0;
  lifetime = 60;
  plat::splitColor(colour, &red, &green, &blue);
}

void CMineDust::update() {
  stepMotion();
  retireWhenOld();
}

void CMineDust::drawWorld() {
  double a = remaining();
  // The alpha falls with the remaining life; for example, at half life floor(0.5·255) gives 127.
  plat::setBlend(plat::Blend::Alpha, static_cast<int>(std::floor(a * 255)));
  plat::setBrightness(red, green, blue);
  // The scale is size·a/16, so a speck of size 8 at half life draws at 0.25.
  plat::drawRotated(x - game.cameraX(), y - game.cameraY(), size * a / 16.0, 0.0, image, true);
  // Blend and brightness are reset here so the next object drawn is not tinted or faded.
  plat::setBlend(plat::Blend::None, 255);
  plat::setBrightness(255, 255, 255);
}

void spawnMineDust(Game& game, const CMap& map, double px, double py, int blockId, int result, DigMode mode) {
  int count;
  if (mode == DigMode::Explosion) {
    // During an explosion, each cell yields at most one speck.
    count = randomInt(2) == 0 ? 1 : 0;
  } else {
    count = result == 2 ? 10 : result == kDustSplash ? 5 : 4;
  }
  const BlockColour& c = map.blockType(static_cast<uint8_t>(blockId)).colour;
  const unsigned colour = plat::rgb(c.r, c.g, c.b);
  for (int i = 0; i < count; ++i) {
    // Breaks (result 2) throw larger specks, 8–12, with a wider and higher spread than other
    // results.
    int size = result == 2 ? 8 + randomInt(5) : 6 + randomInt(3);
    auto* speck = new CMineDust(game, colour, size, px, py);
    if (result == 2) {
      speck->vx = randomReal(-3.0, 3.0);
      speck->vy = randomReal(-5.0, 3.0);
    } else {
      speck->vx = randomReal(-1.5, 1.5);
      speck->vy = randomReal(-3.0, 0.0);
    }
    speck->accelX = 0.0;
    // Positive accelY pulls the specks down the screen, since camera y is subtracted when drawing.
    speck->accelY = 0.2;
    game.particles.add(speck);
  }
}

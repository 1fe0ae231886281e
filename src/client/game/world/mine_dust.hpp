// Specks of coloured dust thrown out of a dug cell, and of a destroyed body: they fly under
// gravity, shrink and fade out.
#pragma once
#include "client/game/objects/object.hpp"
#include "world/map.hpp"

class Game;

class CMineDust : public CParticle {
 public:
  // A speck of packed 0xRRGGBB colour and diameter size at (px, py), at rest, living 60 updates.
  CMineDust(Game& game, unsigned colour, int size, double px, double py);
  ~CMineDust() override = default;

  void update() override;
  void drawWorld() override;

  // The fraction of its life left: the alpha and the shrink factor.
  double remaining() const { return 1.0 - static_cast<double>(age) / lifetime; }

  int image = 0;
  int red = 0, green = 0, blue = 0;
  int size = 0;
};

// Result of a dig as the dust sees it: a splash into or out of a fluid.
inline constexpr int kDustSplash = -1;

// A burst of dust of a block's colour at a pixel: 10 specks for a break (2), 5 for a splash
// (−1), 4 otherwise; for a cell of a blast one speck with chance 1/3. The specks join the game's
// particles.
void spawnMineDust(Game& game, const CMap& map, double px, double py, int blockId, int result,
                   DigMode mode = DigMode::Normal);

// The sprite table of the HUD gauge strip and the miner sheet.
#include "client/base/assets/sprite_sets.hpp"

#include "client/base/assets/images.hpp"
#include "client/base/assets/presentation.hpp"
#include "platform/draw.hpp"

namespace {
// One rectangle of a GUI sheet and the name it is filed under in the image registry.
struct SpriteCut {
  const char* name;
  const char* sheet;
  int x, y, w, h;
};

// Gauge pieces are 16×16 in the sheet's top row. Miner frames are 32×32 in a four-column grid, so
// hito01_walk2 at (64, 32) is column 2, row 1.
constexpr SpriteCut kSprites[] = {
    {"gauge01_out_l", "gauge01", 0, 0, 16, 16},    {"gauge01_out_r", "gauge01", 64, 0, 16, 16},
    {"gauge01_out_mid", "gauge01", 32, 0, 16, 16}, {"gauge01_out_o", "gauge01", 48, 0, 16, 16},
    {"gauge01_val_mid", "gauge01", 16, 0, 16, 16}, {"hito01_usual", "hito01", 0, 0, 32, 32},
    {"hito01_jump", "hito01", 32, 0, 32, 32},      {"hito01_fall", "hito01", 64, 0, 32, 32},
    {"hito01_upup", "hito01", 96, 0, 32, 32},      {"hito01_walk0", "hito01", 0, 32, 32, 32},
    {"hito01_walk1", "hito01", 32, 32, 32, 32},    {"hito01_walk2", "hito01", 64, 32, 32, 32},
    {"hito01_walk3", "hito01", 96, 32, 32, 32},    {"hito01_damage", "hito01", 0, 64, 32, 32},
    {"hito01_defeated", "hito01", 32, 64, 32, 32},
};
}  // namespace

// The sheet is looked up again for every sprite. Assigning through [] replaces any image already
// filed under the sprite's name.
void deriveSprite(const std::string& sheet, const std::string& sprite, int x, int y, int w, int h) {
  int source = image(sheet);
  currentPresentation().imageRegistry().images[sprite] = plat::deriveImage(x, y, w, h, source);
}

// Runs once over each row of the table; a second call re-cuts every sprite and overwrites their
// entries.
void makeSpriteSets() {
  for (const SpriteCut& s : kSprites) deriveSprite(s.sheet, s.name, s.x, s.y, s.w, s.h);
}

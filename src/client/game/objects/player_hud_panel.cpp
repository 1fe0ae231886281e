// The status panel of a miner steered here: equipment with its experience, health, bombs and
// frenzy, the health bar over the miner's head and the cursor on the cell it would dig.
#include <algorithm>
#include <cmath>
#include <string>

#include "client/base/assets/text.hpp"
#include "client/base/lang/texts.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/equipment.hpp"
#include "client/game/objects/player.hpp"
#include "client/game/objects/player_hud.hpp"
#include "common/number_text.hpp"

namespace {

constexpr plat::Color kWhite = plat::rgb(255, 255, 255);
constexpr plat::Color kLabelColour = plat::rgb(200, 200, 200);
constexpr plat::Color kExpColour = plat::rgb(220, 220, 180);
constexpr plat::Color kDeadColour = plat::rgb(180, 50, 50);
constexpr plat::Color kFrenzyColour = plat::rgb(0, 255, 255);

HudLook filteredLook() {
  HudLook look;
  look.filtered = true;
  return look;
}

std::string number(int value) { return formatInt(value, 1); }

// ⌊v + 0.5⌋ as a whole number, for health figures.
int rounded(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// A 96 × 10 yellow gauge without caps, under the experience text.
constexpr double kScreenMargin = 6.0;

void drawThinGauge(HudCanvas& c, double x0, double y0, double f) {
  const HudLook back{255, 255, 0, 120};
  const HudLook fill{255, 255, 0, 180};
  // The fourth panel's gauge would run to the window's edge; it stops a few pixels short.
  const double w = std::min(96.0, 800 - kScreenMargin - x0);
  c.stretched("gauge01_out_mid", x0, y0, x0 + w, y0 + 10, back);
  c.stretched("gauge01_out_o", x0, y0, x0 + w, y0 + 10, back);
  c.stretched("gauge01_val_mid", x0, y0, x0 + w * f, y0 + 10, fill);
}

// One equipment row: the material name, what it is, and the experience towards the next tier.
// nameY is 30 for the pickaxe and 70 for the armour; the rest hangs off it.
void drawEquipment(HudCanvas& c, int px, int tier, int exp, const std::string& what, int nameY) {
  c.text({px - 6.0, static_cast<double>(nameY), false, kWhite, 4, 1, tierNameScale(tier), tierName(tier)}, HudLook{});
  c.text({px + 6.0, nameY + 4.0, false, kLabelColour, 0, -1, 1.0, what}, HudLook{});

  const int32_t next = tierRow(tier + 1).expToReach;
  std::string text = "MAXIMUM!!";
  double f = 1.0;
  // A row needing no experience only exists below the table's start; it reads as full.
  if (next < kUnreachableExp && next > 0) {
    text = "Exp " + number(exp) + " / " + number(next);
    // A big credit can leave more than the next tier needs in the pool until the next ore
    // climbs it; the gauge shows full rather than running across the screen.
    f = std::min(1.0, static_cast<double>(exp) / next);
  }
  drawThinGauge(c, px + 6.0, nameY - 12.0, f);
  c.text({px + 6.0, nameY - 13.0, false, kExpColour, 3, -1, 1.0, text}, HudLook{});
}

void drawHealth(HudCanvas& c, const CPlayer& p, int px) {
  const double f = p.hp / p.maxHp;
  const HealthColour colour = healthColour(f, p.hudBlink);
  drawCappedGauge(c, px - 64.0, 96, f, colour.tint);

  const double sx = p.x - p.game.cameraX(), sy = p.y - p.game.cameraY();
  HudLook head = colour.tint;
  head.alpha = f > 0.6 ? 200 : f > 0.3 ? 220 : 255;
  c.stretched("gauge01_out_mid", sx - 22, sy - 48, sx + 22, sy - 32, head);
  c.stretched("gauge01_val_mid", sx - 22, sy - 48, sx - 22 + 44 * f, sy - 32, head);

  const std::string hp = number(rounded(p.hp));
  c.text({static_cast<double>(px), 98, false, colour.text, 3, 0, 1.0, hp + " / " + number(rounded(p.maxHp))},
         HudLook{});
  c.text({sx, sy - 46, false, colour.text, 3, 0, 1.0, hp}, HudLook{});
}

// Rows of ten icons from panelX − 96, moved down while the frenzy gauge takes their place.
void drawBombs(HudCanvas& c, const CPlayer& p, int px) {
  const int rowY = p.frenzy > 0 ? 136 : 120;
  for (int i = 0; i < p.bombs; ++i) c.image("bomb01", px + 16 * (i % 10 - 6), rowY + 14 * (i / 10), HudLook{});
}

void drawFrenzy(HudCanvas& c, const CPlayer& p, int px) {
  if (p.frenzy <= 0) return;
  drawCappedGauge(c, px - 64.0, 120, static_cast<double>(p.frenzy) / p.frenzyLength, HudLook{0, 255, 255});
  c.text({static_cast<double>(px), 122, false, kFrenzyColour, 3, 0, 1.0, "Frenzy"}, HudLook{});
}

void drawCursor(HudCanvas& c, const CPlayer& p) {
  const CMap& map = p.game.objectMap();
  const PixelPoint target = p.digTarget();
  const PixelPoint centre = CMap::cellCentre(CMap::pixelToCell(target.x), CMap::pixelToCell(target.y));
  const uint8_t id = map.blockAtPixel(centre.x, centre.y);
  const BlockType& block = map.blockType(id);

  const PlayerColour tint = playerColour(p.slot, -64);
  const HudLook cursor{tint.r, tint.g, tint.b, id != 0 && block.kind > 0 ? 150 : 60};
  c.image("cursor01", centre.x - 16 - p.game.cameraX(), centre.y - 16 - p.game.cameraY(), cursor);
  if (id == 0) return;

  const CursorText look = cursorTextLook(p, id);
  HudLook textLook = filteredLook();
  textLook.alpha = look.alpha;
  // The name stays whole on screen: at the side walls the cell's centre is near the edge.
  int half = 0, dy = 0;
  textOffsets(fontHandle(0), 0, 0.85, 0.85, blockName(id), &half, &dy);
  const double screenX = std::clamp(centre.x - p.game.cameraX(), half + 4.0, std::max(half + 4.0, 796.0 - half));
  c.text({screenX + p.game.cameraX(), centre.y, true, look.colour, 0, 0, 0.85, blockName(id), p.game.cameraX(),
          p.game.cameraY()},
         textLook);
}

}  // namespace

CursorText cursorTextLook(const CPlayer& p, int blockId) {
  const BlockType& block = p.game.objectMap().blockType(static_cast<uint8_t>(blockId));
  if (block.kind <= 0) return {plat::rgb(180, 180, 180), 200};
  if (block.minPower > p.digPower()) return {plat::rgb(250, 0, 0), 200};
  if (block.item > 0) return {plat::rgb(0, 255, 255), 200};
  if (block.ore > p.armourTier) return {plat::rgb(255, 255, 0), 200};
  if (block.ore > 0) return {plat::rgb(0, 255, 0), 200};
  return {kWhite, 120};
}

void drawStatusPanel(const CPlayer& p, int px) {
  HudCanvas& c = p.game.hud.current();
  if (p.defeated) {
    c.text({static_cast<double>(px), 34, false, kDeadColour, 4, 0, 1.2, "DEAD"}, filteredLook());
    return;
  }
  drawEquipment(c, px, p.pickTier, p.pickExp, tr(TextId::LabelPickaxe), 30);
  drawEquipment(c, px, p.armourTier, p.armourExp, tr(TextId::LabelArmour), 70);
  drawHealth(c, p, px);
  drawBombs(c, p, px);
  drawFrenzy(c, p, px);
  drawCursor(c, p);
}

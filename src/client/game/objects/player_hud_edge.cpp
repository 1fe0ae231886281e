// The edge lines of an online game: every player's name, health, equipment, bombs and depth in a
// compact line at the left (even slots) or right (odd slots) edge of the screen.
#include <algorithm>
#include <cmath>
#include <string>

#include "client/base/app.hpp"
#include "client/base/lang/texts.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/equipment.hpp"
#include "client/game/objects/object_list.hpp"
#include "client/game/objects/online_link.hpp"
#include "client/game/objects/player.hpp"
#include "client/game/objects/player_hud.hpp"
#include "common/number_text.hpp"

namespace {

constexpr plat::Color kWhite = plat::rgb(255, 255, 255);

std::string number(int value) { return formatInt(value, 1); }

// A frenzy shows cyan while health holds up, and pulses orange once it runs low.
HudLook edgeTint(const CPlayer& p, double f) {
  if (p.frenzy <= 0) return healthColour(f, p.edgeBlink).tint;
  if (f > 1.0 / 3) {
    p.edgeBlink = 0;
    return HudLook{0, 255, 255};
  }
  const int c = p.edgeBlink;
  p.edgeBlink += 1;
  if (p.edgeBlink > 30) p.edgeBlink = 0;
  return HudLook{255 - 6 * c, 127 - 3 * c, 0};
}

// How far this miner is above (negative) or below the local one.
double heightDifference(const CPlayer& p) {
  const int local = p.game.localSlot;
  if (local < 0 || local >= kPlayerSlots || !p.game.playersCreated()) return 0.0;
  return p.y - p.game.player(local).y;
}

void drawEquipmentAndDepth(HudCanvas& c, const CPlayer& p, const EdgeOrigin& o) {
  const double x = o.x, y = o.y;
  const int align = o.align;
  c.text({x - 24 * align - 24, y + 30, false, kWhite, 3, align, 0.8 * tierNameScale(p.pickTier), tierName(p.pickTier)},
         HudLook{});
  c.text({x - 24 * align + 24, y + 30, false, plat::rgb(210, 210, 210), 3, align, 0.8 * tierNameScale(p.armourTier),
          tierName(p.armourTier)},
         HudLook{});
  c.scaled("bomb01", x - 114 * align - 10, y + 29, 0.6, HudLook{});
  c.text({x - 114 * align + 14, y + 30, false, plat::rgb(255, 180, 100), 3, 1, 0.8, number(p.bombs)}, HudLook{});

  // Metres as the depth label under the game counts them: the top row is 1 m, the grass 0 m.
  const int row = std::clamp(CMap::pixelToCell(p.y), -1, std::max(-1, p.game.objectMap().endRow - 1));
  c.text({x - 134 * align, y + 18, false, depthColour(heightDifference(p)), 3, align, 1.0, number(row + 1) + "m"},
         HudLook{});
}

}  // namespace

EdgeOrigin edgeOrigin(int slot) {
  const bool right = slot % 2 != 0;
  // Pairs of slots share a row.
  return {right ? 790 : 10, 56 * (slot / 2) + 20, right ? 1 : -1};
}

plat::Color depthColour(double d) {
  if (d == 0) return kWhite;
  const int a = static_cast<int>(std::floor(std::min(1600.0, std::fabs(d)) * 200 / 1600));
  // Bluer the higher the miner is, redder the deeper.
  if (d < 0) return plat::rgb(255 - a, 255 - a / 2, 255);
  return plat::rgb(255, 255 - a / 2, 255 - a);
}

void drawEdgeLine(const CPlayer& p) {
  HudCanvas& c = p.game.hud.current();
  const EdgeOrigin o = edgeOrigin(p.slot);
  HudLook nameLook;
  nameLook.filtered = true;
  if (!p.joined || p.defeated) nameLook.alpha = 110;
  c.text({static_cast<double>(o.x), static_cast<double>(o.y), false, kWhite, 0, o.align, 1.0, p.name}, nameLook);
  if (!p.joined) return;

  const double x0 = o.align < 0 ? o.x : o.x - 128;
  const double f = std::max(0.0, p.hp / p.maxHp);
  if (!p.defeated) drawCappedGauge(c, x0, o.y + 11, f, edgeTint(p, f), o.align > 0);

  HudLook filtered;
  filtered.filtered = true;
  HudText status{
      static_cast<double>(o.x - 6 * o.align), o.y + 15.0, false, plat::rgb(180, 50, 50), 3, o.align, 0.9, "DEAD"};
  if (!p.defeated) {
    status.colour = plat::rgb(50, 240, 50);
    status.text = number(static_cast<int>(std::floor(p.hp + 0.5)));
  }
  c.text(status, filtered);

  if (!p.defeated) drawEquipmentAndDepth(c, p, o);

  if (p.game.app.overlayVisible) {
    HudLook faint;
    faint.alpha = 100;
    c.text({static_cast<double>(o.x - 128 * o.align), static_cast<double>(o.y), false, kWhite, 0, -o.align, 0.9,
            number(p.ping)},
           faint);
  }
}

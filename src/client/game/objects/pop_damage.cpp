// Pop-up numbers: merging, flight and drawing.
#include "client/game/objects/pop_damage.hpp"

#include <algorithm>
#include <cmath>

#include "client/base/assets/text.hpp"
#include "client/base/lang/texts.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/char.hpp"
#include "client/game/objects/object_list.hpp"
#include "common/number_text.hpp"
#include "common/random.hpp"
#include "platform/draw.hpp"

namespace {
constexpr int kMergeWindow = 15;  // frames during which a pop-up absorbs the next one

// The sign is dropped and the value floored: −12.7 shows as "12".
std::string wholeNumber(double v) { return formatInt(static_cast<int>(std::floor(std::fabs(v))), 1); }
}  // namespace

CPopDamage::CPopDamage(Game& g, double v, CChar* o, int k) : CParticle(g), value(v), popKind(k), owner(o) {
  x = o->x;
  y = o->y;
  kind = o->kind;
  // A registered popup with the same owner and kind, aged 15 frames or less, absorbs this value.
  // It jumps back to the owner and restarts its age, which extends the window. This new popup then
  // retires unregistered.
  for (CPopDamage* p : game.popups) {
    if (p->registered && p->age <= kMergeWindow && p->owner == o && p->popKind == k) {
      p->x = o->x;
      p->y = o->y;
      p->vx = p->vy = 0.0;
      p->age = 0;
      p->value += v;
      retire(*this);
      return;
    }
  }
  lifetime = 60;
  dampX = dampY = 0.9;
  registered = true;
  game.popups.push_back(this);
}

CPopDamage::~CPopDamage() {
  // Only registered popups are in game.popups, so only they need removing.
  if (!registered) return;
  std::vector<CPopDamage*>& popups = game.popups;
  popups.erase(std::remove(popups.begin(), popups.end(), this), popups.end());
}

void CPopDamage::update() {
  // The second update gives the kick: a little sideways, up by 4.
  if (age == 1) {
    vx += randomReal(0.0, 1.0) - randomReal(0.0, 1.0);
    vy -= 4.0;
  }
  stepMotion();
  retireWhenOld();
}

std::string CPopDamage::text() const {
  switch (popKind) {
    case kPopDamage: return wholeNumber(value);
    case kPopExp: return "+ " + wholeNumber(value);
    // A single bomb reads "Bomb Ready"; three merged read "Bomb + 3".
    case kPopBomb: return value <= 1 ? "Bomb Ready" : "Bomb + " + wholeNumber(value);
    case kPopDiamond: return "DIAMOND!!";
    case kPopNoBombs: return tr(TextId::NoBombs);
  }
  return "";
}

CPopDamage::Look CPopDamage::look() const {
  switch (popKind) {
    case kPopDamage: {
      // The scale grows by 7 per 500 of |value|, capped at 8: a value of 250 gives 4.5. For kind-1
      // characters, positive values are red and healing is green.
      double scale = std::min(8.0, std::fabs(value) * 7.0 / 500.0 + 1.0);
      if (kind != 1) return {250, 250, 0, scale};
      return value >= 0 ? Look{250, 10, 10, scale} : Look{10, 250, 10, scale};
    }
    case kPopExp: return {250, 250, 0, 1.0};
    case kPopNoBombs: return {255, 150, 120, 1.0};
    default: return {0, 250, 250, 1.5};
  }
}

void CPopDamage::drawOverlay() {
  double camY = game.cameraY();
  // The text is held between 48 and 552 pixels below the camera top, so it stays on the picture.
  double shownY = std::clamp(y, camY + 48, camY + 552);
  Look l = look();
  plat::setFilter(plat::Filter::Bilinear);
  drawTextInWorld(x, shownY, game.cameraX(), camY, plat::rgb(l.r, l.g, l.b), fontHandle(0), 0, l.scale, l.scale,
                  text());
  plat::setFilter(plat::Filter::Nearest);
}

void spawnPopup(CChar* owner, double value, int popKind) {
  // The particle list receives the new popup, even one already retired by merging.
  owner->game.particles.add(new CPopDamage(owner->game, value, owner, popKind));
}

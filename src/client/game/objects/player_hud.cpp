// The HUD's entry rule, the labels over the miners, and the screen canvas it paints on.
#include "client/game/objects/player_hud.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "client/base/assets/images.hpp"
#include "client/base/assets/text.hpp"
#include "client/base/input/input.hpp"
#include "client/base/lang/texts.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/online_link.hpp"
#include "client/game/objects/player.hpp"

namespace {

// Every piece sets its own look and leaves the plain one behind, so a piece never inherits a
// tint or blend from the one before.
void beginPiece(const HudLook& look) {
  plat::setBrightness(look.tintR, look.tintG, look.tintB);
  if (look.alpha < 255) plat::setBlend(plat::Blend::Alpha, look.alpha);
  if (look.filtered) plat::setFilter(plat::Filter::Bilinear);
}

void endPiece() {
  plat::setBrightness(255, 255, 255);
  plat::setBlend(plat::Blend::None, 255);
  plat::setFilter(plat::Filter::Nearest);
}

constexpr plat::Color kInviteColour = plat::rgb(200, 200, 200);
// From just under the head's health bar to just over it.
constexpr double kHeadBarLift = 30.0;
constexpr double kHeadBarLiftLarge = 46.0;  // the bouncing label's font is larger

std::string slotLabel(const CPlayer& p) {
  return std::to_string(p.slot + 1) + (p.computerSteered() ? "P CPU" : "P");
}

plat::Color colourOf(const PlayerColour& c) { return plat::rgb(c.r, c.g, c.b); }

bool drawsHud(const CPlayer& p, bool online) {
  if (online) return p.isOnlineLocal() || p.remote;
  return !p.absent();
}

// A free slot of a local game: a blinking slot label over the waiting miner and, during play,
// an invitation where its panel would be.
void drawWaiting(const CPlayer& p) {
  HudCanvas& c = p.game.hud.current();
  // The sine of whole radians makes the shade jump every three frames.
  const int shade = static_cast<int>(std::floor(std::sin(std::floor(p.age / 3.0)) * 30 + 128));
  if (!p.waitingHidden())
    c.text({p.x, p.y - 32, true, colourOf(playerColour(p.slot, shade)), 1, 0, 1.0, slotLabel(p), p.game.cameraX(),
            p.game.cameraY()},
           HudLook{});
  if (p.game.host().stage() != GameStage::Playing) return;
  const int px = panelX(p.slot, false);
  c.text({px + 6.0, 34, false, kInviteColour, 0, 0, 1.0, tr(TextId::HudJoinAnyTime)}, HudLook{});
  c.text({px + 6.0, 74, false, kInviteColour, 0, 0, 1.0, tr(TextId::HudJoinFree)}, HudLook{});
}

void drawNameLabel(const CPlayer& p, bool online) {
  // A miner steered here carries its health bar over its head; the name goes above the bar.
  const bool bouncing = !p.remote && p.nameBounce > 0;
  const double lift = p.isLocal() && !p.defeated ? (bouncing ? kHeadBarLiftLarge : kHeadBarLift) : 0.0;
  double ly = nameLabelY(p.y - lift, p.game.cameraY(), p.defeated);
  HudLook look;
  look.alpha = 150;
  look.filtered = true;
  int font = 3;
  // A large bouncing label for a while after a reset, a set-down or a revival.
  if (bouncing) {
    look.alpha = 220;
    font = 1;
    ly -= std::fabs(std::sin((9 * p.slot + p.age) * 5 * std::numbers::pi / 180)) * 32;
  }
  const plat::Color colour = colourOf(playerColour(p.slot, p.defeated ? -128 : 128));
  p.game.hud.current().text(
      {p.x, ly, true, colour, font, 0, 1.0, online ? p.name : slotLabel(p), p.game.cameraX(), p.game.cameraY()},
      look);
}

}  // namespace

void ScreenCanvas::image(const char* name, double x, double y, const HudLook& look) {
  beginPiece(look);
  plat::drawImage(static_cast<int>(x), static_cast<int>(y), ::image(name), true);
  endPiece();
}

void ScreenCanvas::stretched(const char* name, double x1, double y1, double x2, double y2, const HudLook& look) {
  beginPiece(look);
  plat::drawStretched(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2), static_cast<int>(y2),
                      ::image(name), true);
  endPiece();
}

void ScreenCanvas::scaled(const char* name, double cx, double cy, double scale, const HudLook& look) {
  beginPiece(look);
  plat::drawRotated(cx, cy, scale, 0.0, ::image(name), true);
  endPiece();
}

void ScreenCanvas::text(const HudText& t, const HudLook& look) {
  beginPiece(look);
  if (t.world) {
    drawTextInWorld(t.x, t.y, t.camX, t.camY, t.colour, fontHandle(t.font), t.align, t.scale, t.scale, t.text);
  } else {
    drawText(static_cast<int>(t.x), static_cast<int>(t.y), t.colour, fontHandle(t.font), t.align, t.scale, t.scale,
             t.text);
  }
  endPiece();
}

int panelX(int slot, bool online) { return online ? 400 : (2 * slot + 1) * 800 / 8; }

HealthColour healthColour(double ratio, int& blink) {
  if (ratio > 2.0 / 3) {
    blink = 0;
    return {plat::rgb(0, 255, 0), HudLook{0, 255, 0}};
  }
  if (ratio > 1.0 / 3) {
    blink = 0;
    return {plat::rgb(255, 255, 0), HudLook{255, 255, 0}};
  }
  HealthColour low{plat::rgb(255, 0, 0), HudLook{255 - 6 * blink, 0, 0}};
  blink += 1;
  if (blink > 30) blink = 0;
  return low;
}

double nameLabelY(double y, double camY, bool defeated) {
  const double ly = y - 26;
  // A living miner's label stays on screen while the miner is off it; a body's does not.
  if (defeated) return ly;
  return std::clamp(ly, camY + 120, camY + 584);
}

void drawCappedGauge(HudCanvas& c, double x0, double y0, double f, const HudLook& tint, bool fromRight) {
  c.stretched("gauge01_out_mid", x0, y0, x0 + 128, y0 + 16, HudLook{});
  c.image("gauge01_out_l", x0 - 16, y0, tint);
  c.image("gauge01_out_r", x0 + 128, y0, tint);
  c.stretched("gauge01_out_o", x0, y0, x0 + 128, y0 + 16, tint);
  if (fromRight) {
    c.stretched("gauge01_val_mid", x0 + 128 * (1 - f), y0, x0 + 128, y0 + 16, tint);
  } else {
    c.stretched("gauge01_val_mid", x0, y0, x0 + 128 * f, y0 + 16, tint);
  }
}

void drawPlayerHud(const CPlayer& p) {
  // The records stand over the finished game; its panels would show through them.
  const GameStage stage = p.game.host().stage();
  if (stage == GameStage::Menu || stage == GameStage::Records) return;
  const bool online = p.game.online();
  if (!drawsHud(p, online)) return;

  if (!p.joined) {
    if (online) {
      drawEdgeLine(p);
    } else {
      drawWaiting(p);
    }
    return;
  }

  drawNameLabel(p, online);
  if (online) {
    drawEdgeLine(p);
    if (!p.isOnlineLocal()) return;
  }
  drawStatusPanel(p, panelX(p.slot, online));
}

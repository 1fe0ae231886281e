// The player's heads-up display, drawn over the light overlay: the name label over the miner, the
// status panel of every miner steered here, the health bar and dig cursor, and the online edge
// lines. The HUD paints through a HudCanvas so that what it draws, where and how, can be read back.
#pragma once
#include <string>

#include "platform/draw.hpp"

class CPlayer;

// How one piece is drawn: the tint multiplies image colours, alpha below 255 blends at that
// strength, filtered draws with bilinear filtering. Every piece starts from the plain look.
struct HudLook {
  int tintR = 255, tintG = 255, tintB = 255;
  int alpha = 255;
  bool filtered = false;
};

struct HudText {
  double x = 0.0, y = 0.0;
  bool world = false;  // x, y are world pixels rather than screen pixels
  plat::Color colour = 0;
  int font = 0;  // key of the font table
  int align = 0;
  double scale = 1.0;
  std::string text;
  double camX = 0.0, camY = 0.0;  // the camera's top-left corner, for world text
};

class HudCanvas {
 public:
  virtual ~HudCanvas() = default;
  // An image with its top-left corner at (x, y).
  virtual void image(const char* name, double x, double y, const HudLook& look) = 0;
  virtual void stretched(const char* name, double x1, double y1, double x2, double y2, const HudLook& look) = 0;
  // An image scaled about its centre, which lands on (cx, cy).
  virtual void scaled(const char* name, double cx, double cy, double scale, const HudLook& look) = 0;
  virtual void text(const HudText& text, const HudLook& look) = 0;
};

// The screen as a HUD canvas, drawn with the loaded images and fonts.
class ScreenCanvas : public HudCanvas {
 public:
  void image(const char* name, double x, double y, const HudLook& look) override;
  void stretched(const char* name, double x1, double y1, double x2, double y2, const HudLook& look) override;
  void scaled(const char* name, double cx, double cy, double scale, const HudLook& look) override;
  void text(const HudText& text, const HudLook& look) override;
};

// What the HUD draws on: the screen, or a test's own canvas while one is set. The client holds one
// and hands it to its game.
struct HudScreen {
  HudCanvas& current() { return canvas ? *canvas : screen; }

  ScreenCanvas screen;
  HudCanvas* canvas = nullptr;  // a test's own; null: the screen
};

// The whole HUD of one player on its game's HUD canvas; CPlayer::drawOverlay.
void drawPlayerHud(const CPlayer& p);
// The status panel at the top of the screen, centred on panelX, with the health bar over the
// miner's head and the dig cursor.
void drawStatusPanel(const CPlayer& p, int panelX);
// The compact line of an online game at the screen's left or right edge.
void drawEdgeLine(const CPlayer& p);

// Layout and colour rules, shared by the drawing and its tests.

// A 128 × 16 gauge between two caps at (x0, y0), filled to ratio f under the tint; the unfilled
// background stays untinted. fromRight fills from the right end (the right-hand edge lines).
void drawCappedGauge(HudCanvas& canvas, double x0, double y0, double f, const HudLook& tint, bool fromRight = false);

// The x of a status panel's centre: four panels side by side in a local game, one in the middle
// of an online game.
int panelX(int slot, bool online);

struct HealthColour {
  plat::Color text;
  HudLook tint;
};
// The colour of health ratio r: green, yellow, then a red that pulses through blink, which it
// advances (the pulse restarts after 31 frames). The steady colours hold blink at 0.
HealthColour healthColour(double ratio, int& blink);

// Where a miner's name label stands: over its head, held inside the view while it lives.
double nameLabelY(double y, double camY, bool defeated);

// The text colour and alpha of the block name at the dig cursor: what digging it would do.
struct CursorText {
  plat::Color colour;
  int alpha;
};
CursorText cursorTextLook(const CPlayer& p, int blockId);

// The origin of the edge line of a slot: x, y and the side's alignment (−1 left, +1 right).
struct EdgeOrigin {
  int x, y, align;
};
EdgeOrigin edgeOrigin(int slot);
// The colour of a depth text for the height difference d to the local miner (d > 0: deeper).
plat::Color depthColour(double d);

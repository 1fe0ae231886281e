// The client's world map: a CMap that draws itself (parallax background, cells quarter by
// quarter, the light overlay) and tells its game's events of the sound and dust of digs.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "world/map.hpp"

class GameEvents;
class GameHost;

class CMapDraw : public CMap {
 public:
  static constexpr int kViewColumns = 26;  // ⌈800/32⌉ + 1
  static constexpr int kViewRows = 20;     // ⌈600/32⌉ + 1

  void setupTable() override;
  void newWorld() override;
  void clearWorld() override;
  int dig(int x, int y, int power, int amount, DigMode mode = DigMode::Normal) override;
  void spawnDust(double px, double py, int blockId, int result, DigMode mode) override;
  void cellChanged(int x, int y, int blockId, int result, DigMode mode) override;
  bool mayGenerate() const override;

  // Where the sound and dust of digs go; none, and digs are silent.
  void setEvents(GameEvents* events) { events_ = events; }
  // The host of the game this map belongs to: an online game's map is never generated here.
  // None, and the map generates its own rows.
  void setHost(const GameHost* host) { host_ = host; }

  void drawBackground();
  // Draws the visible cells and reads their light; loopFrame drives pulsing and shine.
  void drawMap(int loopFrame);
  // Darkens the picture outside lit cells, fading smoothly between cell centres.
  void drawLight();
  // Whether the last drawBackground covered the whole picture (sky or stone everywhere).
  bool backgroundCoversScreen() const { return backgroundCovers_; }

  // Which quarter of its cell a 16-pixel quarter is: 0 top-left … 3 bottom-right.
  static int quarterIndex(int qx, int qy);
  // The crack picture (0–9) for damage on a block of the given durability.
  static int crackStage(int damage, int durability);
  // The grey level a light value stamps into the light screen.
  static int lightBrightness(int light);

  // The light grid as the overlay sees it: one more column and row than the view, left dark,
  // so the picture fades towards them exactly at the right and bottom edges.
  static constexpr int kLightColumns = kViewColumns + 1;
  static constexpr int kLightRows = kViewRows + 1;
  using LightGrid = std::array<uint8_t, kLightColumns * kLightRows>;
  // The darkness over the view, kCellSize pixels per cell, bilinear between cell centres:
  // black with alpha 255 − brightness, so alpha blending it multiplies the picture by the
  // brightness. argb receives kLightColumns·32 × kLightRows·32 pixels.
  static void buildDarkness(const LightGrid& grid, std::vector<uint32_t>& argb);

  // Translucent quarters (fluids, and any tile with see-through pixels) are drawn into this
  // layer and composited once, so their alpha is applied as it always was.
  int mapScreen = -1;
  int darknessImage = -1;
  // What will not be seen is not drawn: cells the light pass covers in black, and background
  // under solid cells or that darkness. Off, everything is drawn (a picture without the light).
  bool skipHidden = true;
  int shineFrame = 0;
  double camX = 0.0;
  double camY = 0.0;

 private:
  void drawQuarter(int qx, int qy, int loopFrame, int breakImage, int shineImage);
  void drawQuarterTile(const BlockType& bt, int q, int px, int py, int loopFrame);
  void rebuildDarkness();
  // The brightness of every view cell, from the camera's cell on.
  void refreshLightGrid();
  // Whether the darkness will cover view cell (i, j) in black, so drawing it can be skipped.
  bool blackedOut(int i, int j) const;
  // Whether a w × h picture at screen (x, y) lies wholly under opaque map cells or black
  // darkness, so the background there is never seen.
  bool coveredByMap(double x, double y, int w, int h);
  // The surface picture laid over the sky colour, made once per surface image.
  int surfaceOverSky(int surface, int w, int h);
  int surfaceOverSky_ = 0, surfaceSource_ = 0;
  // The shine picture with its strength in its alpha, made once per shine image.
  int fadedShine(int shine);
  int shineFaded_ = 0, shineSource_ = 0;
  // Whether the block's quarters must go through the translucent layer.
  bool drawsTranslucent(const BlockType& bt) const;

  GameEvents* events_ = nullptr;
  const GameHost* host_ = nullptr;
  LightGrid lightGrid_{};
  // What the darkness image was built from; cellX0 of INT32_MIN means never built.
  LightGrid builtGrid_{};
  int builtCellX0_ = INT32_MIN, builtCellY0_ = INT32_MIN;
  int lightCellX0_ = 0, lightCellY0_ = 0;
  // The darkness image as rectangles of its own pixels: those wholly black are filled, those
  // in between blended, and the fully lit parts left out.
  struct DarkSpan {
    int x, y, w, h;
    bool black;
  };
  std::vector<DarkSpan> darkSpans_;
  std::vector<uint32_t> darknessPixels_;
  bool backgroundCovers_ = false;
  struct Quarter {
    int qx, qy;
  };
  std::vector<Quarter> translucentQuarters_;
  // How each block id is drawn, looked up once per frame rather than once per quarter.
  struct BlockLook {
    bool known = false;
    bool chip = false;         // the chip registry has its image
    bool translucent = false;  // drawn through the layer
    int cell = 0;              // its whole cell picture
  };
  std::array<BlockLook, 256> looks_{};
  const BlockLook& look(uint8_t id);
  void drawCell(int cx, int cy, const BlockType& bt, const BlockLook& l, int breakImage, int shineImage);
};

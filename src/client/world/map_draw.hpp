// The client's world map: a CMap that draws itself (parallax background, cells quarter by
// quarter, the light screen) and answers digs with sound and dust. One for the whole run.
#pragma once
#include "world/map.hpp"

class CMapDraw : public CMap {
 public:
  static constexpr int kViewColumns = 26;  // ⌈800/32⌉ + 1
  static constexpr int kViewRows = 20;     // ⌈600/32⌉ + 1

  void setupTable() override;
  void newWorld() override;
  void clearWorld() override;
  int dig(int x, int y, int power, int amount) override;
  void spawnDust(double px, double py, int blockId, int result) override;
  void cellChanged(int x, int y, int blockId, int result) override;
  bool mayGenerate() const override;

  void drawBackground();
  // Draws the visible cells and fills the light screen; loopFrame drives pulsing and shine.
  void drawMap(int loopFrame);
  void drawLight();

  // Which quarter of its cell a 16-pixel quarter is: 0 top-left … 3 bottom-right.
  static int quarterIndex(int qx, int qy);
  // The crack picture (0–9) for damage on a block of the given durability.
  static int crackStage(int damage, int durability);
  // The grey level a light value stamps into the light screen.
  static int lightBrightness(int light);

  int mapScreen = -1;
  int lightScreen = -1;
  int whitePixel = -1;
  int shineFrame = 0;
  double camX = 0.0;
  double camY = 0.0;

 private:
  void drawQuarter(int qx, int qy, int loopFrame, int breakImage, int shineImage);
};

CMapDraw& worldMap();

// Dust bursts belong to the particle code; it installs the function that makes them.
using DustSpawner = void (*)(CMapDraw& map, double px, double py, int blockId, int result);
void setDustSpawner(DustSpawner spawner);

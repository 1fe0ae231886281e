// Drawing the world map and the feedback of digging.
#include "client/world/map_draw.hpp"

#include <algorithm>
#include <cmath>

#include "client/assets/images.hpp"
#include "client/assets/sound.hpp"
#include "client/core/scene.hpp"
#include "platform/draw.hpp"

namespace {
// The single map that worldMap hands out.
CMapDraw theMap;
// Null until setDustSpawner sets it; spawnDust does nothing while it is null.
DustSpawner dustSpawner = nullptr;

constexpr int kScreenW = 800;
constexpr int kScreenH = 600;
constexpr int kQuarter = 16;
constexpr int kLightScreenSize = 64;
constexpr plat::Color kMissingChipColour = plat::rgb(50, 180, 20);
constexpr plat::Color kSkyColour = plat::rgb(50, 180, 255);
constexpr float kParallax = 0.85f;

// Rounds toward negative infinity, unlike plain division: floorDiv(-1, 2) is -((1+1)/2) = -1 and
// floorDiv(-3, 2) is -2, where division would give 0 and -1. Quarters left of or above the origin
// thus map to the right cell.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int floorToInt(double v) { return static_cast<int>(std::floor(v)); }
}  // namespace

CMapDraw& worldMap() { return theMap; }
void setDustSpawner(DustSpawner spawner) { dustSpawner = spawner; }

void CMapDraw::setupTable() {
  CMap::setupTable();
  mapScreen = plat::makeScreen(kScreenW, kScreenH, true);
  lightScreen = plat::makeScreen(kLightScreenSize, kLightScreenSize, false);
  whitePixel = plat::makeScreen(1, 1, false);
  // Filled white once, the pixel takes any grey through setBrightness later; the back buffer is
  // made the target again afterwards.
  if (plat::setDrawTarget(whitePixel) == 0) plat::clearTarget(plat::rgb(255, 255, 255));
  plat::setDrawTarget(plat::kBackBuffer);
}

void CMapDraw::newWorld() {
  CMap::newWorld();
  // The camera is put back at the scroll line after the base class makes the map.
  camY = scrollLine;
}

void CMapDraw::clearWorld() {
  CMap::clearWorld();
  camY = scrollLine;
}

int CMapDraw::dig(int x, int y, int power, int amount) {
  // The block is read before digging because the dig may replace it, and the sound and dust belong
  // to the block that was hit.
  uint8_t id = getBlock(x, y);
  int result = CMap::dig(x, y, power, amount);
  // A result of 0 means the dig did nothing: no dust and no sound.
  if (result == 0) return 0;
  if (amount > 0) cellChanged(x, y, id, result);
  const BlockType& bt = blockType(id);
  // Too weak a hit plays the refusal sound; a block with no sound of its own plays the stone one.
  std::string sound = power < bt.minPower ? "mine_unable" : bt.sound.empty() ? "mine_stone01" : bt.sound;
  PixelPoint c = cellCentre(x, y);
  playSoundAt(sound, explosionMode ? 0.5 : 1.0, 1.0, c.x, c.y, 0.2);
  return result;
}

void CMapDraw::spawnDust(double px, double py, int blockId, int result) {
  if (dustSpawner) dustSpawner(*this, px, py, blockId, result);
}

void CMapDraw::cellChanged(int x, int y, int blockId, int result) {
  PixelPoint c = cellCentre(x, y);
  spawnDust(c.x, c.y, blockId, result);
}

// New map parts are generated only offline.
bool CMapDraw::mayGenerate() const { return !scenes().online; }

// Quarters are 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right of their cell.
int CMapDraw::quarterIndex(int qx, int qy) { return (qx & 1) + 2 * (qy & 1); }

int CMapDraw::crackStage(int damage, int durability) {
  // A block of durability 1 breaks at its first hit; never divide by zero for it.
  if (durability <= 1) return 9;
  // For example durability 5 and damage 2 give 10*2/4 = stage 5; damage 4 gives 10, capped at the
  // last stage 9.
  return std::min(10 * damage / (durability - 1), 9);
}

int CMapDraw::lightBrightness(int light) {
  // Light 0 gives -21, clamped to 0; light 6 gives 233; from light 7 on the value clamps to 255.
  int v = static_cast<int>((light - 0.5) * 255.0 / 6.0);
  return std::clamp(v, 0, 255);
}

void CMapDraw::drawQuarter(int qx, int qy, int loopFrame, int breakImage, int shineImage) {
  int cx = floorDiv(qx, 2), cy = floorDiv(qy, 2);
  // Rows above 0 are drawn as empty.
  uint8_t id = cy < 0 ? 0 : getBlock(cx, cy);
  if (id == 0) return;
  const BlockType& bt = blockType(id);
  int q = quarterIndex(qx, qy);
  // Every quarter shares the camera's fraction, so flooring keeps the cells seamless.
  int px = floorToInt(kQuarter * qx - camX);
  int py = floorToInt(kQuarter * qy - camY);

  if (!hasChipImage(bt.image)) {
    plat::fillRect(px, py, px + kQuarter, py + kQuarter, kMissingChipColour);
  } else {
    int tile = chipTile(bt.image, q);
    // Lava is drawn twice: once with alpha pulsing slowly between about 215 and 235, then added on
    // top with a glow pulsing faster between 0 and 100.
    if (bt.kind == kKindLava) {
      plat::setBlend(plat::Blend::Alpha, static_cast<int>(std::floor(std::sin(loopFrame / 80.0) * 10 + 225)));
      plat::drawImage(px, py, tile);
      plat::setBlend(plat::Blend::Add, static_cast<int>(std::floor(std::sin(loopFrame / 20.0) * 50 + 50)));
      plat::drawImage(px, py, tile);
      plat::setBlend(plat::Blend::None, 255);
    } else if (bt.kind < 0) {
      plat::setBlend(plat::Blend::Alpha, static_cast<int>(std::floor(std::sin(loopFrame / 80.0) * 15 + 225)));
      plat::drawImage(px, py, tile);
      plat::setBlend(plat::Blend::None, 255);
    } else {
      plat::drawImage(px, py, tile);
    }
  }

  int damage = getDamage(cx, cy);
  if (damage != 0) {
    int stage = crackStage(damage, bt.durability);
    // Each crack stage takes two quarters across in the break image: for quarter 3 at stage 4 the
    // source is x 16*(1+8) = 144, y 16.
    plat::drawPart(px, py, kQuarter * ((q % 2) + 2 * stage), kQuarter * (q / 2), kQuarter, kQuarter, breakImage);
  }

  // The shine is drawn once per cell, from its bottom-right quarter, moved one quarter up and left
  // to start at the cell's corner. With shineFrame counting 0 to 63 every two frames, it shows for
  // 20 of every 128 frames.
  if (q == 3 && (bt.ore > 0 || bt.item > 0) && shineFrame < 10) {
    plat::setBlend(plat::Blend::Alpha, 180);
    plat::drawPart(px - kQuarter, py - kQuarter, 32 * shineFrame, 0, 32, 32, shineImage);
    plat::setBlend(plat::Blend::None, 255);
  }
}

void CMapDraw::drawMap(int loopFrame) {
  shineFrame = (loopFrame / 2) % 64;
  int cellX0 = floorToInt(camX / kCellSize), cellY0 = floorToInt(camY / kCellSize);
  int breakImage = image("breakpend");
  int shineImage = image("blockshine01");

  plat::setDrawTarget(mapScreen);
  plat::clearTarget(plat::rgb(0, 0, 0), 0);
  // Two quarters per cell each way cover kViewColumns by kViewRows cells from the camera's cell.
  for (int qy = 2 * cellY0; qy < 2 * (cellY0 + kViewRows); ++qy) {
    for (int qx = 2 * cellX0; qx < 2 * (cellX0 + kViewColumns); ++qx) drawQuarter(qx, qy, loopFrame, breakImage, shineImage);
  }

  plat::setDrawTarget(lightScreen);
  plat::clearTarget(plat::rgb(0, 0, 0));
  for (int j = 0; j < kViewRows; ++j) {
    for (int i = 0; i < kViewColumns; ++i) {
      // One pixel per cell holds its brightness; drawLight stretches these over the picture.
      int v = lightBrightness(getLight(cellX0 + i, cellY0 + j));
      plat::setBrightness(v, v, v);
      plat::drawImage(i, j, whitePixel);
    }
  }
  plat::setBrightness(255, 255, 255);

  plat::setDrawTarget(plat::kBackBuffer);
  plat::drawImage(0, 0, mapScreen);
}

void CMapDraw::drawLight() {
  // The screen offset of the first visible cell: with cells of 32 pixels and camX 70,
  // floor(70/32)*32 - 70 + 0.5 gives -5.5, floored to -6.
  int x0 = floorToInt(floorToInt(camX / kCellSize) * kCellSize - camX + 0.5);
  int y0 = floorToInt(floorToInt(camY / kCellSize) * kCellSize - camY + 0.5);
  // Only the part of the light screen that reaches the picture, plus one dark cell beyond so
  // the filtering fades the edge exactly as the whole texture would.
  constexpr int kCols = kViewColumns + 1, kRows = kViewRows + 1;
  plat::setFilter(plat::Filter::Bilinear);
  // Multiplying darkens the drawn map by each cell's light, with the filtering blending light
  // between neighbouring cells.
  plat::setBlend(plat::Blend::Multiply, 255);
  plat::drawPartStretched(x0, y0, x0 + kCols * kCellSize, y0 + kRows * kCellSize, 0, 0, kCols, kRows, lightScreen);
  plat::setFilter(plat::Filter::Nearest);
  plat::setBlend(plat::Blend::None, 255);
}

void CMapDraw::drawBackground() {
  plat::setFilter(plat::Filter::Bilinear);
  int surface = background("surface01"), stone = background("stone01");
  int sw = 128, sh = 128, tw = 128, th = 128;
  // An image whose size cannot be read is tiled as 128 by 128.
  if (plat::imageSize(surface, &sw, &sh) != 0) sw = sh = 128;
  if (plat::imageSize(stone, &tw, &th) != 0) tw = th = 128;
  const float W = kScreenW, H = kScreenH, cx = static_cast<float>(camX), cy = static_cast<float>(camY);
  const float S = static_cast<float>(surfaceRow);

  // The background moves at 0.85 of the camera's speed about the screen's middle; the sky and
  // surface show while the horizon is on or below the top, the stone while it is on or above the
  // bottom.
  float horizon = ((S + 2) * 32 - H / 2 - cy) * kParallax + H / 2;
  if (horizon >= 0) {
    plat::fillRect(0, 0, kScreenW, kScreenH, kSkyColour);
    float y = ((S + 2) * 32 - H - cy) * kParallax + H - sh;
    // fmod by the negative width puts the first tile's x within one tile width of the left edge,
    // and two extra tiles cover the screen whatever the offset.
    float x = std::fmod((-W / 2 - cx) * kParallax + W / 2 - sw, static_cast<float>(-sw));
    for (int i = 0; i < kScreenW / sw + 2; ++i) plat::drawImageF(x + i * sw, y, surface);
  }
  if (horizon <= H) {
    float x0 = std::fmod((-W - cx) * kParallax + W / 2 - tw, static_cast<float>(-tw));
    // Stone starts at the horizon; above the screen it starts within one tile of the top instead:
    // a horizon of -300 with 128-pixel tiles gives fmod -44, and max picks -44.
    float y0 = std::max(horizon, std::fmod(horizon, static_cast<float>(-th)));
    for (int i = 0; i < kScreenW / tw + 2; ++i) {
      for (int j = 0; j < kScreenH / th + 2; ++j) plat::drawImageF(x0 + i * tw, y0 + j * th, stone);
    }
  }
  plat::setFilter(plat::Filter::Nearest);
}

// Drawing the world map and the feedback of digging.
#include "client/game/world/map_draw.hpp"

#include <algorithm>
#include <cmath>

#include "client/base/assets/images.hpp"
#include "client/game/game_events.hpp"
#include "client/game/game_host.hpp"
#include "platform/draw.hpp"

namespace {
constexpr int kScreenW = 800;
constexpr int kScreenH = 600;
constexpr int kQuarter = 16;
constexpr plat::Color kMissingChipColour = plat::rgb(50, 180, 20);
constexpr plat::Color kSkyColour = plat::rgb(50, 180, 255);
constexpr float kParallax = 0.85f;
constexpr int kShineStrength = 180;

int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int floorToInt(double v) { return static_cast<int>(std::floor(v)); }

// The darkness image's size in pixels.
constexpr int kDarkW = CMapDraw::kLightColumns * CMap::kCellSize;
constexpr int kDarkH = CMapDraw::kLightRows * CMap::kCellSize;

// Pixel p samples the grid at (p + 0.5)/32 − 0.5 cells, clamped at the edges: its two
// neighbouring cells and the weight of the second, in 64ths.
struct Tap {
  int a, b, w;
};
template <int kSize>
constexpr std::array<Tap, kSize> tapsOf(int cells) {
  constexpr int kCell = CMap::kCellSize;
  std::array<Tap, kSize> out{};
  for (int p = 0; p < kSize; ++p) {
    int c = p / kCell, k = p % kCell;
    Tap t = k < kCell / 2 ? Tap{c - 1, c, 2 * k + 33} : Tap{c, c + 1, 2 * k - 31};
    t.a = std::clamp(t.a, 0, cells - 1);
    t.b = std::clamp(t.b, 0, cells - 1);
    out[static_cast<size_t>(p)] = t;
  }
  return out;
}
constexpr std::array<Tap, kDarkW> kAcross = tapsOf<kDarkW>(CMapDraw::kLightColumns);
constexpr std::array<Tap, kDarkH> kDown = tapsOf<kDarkH>(CMapDraw::kLightRows);
}  // namespace

void CMapDraw::setupTable() {
  CMap::setupTable();
  mapScreen = plat::makeScreen(kScreenW, kScreenH, true);
  darknessImage = plat::makeImageFromPixels(kLightColumns * kCellSize, kLightRows * kCellSize, nullptr);
  builtCellX0_ = builtCellY0_ = INT32_MIN;
  shineFaded_ = shineSource_ = 0;  // images of an earlier window are gone with it
  plat::setDrawTarget(plat::kBackBuffer);
}

void CMapDraw::newWorld() {
  CMap::newWorld();
  camY = scrollLine;
}

void CMapDraw::clearWorld() {
  CMap::clearWorld();
  camY = scrollLine;
}

int CMapDraw::dig(int x, int y, int power, int amount, DigMode mode) {
  uint8_t id = getBlock(x, y);
  int result = CMap::dig(x, y, power, amount, mode);
  if (result == 0) return 0;
  if (amount > 0) cellChanged(x, y, id, result, mode);
  const BlockType& bt = blockType(id);
  std::string sound = power < bt.minPower ? "mine_unable" : bt.sound.empty() ? "mine_stone01" : bt.sound;
  PixelPoint c = cellCentre(x, y);
  if (events_) events_->digSound(sound, mode == DigMode::Explosion ? 0.5 : 1.0, c.x, c.y);
  return result;
}

void CMapDraw::spawnDust(double px, double py, int blockId, int result, DigMode mode) {
  if (events_) events_->dust(*this, px, py, blockId, result, mode);
}

void CMapDraw::cellChanged(int x, int y, int blockId, int result, DigMode mode) {
  PixelPoint c = cellCentre(x, y);
  spawnDust(c.x, c.y, blockId, result, mode);
}

bool CMapDraw::mayGenerate() const { return !host_ || !host_->online(); }

int CMapDraw::quarterIndex(int qx, int qy) { return (qx & 1) + 2 * (qy & 1); }

int CMapDraw::crackStage(int damage, int durability) {
  // A block of durability 1 breaks at its first hit; never divide by zero for it.
  if (durability <= 1) return 9;
  return std::min(10 * damage / (durability - 1), 9);
}

int CMapDraw::lightBrightness(int light) {
  int v = static_cast<int>((light - 0.5) * 255.0 / 6.0);
  return std::clamp(v, 0, 255);
}

void CMapDraw::drawQuarterTile(const BlockType& bt, int q, int px, int py, int loopFrame) {
  int tile = chipTile(bt.image, q);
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

bool CMapDraw::drawsTranslucent(const BlockType& bt) const {
  if (bt.kind < 0) return true;
  if (!hasChipImage(bt.image)) return false;
  for (int q = 0; q < 4; ++q)
    if (!plat::imageOpaque(chipTile(bt.image, q))) return true;
  return false;
}

void CMapDraw::drawQuarter(int qx, int qy, int loopFrame, int breakImage, int shineImage) {
  int cx = floorDiv(qx, 2), cy = floorDiv(qy, 2);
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
    drawQuarterTile(bt, q, px, py, loopFrame);
  }

  int damage = getDamage(cx, cy);
  if (damage != 0) {
    int stage = crackStage(damage, bt.durability);
    plat::drawPart(px, py, kQuarter * ((q % 2) + 2 * stage), kQuarter * (q / 2), kQuarter, kQuarter, breakImage);
  }

  if (q == 3 && (bt.ore > 0 || bt.item > 0) && shineFrame < 10)
    plat::drawPart(px - kQuarter, py - kQuarter, 32 * shineFrame, 0, 32, 32, shineImage);
}

const CMapDraw::BlockLook& CMapDraw::look(uint8_t id) {
  BlockLook& l = looks_[id];
  if (!l.known) {
    const BlockType& bt = blockType(id);
    l.chip = hasChipImage(bt.image);
    l.translucent = drawsTranslucent(bt);
    l.cell = l.chip ? chipCell(bt.image) : 0;
    l.known = true;
  }
  return l;
}

void CMapDraw::drawCell(int cx, int cy, const BlockType& bt, const BlockLook& l, int breakImage, int shineImage) {
  // The four quarters of a solid cell touch nothing but the cell, so the cell is drawn whole:
  // its picture, its crack and its shine each as one 32 × 32 draw.
  int px = floorToInt(kCellSize * cx - camX);
  int py = floorToInt(kCellSize * cy - camY);
  if (!l.chip) {
    plat::fillRect(px, py, px + kCellSize, py + kCellSize, kMissingChipColour);
  } else if (l.cell > 0) {
    plat::drawImage(px, py, l.cell);
  } else {
    for (int q = 0; q < 4; ++q)
      plat::drawImage(px + kQuarter * (q % 2), py + kQuarter * (q / 2), chipTile(bt.image, q));
  }
  int damage = getDamage(cx, cy);
  if (damage != 0) {
    plat::drawPart(px, py, kCellSize * crackStage(damage, bt.durability), 0, kCellSize, kCellSize, breakImage);
  }
  if ((bt.ore > 0 || bt.item > 0) && shineFrame < 10) plat::drawPart(px, py, 32 * shineFrame, 0, 32, 32, shineImage);
}

void CMapDraw::drawMap(int loopFrame) {
  shineFrame = (loopFrame / 2) % 64;
  int cellX0 = floorToInt(camX / kCellSize), cellY0 = floorToInt(camY / kCellSize);
  int breakImage = image("breakpend");
  int shineImage = fadedShine(image("blockshine01"));

  // The light of the view first: the light pass draws from it, and cells it leaves black are
  // not worth drawing.
  refreshLightGrid();

  // Solid cells go straight onto the picture. Translucent ones wait for the layer: blended
  // into a transparent layer and the layer over the picture, their alpha counts twice, and
  // that is how the fluids have always looked.
  translucentQuarters_.clear();
  for (BlockLook& l : looks_) l.known = false;
  plat::setDrawTarget(plat::kBackBuffer);
  for (int cy = cellY0; cy < cellY0 + kViewRows; ++cy) {
    for (int cx = cellX0; cx < cellX0 + kViewColumns; ++cx) {
      uint8_t id = cy < 0 ? 0 : getBlock(cx, cy);
      if (id == 0 || (skipHidden && blackedOut(cx - cellX0, cy - cellY0))) continue;
      const BlockLook& l = look(id);
      if (l.translucent) {
        for (int q = 0; q < 4; ++q) translucentQuarters_.push_back({2 * cx + q % 2, 2 * cy + q / 2});
      } else {
        drawCell(cx, cy, blockType(id), l, breakImage, shineImage);
      }
    }
  }
  if (!translucentQuarters_.empty()) {
    // Only the part of the layer they touch is cleared and composited.
    int x1 = kScreenW, y1 = kScreenH, x2 = 0, y2 = 0;
    for (auto [qx, qy] : translucentQuarters_) {
      int px = floorToInt(kQuarter * qx - camX), py = floorToInt(kQuarter * qy - camY);
      int left = quarterIndex(qx, qy) == 3 ? px - kQuarter : px;  // the shine covers the cell
      int top = quarterIndex(qx, qy) == 3 ? py - kQuarter : py;
      x1 = std::min(x1, left);
      y1 = std::min(y1, top);
      x2 = std::max(x2, px + kQuarter);
      y2 = std::max(y2, py + kQuarter);
    }
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, kScreenW);
    y2 = std::min(y2, kScreenH);
    if (x1 < x2 && y1 < y2) {
      plat::setDrawTarget(mapScreen);
      plat::clearRect(x1, y1, x2, y2, plat::rgb(0, 0, 0), 0);
      for (auto [qx, qy] : translucentQuarters_) drawQuarter(qx, qy, loopFrame, breakImage, shineImage);
      plat::setDrawTarget(plat::kBackBuffer);
      plat::drawPart(x1, y1, x1, y1, x2 - x1, y2 - y1, mapScreen);
    }
  }
}

void CMapDraw::refreshLightGrid() {
  const int cellX0 = floorToInt(camX / kCellSize), cellY0 = floorToInt(camY / kCellSize);
  lightCellX0_ = cellX0;
  lightCellY0_ = cellY0;
  lightGrid_.fill(0);
  for (int j = 0; j < kViewRows; ++j) {
    for (int i = 0; i < kViewColumns; ++i)
      lightGrid_[j * kLightColumns + i] = static_cast<uint8_t>(lightBrightness(getLight(cellX0 + i, cellY0 + j)));
  }
}

bool CMapDraw::coveredByMap(double x, double y, int w, int h) {
  // The pixels the picture may touch, a pixel wider for its fractional position.
  const int left = floorToInt(x), top = floorToInt(y);
  const int px1 = std::max(left, 0), py1 = std::max(top, 0);
  const int px2 = std::min(left + w + 1, kScreenW), py2 = std::min(top + h + 1, kScreenH);
  if (px1 >= px2 || py1 >= py2) return false;
  // Cell cx starts at pixel 32·cx + ⌊−camX⌋, as drawMap places it.
  const int fx = floorToInt(-camX), fy = floorToInt(-camY);
  const int cellX0 = floorToInt(camX / kCellSize), cellY0 = floorToInt(camY / kCellSize);
  for (int cy = floorDiv(py1 - fy, kCellSize); cy <= floorDiv(py2 - 1 - fy, kCellSize); ++cy) {
    for (int cx = floorDiv(px1 - fx, kCellSize); cx <= floorDiv(px2 - 1 - fx, kCellSize); ++cx) {
      const int i = cx - cellX0, j = cy - cellY0;
      if (i < 0 || i >= kViewColumns || j < 0 || j >= kViewRows) return false;
      if (blackedOut(i, j)) continue;
      const uint8_t id = cy < 0 ? 0 : getBlock(cx, cy);
      if (id == 0 || look(id).translucent) return false;
    }
  }
  return true;
}

bool CMapDraw::blackedOut(int i, int j) const {
  // A pixel of the darkness blends the two grid cells nearest it along each axis, so a cell
  // whose neighbours and itself are all unlit comes out wholly black.
  for (int b = std::max(j - 1, 0); b <= std::min(j + 1, kLightRows - 1); ++b)
    for (int a = std::max(i - 1, 0); a <= std::min(i + 1, kLightColumns - 1); ++a)
      if (lightGrid_[static_cast<size_t>(b) * kLightColumns + static_cast<size_t>(a)] != 0) return false;
  return true;
}

void CMapDraw::buildDarkness(const LightGrid& grid, std::vector<uint32_t>& argb) {
  constexpr int kW = kDarkW, kH = kDarkH;
  // Each grid row stretched across once, then every picture row blends two of them.
  std::vector<int> rows(static_cast<size_t>(kLightRows) * kW);
  for (int j = 0; j < kLightRows; ++j) {
    const uint8_t* g = &grid[static_cast<size_t>(j) * kLightColumns];
    int* out = &rows[static_cast<size_t>(j) * kW];
    for (int x = 0; x < kW; ++x) {
      const Tap& t = kAcross[static_cast<size_t>(x)];
      out[x] = g[t.a] * (64 - t.w) + g[t.b] * t.w;
    }
  }
  argb.resize(static_cast<size_t>(kW) * kH);
  for (int y = 0; y < kH; ++y) {
    const Tap& t = kDown[static_cast<size_t>(y)];
    const int* ra = &rows[static_cast<size_t>(t.a) * kW];
    const int* rb = &rows[static_cast<size_t>(t.b) * kW];
    uint32_t* out = &argb[static_cast<size_t>(y) * kW];
    for (int x = 0; x < kW; ++x) {
      int light = (ra[x] * (64 - t.w) + rb[x] * t.w + 2048) >> 12;
      out[x] = static_cast<uint32_t>(255 - light) << 24;
    }
  }
}

void CMapDraw::rebuildDarkness() {
  constexpr int kW = kLightColumns * kCellSize, kH = kLightRows * kCellSize;
  constexpr int kBlock = kCellSize / 2, kBlocksAcross = kW / kBlock;
  buildDarkness(lightGrid_, darknessPixels_);
  // Each 16 × 16 block is clear, black or in between; runs of alike blocks along a block row
  // become one rectangle, and a rectangle the row below repeats exactly grows down instead.
  enum Kind : uint8_t { kClear, kBlack, kBlend };
  std::array<uint8_t, kBlocksAcross> kinds{};
  darkSpans_.clear();
  for (int by = 0; by < kH; by += kBlock) {
    for (int bx = 0; bx < kBlocksAcross; ++bx) {
      bool clear = true, black = true;
      for (int y = by; y < by + kBlock && (clear || black); ++y) {
        const uint32_t* p = &darknessPixels_[static_cast<size_t>(y) * kW + static_cast<size_t>(bx) * kBlock];
        for (int x = 0; x < kBlock; ++x) {
          clear = clear && p[x] == 0;
          black = black && p[x] == 0xFF000000u;
        }
      }
      kinds[static_cast<size_t>(bx)] = clear ? kClear : black ? kBlack : kBlend;
    }
    const size_t rowStart = darkSpans_.size();
    for (int bx = 0; bx < kBlocksAcross;) {
      const uint8_t kind = kinds[static_cast<size_t>(bx)];
      int end = bx + 1;
      while (end < kBlocksAcross && kinds[static_cast<size_t>(end)] == kind) ++end;
      if (kind != kClear) {
        DarkSpan span{bx * kBlock, by, (end - bx) * kBlock, kBlock, kind == kBlack};
        bool grown = false;
        for (size_t i = 0; i < rowStart && !grown; ++i) {
          DarkSpan& above = darkSpans_[i];
          if (above.black == span.black && above.x == span.x && above.w == span.w && above.y + above.h == by) {
            above.h += kBlock;
            grown = true;
          }
        }
        if (!grown) darkSpans_.push_back(span);
      }
      bx = end;
    }
  }
  plat::updateImagePixels(darknessImage, darknessPixels_.data());
  builtGrid_ = lightGrid_;
  builtCellX0_ = lightCellX0_;
  builtCellY0_ = lightCellY0_;
}

void CMapDraw::drawLight() {
  int x0 = floorToInt(floorToInt(camX / kCellSize) * kCellSize - camX + 0.5);
  int y0 = floorToInt(floorToInt(camY / kCellSize) * kCellSize - camY + 0.5);
  // The darkness depends only on the light and the camera's cell; the sub-cell part of the
  // camera just moves it.
  if (lightGrid_ != builtGrid_ || lightCellX0_ != builtCellX0_ || lightCellY0_ != builtCellY0_) rebuildDarkness();
  plat::setFilter(plat::Filter::Nearest);
  plat::setBlend(plat::Blend::None, 255);
  for (const DarkSpan& d : darkSpans_) {
    // Only what lies on the picture.
    int sx1 = std::max(d.x, -x0), sy1 = std::max(d.y, -y0);
    int sx2 = std::min(d.x + d.w, kScreenW - x0), sy2 = std::min(d.y + d.h, kScreenH - y0);
    if (sx1 >= sx2 || sy1 >= sy2) continue;
    if (d.black) {
      plat::fillRect(x0 + sx1, y0 + sy1, x0 + sx2, y0 + sy2, plat::rgb(0, 0, 0));
    } else {
      plat::drawPart(x0 + sx1, y0 + sy1, sx1, sy1, sx2 - sx1, sy2 - sy1, darknessImage);
    }
  }
}

int CMapDraw::fadedShine(int shine) {
  // The shine is drawn at strength 180: that strength is baked into a copy once.
  if (shine != shineSource_) {
    if (shineFaded_ > 0) plat::deleteImage(shineFaded_);
    shineFaded_ = shine > 0 ? plat::makeFadedImage(shine, kShineStrength) : 0;
    shineSource_ = shine;
  }
  return shineFaded_ > 0 ? shineFaded_ : shine;
}

int CMapDraw::surfaceOverSky(int surface, int w, int h) {
  if (surface <= 0) return 0;
  if (surface != surfaceSource_) {
    if (surfaceOverSky_ > 0) plat::deleteImage(surfaceOverSky_);
    surfaceOverSky_ = plat::makeScreen(w, h, false);
    surfaceSource_ = surface;
    if (surfaceOverSky_ <= 0 || plat::setDrawTarget(surfaceOverSky_) != 0) return surfaceOverSky_ = 0;
    plat::clearTarget(kSkyColour);
    plat::drawImage(0, 0, surface);
    plat::setDrawTarget(plat::kBackBuffer);
  }
  return surfaceOverSky_;
}

void CMapDraw::drawBackground() {
  // Stone the map's solid cells or the darkness will cover anyway is left out.
  refreshLightGrid();
  for (BlockLook& l : looks_) l.known = false;
  plat::setFilter(plat::Filter::Bilinear);
  int surface = background("surface01"), stone = background("stone01");
  int sw = 128, sh = 128, tw = 128, th = 128;
  if (plat::imageSize(surface, &sw, &sh) != 0) sw = sh = 128;
  if (plat::imageSize(stone, &tw, &th) != 0) tw = th = 128;
  const float W = kScreenW, H = kScreenH, cx = static_cast<float>(camX), cy = static_cast<float>(camY);
  const float S = static_cast<float>(surfaceRow);

  float horizon = ((S + 2) * 32 - H / 2 - cy) * kParallax + H / 2;
  // The sky fills the picture; below the horizon the stone tiles reach past every edge.
  backgroundCovers_ = horizon >= 0 || stone > 0;
  if (horizon >= 0) {
    plat::fillRect(0, 0, kScreenW, kScreenH, kSkyColour);
    float y = ((S + 2) * 32 - H - cy) * kParallax + H - sh;
    float x = std::fmod((-W / 2 - cx) * kParallax + W / 2 - sw, static_cast<float>(-sw));
    // The strip always lies on the plain sky: laid over it once, it is copied from then on.
    int strip = surfaceOverSky(surface, sw, sh);
    for (int i = 0; i < kScreenW / sw + 2; ++i) {
      if (strip > 0) {
        plat::drawImageF(x + i * sw, y, strip, false);
      } else {
        plat::drawImageF(x + i * sw, y, surface);
      }
    }
  }
  if (horizon <= H) {
    float x0 = std::fmod((-W - cx) * kParallax + W / 2 - tw, static_cast<float>(-tw));
    float y0 = std::max(horizon, std::fmod(horizon, static_cast<float>(-th)));
    for (int i = 0; i < kScreenW / tw + 2; ++i) {
      for (int j = 0; j < kScreenH / th + 2; ++j) {
        const float x = x0 + i * tw, y = y0 + j * th;
        if (!skipHidden || !coveredByMap(x, y, tw, th)) plat::drawImageF(x, y, stone);
      }
    }
  }
  plat::setFilter(plat::Filter::Nearest);
}

// The light overlay against the way it used to be drawn (a 64 × 64 light screen stretched over
// the picture with bilinear filtering and multiplied in): the same scenes must look the same,
// within two levels per channel on all but a few pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "client/base/assets/images.hpp"
#include "client/base/assets/presentation.hpp"
#include "client/base/assets/sprite_sets.hpp"
#include "client/game/world/map_draw.hpp"
#include "common/random.hpp"
#include "picture_compare.hpp"
#include "platform/draw.hpp"
#include "test_support.hpp"

namespace {

constexpr int kW = 800, kH = 600;

// The overlay as it used to be made: every frame, one stamped pixel per visible cell in a
// 64 × 64 screen, stretched 32 times with bilinear filtering and multiplied over the picture.
class StretchedLightScreen {
 public:
  StretchedLightScreen() {
    screen_ = plat::makeScreen(64, 64, false);
    white_ = plat::makeScreen(1, 1, false);
    plat::setDrawTarget(white_);
    plat::clearTarget(plat::rgb(255, 255, 255));
    plat::setDrawTarget(plat::kBackBuffer);
  }
  ~StretchedLightScreen() {
    plat::deleteImage(screen_);
    plat::deleteImage(white_);
  }

  void draw(CMapDraw& map) {
    int cellX0 = static_cast<int>(std::floor(map.camX / 32)), cellY0 = static_cast<int>(std::floor(map.camY / 32));
    plat::setDrawTarget(screen_);
    plat::clearTarget(plat::rgb(0, 0, 0));
    for (int j = 0; j < CMapDraw::kViewRows; ++j) {
      for (int i = 0; i < CMapDraw::kViewColumns; ++i) {
        int v = CMapDraw::lightBrightness(map.getLight(cellX0 + i, cellY0 + j));
        plat::setBrightness(v, v, v);
        plat::drawImage(i, j, white_);
      }
    }
    plat::setBrightness(255, 255, 255);
    plat::setDrawTarget(plat::kBackBuffer);
    int x0 = static_cast<int>(std::floor(cellX0 * 32 - map.camX + 0.5));
    int y0 = static_cast<int>(std::floor(cellY0 * 32 - map.camY + 0.5));
    plat::setFilter(plat::Filter::Bilinear);
    plat::setBlend(plat::Blend::Multiply, 255);
    plat::drawPartStretched(x0, y0, x0 + 27 * 32, y0 + 21 * 32, 0, 0, 27, 21, screen_);
    plat::setFilter(plat::Filter::Nearest);
    plat::setBlend(plat::Blend::None, 255);
  }

 private:
  int screen_ = -1, white_ = -1;
};

class LightPictureTest : public ::testing::Test {
 public:
  void SetUp() override {
    currentPresentation().resetImageRegistry();
    std::string root = builtResourceRoot();
    if (!root.empty()) {
      loadImages(root);
      makeSpriteSets();
    }
    seedRandom(21);
    map = std::make_unique<CMapDraw>();
    map->setupTable();
    map->newWorld();
    plat::setDrawTarget(plat::kBackBuffer);
  }
  void TearDown() override { currentPresentation().resetImageRegistry(); }

  // The scene under the overlay, then the overlay both ways; the two pictures. The old way
  // drew every cell and all the background; the new one leaves out what is never seen.
  std::pair<std::vector<uint32_t>, std::vector<uint32_t>> bothWays(int loopFrame) {
    auto scene = [&](bool skipHidden) {
      plat::clearTarget(plat::rgb(0, 0, 0));
      map->skipHidden = skipHidden;
      map->drawBackground();
      map->drawMap(loopFrame);
    };
    scene(false);
    reference.draw(*map);
    std::vector<uint32_t> before = plat::readTargetPixels(0, 0, kW, kH);
    scene(true);
    map->drawLight();
    return {before, plat::readTargetPixels(0, 0, kW, kH)};
  }

  void carve(int cx, int cy, int radiusSquared) {
    for (int y = cy - 6; y <= cy + 6; ++y)
      for (int x = cx - 6; x <= cx + 6; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radiusSquared && x >= 0 && x < 25) map->setBlock(x, y, kBlockAir);
  }

  std::unique_ptr<CMapDraw> map;
  StretchedLightScreen reference;
};

TEST_F(LightPictureTest, ScenesLookAsTheyDidWithTheStretchedLightScreen) {
  struct Scene {
    const char* what;
    double camY;
    void (*setUp)(LightPictureTest&);
  };
  const Scene scenes[] = {
      {"the surface", -480.0, [](LightPictureTest&) {}},
      {"the surface, camera between cells", -480.0 + 7.25, [](LightPictureTest&) {}},
      {"the surface, darkness at the bottom edge", -480.0 + 27.0, [](LightPictureTest&) {}},
      {"a lit pocket at row 300", 300 * 32 - 300.0,
       [](LightPictureTest& t) {
         for (int y = 298; y <= 302; ++y)
           for (int x = 8; x <= 16; ++x) t.map->setBlock(x, y, kBlockAir);
         t.map->spreadLight(12, 300, 10);
       }},
      {"the pocket, camera moved within a cell", 300 * 32 - 300.0 + 11.5, [](LightPictureTest&) {}},
      {"the pocket, camera moved by cells", 300 * 32 - 300.0 + 75.0, [](LightPictureTest&) {}},
      {"a bomb's light", 300 * 32 - 300.0 + 75.0,
       [](LightPictureTest& t) {
         t.carve(6, 304, 28);
         t.map->spreadLight(6, 304, 14);
       }},
      {"the edge of the lamp at the picture's edge", 310 * 32 - 300.0 - 19.0,
       [](LightPictureTest& t) {
         t.carve(1, 310, 4);
         t.map->spreadLight(0, 310, 9);
         t.carve(24, 306, 2);
         t.map->spreadLight(24, 306, 7);
       }},
      {"deep and unlit", 500 * 32.0 + 3.0, [](LightPictureTest&) {}},
  };
  for (const Scene& s : scenes) {
    map->camY = s.camY;
    s.setUp(*this);
    auto [before, after] = bothWays(0);
    PictureDifference d = comparePictures(before, after, 2);
    std::printf("%-46s max %3d levels, %.4f %% of pixels beyond 2\n", s.what, d.maxLevels, 100.0 * d.beyondShare());
    EXPECT_LE(d.beyondShare(), 0.005) << s.what << " (max " << d.maxLevels << " levels)";
  }
}

TEST(DarknessImage, MultipliesByTheBrightnessBetweenCellCentres) {
  CMapDraw::LightGrid grid{};
  grid.fill(255);
  grid[3 * CMapDraw::kLightColumns + 5] = 0;
  std::vector<uint32_t> argb;
  CMapDraw::buildDarkness(grid, argb);
  const int w = CMapDraw::kLightColumns * 32;
  ASSERT_EQ(argb.size(), static_cast<size_t>(w) * CMapDraw::kLightRows * 32);
  auto alphaAt = [&](int x, int y) { return static_cast<int>(argb[static_cast<size_t>(y) * w + x] >> 24); };
  for (uint32_t p : argb) EXPECT_EQ(p & 0xFFFFFF, 0u);  // black throughout
  // A cell's centre pixel lies a 64th of a cell past the centre, towards its lit neighbours.
  EXPECT_NEAR(alphaAt(5 * 32 + 16, 3 * 32 + 16), 247, 1);
  EXPECT_EQ(alphaAt(5 * 32 + 16 + 64, 3 * 32 + 16), 0);  // two cells on, fully lit
  EXPECT_NEAR(alphaAt(6 * 32, 3 * 32 + 16), 128, 8);     // halfway between them
  EXPECT_EQ(alphaAt(0, 0), 0);
  EXPECT_EQ(alphaAt(w - 1, 3 * 32 + 16), 0);
}

}  // namespace

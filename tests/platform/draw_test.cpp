// Drawing into an off-screen target with each blend mode and a tint, read back pixel by pixel.
#include "platform/draw.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/system.hpp"
#include "platform/window.hpp"

namespace {

// Each test draws into its own 8 by 8 off-screen target in a headless window shared by the whole
// suite.
class DrawTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    plat::RunOptions o;
    o.headless = true;
    ASSERT_EQ(plat::init(o), 0);
    plat::WindowConfig wc;
    wc.title = "draw test";
    ASSERT_EQ(plat::openWindow(wc), 0);
  }
  static void TearDownTestSuite() {
    plat::closeWindow();
    plat::shutdown();
  }
  void SetUp() override {
    // Blend and brightness are global state that tests change, so they are reset before the target
    // is made.
    plat::setBlend(plat::Blend::None, 255);
    plat::setBrightness(255, 255, 255);
    target = plat::makeScreen(8, 8, false);
    ASSERT_GT(target, 0);
    ASSERT_EQ(plat::setDrawTarget(target), 0);
  }
  void TearDown() override {
    plat::setDrawTarget(plat::kBackBuffer);
    plat::deleteImage(target);
  }

  uint32_t pixel(int x, int y) {
    auto px = plat::readTargetPixels(x, y, 1, 1);
    // A failed read gives a fallback value that no expectation matches. The alpha byte is masked
    // off before comparing.
    return px.empty() ? 0xdeadbeef : px[0] & 0xffffff;
  }
  // Allows 2 per channel for rounding differences between blend paths.
  static void expectNear(uint32_t got, int r, int g, int b) {
    int gr = (got >> 16) & 255, gg = (got >> 8) & 255, gb = got & 255;
    EXPECT_NEAR(gr, r, 2);
    EXPECT_NEAR(gg, g, 2);
    EXPECT_NEAR(gb, b, 2);
  }

  int target = 0;
};

}  // namespace

TEST_F(DrawTest, BlendModesOnAFilledTarget) {
  plat::clearTarget(plat::rgb(100, 100, 100));
  // alpha: halfway to white
  plat::setBlend(plat::Blend::Alpha, 128);
  // 100 + (255 − 100) × 128 / 255 ≈ 177.8, checked as 177.
  plat::fillRect(0, 0, 2, 2, plat::rgb(255, 255, 255));
  // additive at full strength
  plat::setBlend(plat::Blend::Add, 255);
  // Adding to grey 100 gives 150, 100, and 300 clamped to 255.
  plat::fillRect(2, 0, 4, 2, plat::rgb(50, 0, 200));
  // multiply: 100 × 128 / 255
  uint32_t half[4] = {0xff808080u, 0xff808080u, 0xff808080u, 0xff808080u};
  int grey = plat::makeImageFromPixels(2, 2, half);
  ASSERT_GT(grey, 0);
  plat::setBlend(plat::Blend::Multiply, 255);
  plat::drawImage(4, 0, grey);
  plat::setBlend(plat::Blend::None, 255);

  expectNear(pixel(0, 0), 177, 177, 177);
  expectNear(pixel(2, 0), 150, 100, 255);
  expectNear(pixel(4, 0), 50, 50, 50);
  // A pixel none of the fills reached keeps the cleared grey.
  expectNear(pixel(6, 6), 100, 100, 100);
  plat::deleteImage(grey);
}

TEST_F(DrawTest, BrightnessTintsImagesAndRects) {
  plat::clearTarget(0);
  uint32_t white[4] = {0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu};
  int img = plat::makeImageFromPixels(2, 2, white);
  // Brightness multiplies each channel: white becomes 255,128,0, and the 200 grey rect becomes
  // 200, about 100, 0.
  plat::setBrightness(255, 128, 0);
  plat::drawImage(0, 0, img);
  plat::fillRect(4, 4, 6, 6, plat::rgb(200, 200, 200));
  plat::setBrightness(255, 255, 255);
  expectNear(pixel(1, 1), 255, 128, 0);
  expectNear(pixel(5, 5), 200, 100, 0);
  plat::deleteImage(img);
}

TEST_F(DrawTest, InvalidHandlesDrawNothing) {
  plat::clearTarget(plat::rgb(1, 2, 3));
  // Handle 0, an unknown handle and a negative one are all refused with −1 and leave the pixel at
  // 1,2,3.
  EXPECT_EQ(plat::drawImage(0, 0, 0), -1);
  EXPECT_EQ(plat::drawImage(0, 0, 99999), -1);
  EXPECT_EQ(plat::drawRotated(4, 4, 1.0, 0.5, -1), -1);
  EXPECT_EQ(plat::deriveImage(0, 0, 4, 4, 0), -1);
  expectNear(pixel(3, 3), 1, 2, 3);
}

TEST_F(DrawTest, DerivedImagesShowTheirOwnPart) {
  plat::clearTarget(0);
  uint32_t px[4] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xffffffffu};  // 2 × 2: red green / blue white
  int img = plat::makeImageFromPixels(2, 2, px);
  // The derived image is the single pixel at (1,0) of the 2 by 2, the green one.
  int green = plat::deriveImage(1, 0, 1, 1, img);
  ASSERT_GT(green, 0);
  int w = 0, h = 0;
  plat::imageSize(green, &w, &h);
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 1);
  plat::drawStretched(0, 0, 3, 3, green);
  expectNear(pixel(2, 2), 0, 255, 0);
  plat::deleteImage(img);
  // Deleting the parent also invalidates the tile derived from it.
  EXPECT_EQ(plat::drawImage(0, 0, green), -1) << "tiles go with the image they share pixels with";
}

TEST_F(DrawTest, AFadedCopyDrawsAsTheImageAtThatStrength) {
  // A part of a bigger picture with a range of alphas and colours, over a grey ground.
  uint32_t px[16];
  for (int i = 0; i < 16; ++i)
    px[i] = (static_cast<uint32_t>(i * 17) << 24) | (static_cast<uint32_t>(255 - 13 * i) << 16) | (40u + 9u * i);
  const int sheet = plat::makeImageFromPixels(4, 4, px);
  const int part = plat::deriveImage(1, 1, 3, 3, sheet);
  for (int strength : {0, 90, 180, 255}) {
    SCOPED_TRACE(strength);
    plat::clearTarget(plat::rgb(90, 120, 150));
    plat::setBlend(plat::Blend::Alpha, strength);
    plat::drawImage(0, 0, part);
    plat::setBlend(plat::Blend::None, 255);
    // A faded copy drawn with no blend must match the part drawn with alpha at that strength,
    // pixel for pixel at (4+x, 4+y).
    const int faded = plat::makeFadedImage(part, strength);
    ASSERT_GT(faded, 0);
    plat::drawImage(4, 4, faded);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) {
        const uint32_t a = pixel(x, y), b = pixel(4 + x, 4 + y);
        expectNear(b, (a >> 16) & 255, (a >> 8) & 255, a & 255);
      }
    plat::deleteImage(faded);
  }
  plat::deleteImage(sheet);
  // The part shared its pixels with the deleted sheet, so it can no longer be faded.
  EXPECT_EQ(plat::makeFadedImage(part, 100), -1) << "its image is gone";
}

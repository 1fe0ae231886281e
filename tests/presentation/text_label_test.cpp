// Outlined labels drawn from the label cache against the five draws they replace: the same
// picture over a busy background, whatever the colour, scale, strength or filter.
#include <gtest/gtest.h>

#include <cstdio>

#include "client/base/assets/presentation.hpp"
#include "client/base/assets/text.hpp"
#include "picture_compare.hpp"
#include "platform/draw.hpp"
#include "platform/text.hpp"
#include "test_support.hpp"

namespace {

constexpr int kW = 400, kH = 120;

// Stripes of colour under the text, so every blend shows.
void busyBackground() {
  // Blend::None makes the clear and the stripes replace pixels instead of mixing with what the
  // previous case drew.
  plat::setBlend(plat::Blend::None, 255);
  plat::clearTarget(plat::rgb(0, 0, 0));
  // Stripes 5 px wide repeat every 8 px, with red rising from 0 to 249 and green falling from 200
  // to 70 across the 400 px. Glyph edges therefore cross both coloured stripes and black gaps.
  for (int x = 0; x < kW; x += 8) plat::fillRect(x, 0, x + 5, kH, plat::rgb(x * 255 / kW, 200 - x / 3, 90));
}

TEST(TextLabels, OneCachedLabelLooksLikeFiveDraws) {
  // Fonts are registered only if no earlier test in the process has already filled the table.
  if (currentPresentation().fontTable().empty()) {
    ASSERT_TRUE(registerFonts(fontResourceRoot()));
  }
  struct Case {
    const char* text;
    int font;
    plat::Color colour;
    double sx, sy;
    int strength;  // 255: plain
    bool bilinear;
  } cases[] = {
      {"はじめる", 1, plat::rgb(255, 255, 255), 1.0, 1.0, 255, false},
      {"Ｄｅｆｅａｔｅｄ", 2, plat::rgb(255, 40, 40), 1.0, 1.0, 255, false},
      {"1.2.1.0", 0, plat::rgb(255, 255, 255), 0.9, 0.9, 180, false},
      {"Normal", 1, plat::rgb(250, 230, 60), 0.6, 0.6, 255, false},
      {"ランキング 123 m", 4, plat::rgb(90, 200, 255), 1.2, 1.1, 255, true},
      {"チャット: hello ★▽", 3, plat::rgb(255, 255, 255), 1.0, 1.0, 96, false},
      {"ポーズ", 2, plat::rgb(0, 0, 0), 1.0, 1.0, 30, false},
  };
  for (const Case& c : cases) {
    const int font = fontHandle(c.font);
    const plat::Color edge = outlineColour(c.colour);
    // Each case renders twice on an identical background, once per path, and returns the pixels
    // read back.
    auto draw = [&](bool fiveDraws) {
      busyBackground();
      plat::setFilter(c.bilinear ? plat::Filter::Bilinear : plat::Filter::Nearest);
      plat::setBlend(c.strength == 255 ? plat::Blend::None : plat::Blend::Alpha, c.strength);
      if (fiveDraws) {
        // The outline colour is drawn at the four diagonal one-pixel offsets, and the face colour
        // is drawn last on top.
        const int offsets[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        for (const auto& o : offsets) plat::drawTextScaled(20.0f + o[0], 30.0f + o[1], c.sx, c.sy, c.text, edge, font);
        plat::drawTextScaled(20.0f, 30.0f, c.sx, c.sy, c.text, c.colour, font);
      } else {
        plat::drawOutlinedText(20.0f, 30.0f, c.sx, c.sy, c.text, c.colour, edge, font);
      }
      // Blend and filter are reset before the read-back, so the next case and the next test start
      // from the defaults.
      plat::setBlend(plat::Blend::None, 255);
      plat::setFilter(plat::Filter::Nearest);
      return plat::readTargetPixels(0, 0, kW, kH);
    };
    std::vector<uint32_t> five = draw(true), label = draw(false);
    // A pixel counts toward beyond when it differs by more than 2 levels. A share of 0.005 of the
    // 48000 pixels allows 240 such pixels, and no pixel may differ by more than 8 levels.
    PictureDifference d = comparePictures(five, label, 2);
    std::printf("%-28s max %3d levels, %ld pixels beyond 2\n", c.text, d.maxLevels, d.beyond);
    EXPECT_LE(d.beyondShare(), 0.005) << c.text;
    EXPECT_LE(d.maxLevels, 8) << c.text;
  }
}

TEST(TextLabels, ALabelIsBakedOnceAndReused) {
  if (currentPresentation().fontTable().empty()) {
    ASSERT_TRUE(registerFonts(fontResourceRoot()));
  }
  busyBackground();
  const std::string text = "一度だけ作るラベル";
  drawText(100, 50, plat::rgb(255, 255, 255), fontHandle(1), 0, 1.0, 1.0, text);
  // The first draw may bake the label, so the size after it is the baseline. Same-colour redraws
  // must not add to it, while a new colour adds exactly one label.
  size_t labels = plat::labelCacheSize();
  for (int i = 0; i < 5; ++i) drawText(100, 50, plat::rgb(255, 255, 255), fontHandle(1), 0, 1.0, 1.0, text);
  EXPECT_EQ(plat::labelCacheSize(), labels);
  drawText(100, 50, plat::rgb(255, 0, 0), fontHandle(1), 0, 1.0, 1.0, text);  // another colour is another label
  EXPECT_EQ(plat::labelCacheSize(), labels + 1);
}

}  // namespace

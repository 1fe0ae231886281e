// Font registration, outlined and aligned text, the string cache, and glyph coverage of every
// text the game draws.
#include "client/base/assets/text.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "client/base/assets/presentation.hpp"
#include "game_texts.hpp"
#include "platform/text.hpp"
#include "test_support.hpp"

namespace {

struct InkBox {
  // The minimums start huge and the maximums at -1, so the first lit pixel sets the box, and a box
  // with no lit pixel reports empty.
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
  long sum = 0;
  bool empty() const { return maxX < 0; }
  double centreX() const { return (minX + maxX) / 2.0; }
  double centreY() const { return (minY + maxY) / 2.0; }
};

// Scans the 800 × 600 back buffer. A pixel counts as ink when any of R, G or B is non-zero, with
// alpha ignored, and sum adds R + G + B as a measure of how much ink there is.
InkBox inkOfBackBuffer() {
  InkBox box;
  std::vector<uint32_t> px = plat::readTargetPixels(0, 0, 800, 600);
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      uint32_t p = px[y * 800 + x];
      int v = ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255);
      if (v == 0) continue;
      box.sum += v;
      box.minX = std::min(box.minX, x);
      box.maxX = std::max(box.maxX, x);
      box.minY = std::min(box.minY, y);
      box.maxY = std::max(box.maxY, y);
    }
  }
  return box;
}

class TextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (currentPresentation().fontTable().empty()) {
      ASSERT_TRUE(registerFonts(fontResourceRoot()));
    }
  }
  // Each test starts from an opaque black back buffer, so the ink scan sees only what that test
  // drew.
  void SetUp() override {
    plat::setDrawTarget(plat::kBackBuffer);
    plat::setBlend(plat::Blend::None, 255);
    plat::clearTarget(plat::rgb(0, 0, 0));
  }
};

TEST_F(TextTest, SixFontsAndAMissingFileCreatesNone) {
  for (int key = 0; key < kFontCount; ++key) EXPECT_GT(fontHandle(key), 0) << key;
  EXPECT_EQ(currentPresentation().fontTable().size(), 6u);
  EXPECT_EQ(fontHandle(6), 0);  // an unknown key yields the invalid font
  // Drawing with the invalid handle returns -1 instead of drawing.
  EXPECT_EQ(drawText(10, 10, plat::rgb(255, 255, 255), fontHandle(6), -1, 1.0, 1.0, "x"), -1);

  // The table is copied and then emptied, so that registering from a folder with no fonts must
  // fail and leave it empty. It is restored afterwards so later tests still have their fonts.
  FontTable saved = currentPresentation().fontTable();
  currentPresentation().resetFontTable();
  TempDir empty;
  EXPECT_FALSE(registerFonts(empty.str()));
  EXPECT_TRUE(currentPresentation().fontTable().empty());
  currentPresentation().fontTable() = saved;
}

TEST_F(TextTest, DrawTextAlignsTheScaledWidthAndCentresVertically) {
  const std::string label = "Wide label";
  const int x = 400, y = 300;
  struct Case {
    int align;
  } cases[] = {{-1}, {0}, {1}};
  // Align -1 puts the ink's left edge at x, 1 puts its right edge at x, and 0 puts its centre at
  // x. The centre may be 3 px off and the edges 5 px, since side bearings shift the ink inside the
  // advance box.
  for (const Case& c : cases) {
    plat::clearTarget(plat::rgb(0, 0, 0));
    drawText(x, y, plat::rgb(255, 255, 255), fontHandle(1), c.align, 1.2, 1.2, label);
    InkBox ink = inkOfBackBuffer();
    ASSERT_FALSE(ink.empty());
    double width = plat::textWidth(label, fontHandle(1)) * 1.2;
    // Ink is narrower than the advance width, so only 85% is required. With a 100 px advance, the
    // scaled width is 120 and the ink must span more than 102 px.
    EXPECT_GT(ink.maxX - ink.minX, width * 0.85) << "the text is drawn at scale 1.2";
    double edge = c.align < 0 ? ink.minX : c.align > 0 ? ink.maxX : ink.centreX();
    EXPECT_NEAR(edge, x, c.align == 0 ? 3 : 5) << "align " << c.align;
  }
  // A glyph filling the em box sits centred on y.
  plat::clearTarget(plat::rgb(0, 0, 0));
  drawText(x, y, plat::rgb(255, 255, 255), fontHandle(2), 0, 1.2, 1.2, "田");
  EXPECT_NEAR(inkOfBackBuffer().centreY(), y, 5);
}

TEST_F(TextTest, OutlineIsTheColourDividedByThree) {
  // Each channel is divided by three with integer division: 100/3 = 33, 50/3 = 16 and 2/3 = 0.
  EXPECT_EQ(outlineColour(plat::rgb(255, 255, 255)), plat::rgb(85, 85, 85));
  EXPECT_EQ(outlineColour(plat::rgb(255, 0, 0)), plat::rgb(85, 0, 0));
  EXPECT_EQ(outlineColour(plat::rgb(100, 50, 2)), plat::rgb(33, 16, 0));

  drawOutlinedText(100, 100, plat::rgb(255, 0, 0), fontHandle(2), 1.0, 1.0, "■I");
  int edge = 0, face = 0;
  for (uint32_t p : plat::readTargetPixels(0, 0, 800, 600)) {
    // Only exact matches count, so blended pixels at glyph edges are left out. The solid square
    // gives a large face area ringed by a 0x55 red outline.
    edge += (p & 0xFFFFFF) == 0x550000;
    face += (p & 0xFFFFFF) == 0xFF0000;
  }
  EXPECT_GT(edge, 20);
  EXPECT_GT(face, 100);
}

TEST_F(TextTest, ThicknessNineIsBolder) {
  const std::string line = "Chat ゲームクリア 123";
  plat::drawTextScaled(10, 10, 1.0, 1.0, line, plat::rgb(255, 255, 255), fontHandle(3));
  long regular = inkOfBackBuffer().sum;
  plat::clearTarget(plat::rgb(0, 0, 0));
  plat::drawTextScaled(10, 10, 1.0, 1.0, line, plat::rgb(255, 255, 255), fontHandle(5));
  long bold = inkOfBackBuffer().sum;
  // The comparison uses integer arithmetic: with a regular sum of 200000, bold must exceed 230000.
  EXPECT_GT(bold, regular * 115 / 100);
}

TEST_F(TextTest, RedrawingALabelUsesTheCache) {
  drawText(400, 300, plat::rgb(255, 255, 0), fontHandle(1), 0, 1.0, 1.0, "cached label");
  size_t after = plat::textCacheSize();
  for (int i = 0; i < 10; ++i) drawText(400, 300, plat::rgb(0, 255, 0), fontHandle(1), 0, 1.0, 1.0, "cached label");
  // Unlike the label cache, this cache does not grow when the same text is redrawn in another
  // colour.
  EXPECT_EQ(plat::textCacheSize(), after);
  // Far outside the picture draws nothing and does not fail.
  EXPECT_EQ(drawTextInWorld(-1e12, -1e12, 0, 0, plat::rgb(255, 255, 255), fontHandle(0), 0, 1.0, 1.0, "far"), 0);
  // A less extreme off-screen x with a fractional part also draws nothing and returns 0.
  EXPECT_EQ(drawTextInWorld(-5000.7, 20.0, 0, 0, plat::rgb(255, 255, 255), fontHandle(0), 0, 1.0, 1.0, "far"), 0);
}

TEST_F(TextTest, VersionLabelSitsAtTheBottomRight) {
  drawVersionLabel();
  InkBox ink = inkOfBackBuffer();
  // The right ink edge is expected about 6 px from the 800 px width, with the vertical centre 30
  // px above the bottom of the 600 px picture.
  EXPECT_NEAR(ink.maxX, 794, 4);
  EXPECT_NEAR(ink.centreY(), 570, 6);
  EXPECT_GT(ink.minX, 700);
}

std::string codepoints(const std::vector<char32_t>& cps) {
  std::ostringstream out;
  // std::hex stays set on the stream, so every code point after the first is printed in hex too.
  for (char32_t c : cps) out << " U+" << std::hex << static_cast<uint32_t>(c);
  return out.str();
}

TEST_F(TextTest, EveryTextOfTheGameIsCoveredByTheFont) {
  for (const char* text : kGameTexts) {
    EXPECT_TRUE(plat::missingGlyphs(fontHandle(0), text).empty())
        << text << " lacks" << codepoints(plat::missingGlyphs(fontHandle(0), text));
  }
  // And every quoted text in the sources, so texts added later are held to the same rule.
  const std::regex literal(R"re("((?:[^"\\\n]|\\.)*)")re");
  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(std::string(DOLVEK_SOURCE_DIR) + "/src")) {
    std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".hpp") continue;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      // Only a line with a non-ASCII byte can hold text needing more than ASCII glyphs, so lines
      // that are all ASCII are skipped.
      if (std::all_of(line.begin(), line.end(), [](unsigned char c) { return c < 0x80; })) continue;
      // When "//" comes before the first quote, or the line has no quote at all, the line is
      // skipped, so non-ASCII comments are not checked as text.
      if (line.find("//") != std::string::npos && line.find("//") < line.find('"')) continue;
      for (std::sregex_iterator it(line.begin(), line.end(), literal), end; it != end; ++it) {
        // Group 1 is the literal's body with its escapes as written, not decoded.
        std::string text = (*it)[1];
        std::vector<char32_t> missing = plat::missingGlyphs(fontHandle(0), text);
        EXPECT_TRUE(missing.empty()) << entry.path() << ": " << text << " lacks" << codepoints(missing);
        checked += 1;
      }
    }
  }
  // Keeps the check from passing vacuously when the scan finds no literals, for example when the
  // source path is wrong.
  EXPECT_GT(checked, 10);
}

}  // namespace

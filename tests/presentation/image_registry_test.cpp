// The folder scan, the asset-name rule, the image tables and the sprite sets.
#include <gtest/gtest.h>

#include "client/base/assets/file_list.hpp"
#include "client/base/assets/images.hpp"
#include "client/base/assets/presentation.hpp"
#include "client/base/assets/sprite_sets.hpp"
#include "platform/draw.hpp"
#include "test_support.hpp"

namespace {

std::vector<std::string> relative(const FileList& list, const std::string& root) {
  std::vector<std::string> out;
  for (const std::string& p : list.paths()) out.push_back(p.substr(root.size()));
  return out;
}

TEST(FileList, ScanMatchesPatternAndWalksOnlyMatchingSubfolders) {
  TempDir dir;
  for (const char* f : {"x.png", "x.jpg", "a.b.png", "a.png", "more/inner.png", "more.png/inner.png"})
    touchFile(dir.path() / f);
  FileList list;
  EXPECT_EQ(list.scan(dir.str(), "*.png", true), 4);
  EXPECT_EQ(relative(list, dir.str()),
            (std::vector<std::string>{"/a.b.png", "/a.png", "/more.png/inner.png", "/x.png"}));

  // Appending a second pattern keeps the first scan's entries; clear starts over.
  EXPECT_EQ(list.scan(dir.str(), "*.jpg", false), 5);
  EXPECT_EQ(list.scan(dir.str(), "*.jpg", true), 1);
  EXPECT_EQ(list.next(), dir.str() + "/x.jpg");
  EXPECT_FALSE(list.exhausted());
  EXPECT_EQ(list.next(), "");
  EXPECT_TRUE(list.exhausted());

  // A path naming a file is the only entry; a missing path adds nothing.
  EXPECT_EQ(list.scan(dir.str() + "/x.jpg", "*.png", true), 1);
  EXPECT_EQ(list.scan(dir.str() + "/none", "*.png", true), 0);
  EXPECT_TRUE(list.exhausted());
}

TEST(FileList, FoldersTooLongForThePatternAreSkipped) {
  TempDir dir;
  const std::string pattern = "*.png";
  // The walk enters a folder only while folder length + pattern length ≤ 258.
  size_t fits = 258 - pattern.size() - dir.str().size() - 1;
  std::string inName = std::string(fits - 4, 'f') + ".png";
  std::string outName = std::string(fits - 3, 'g') + ".png";
  touchFile(dir.path() / inName / "in.png");
  touchFile(dir.path() / outName / "out.png");
  FileList list;
  list.scan(dir.str(), pattern, true);
  EXPECT_EQ(relative(list, dir.str()), (std::vector<std::string>{"/" + inName + "/in.png"}));
}

TEST(FileList, BaseNameCutsFolderAndEverythingFromTheFirstDot) {
  EXPECT_EQ(baseName("./res/chip/block01.png"), "block01");
  EXPECT_EQ(baseName("./res/gui/hito01.old.png"), "hito01");
  EXPECT_EQ(baseName("noext"), "noext");
  EXPECT_EQ(baseName("./res.d/gui/a.b.png"), "a");
}

class ImageRegistryTest : public ::testing::Test {
 protected:
  Presentation presentation;  // what the loaders fill, freed after each test
  TempDir dir;
};

TEST_F(ImageRegistryTest, LoadersFileImagesByNameAndTheLaterFileWins) {
  writePng(dir.path() / "gui/a.b.png", 3, 3, 0xFFFF0000);
  writePng(dir.path() / "gui/a.png", 5, 4, 0xFF00FF00);
  writePng(dir.path() / "gui/broken.png", 2, 2, 0xFF0000FF);
  std::filesystem::resize_file(dir.path() / "gui/broken.png", 20);
  touchFile(dir.path() / "gui/x.jpg");
  writePng(dir.path() / "bg/sky.png", 8, 2, 0xFF0000FF);
  writePng(dir.path() / "chip/rock01.png", 32, 160, 0xFF808080);
  writePng(dir.path() / "chip/small.png", 16, 16, 0xFF808080);
  loadImages(dir.str());

  int w = 0, h = 0;
  ASSERT_EQ(plat::imageSize(image("a"), &w, &h), 0);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 4);
  EXPECT_EQ(presentation.imageRegistry().images.count("broken"), 0u);
  EXPECT_EQ(presentation.imageRegistry().images.count("x"), 0u);
  ASSERT_EQ(plat::imageSize(background("sky"), &w, &h), 0);
  EXPECT_EQ(w, 8);

  ASSERT_TRUE(hasChipImage("rock01"));
  for (int n = 0; n < kChipTileCount; ++n) {
    ASSERT_EQ(plat::imageSize(chipTile("rock01", n), &w, &h), 0);
    EXPECT_EQ(w, 16);
  }
  // A chip file too small for 20 tiles is skipped.
  EXPECT_FALSE(hasChipImage("small"));
  EXPECT_EQ(plat::drawTarget(), plat::kBackBuffer);
}

TEST_F(ImageRegistryTest, MissingNamesYieldZeroAndDrawNothing) {
  plat::setDrawTarget(plat::kBackBuffer);
  plat::clearTarget(plat::rgb(0, 0, 0));
  EXPECT_EQ(image("nothing"), 0);
  EXPECT_EQ(background("nothing"), 0);
  EXPECT_EQ(chipTile("nothing", 3), 0);
  EXPECT_EQ(presentation.imageRegistry().images.count("nothing"), 1u);  // the lookup leaves an entry
  EXPECT_EQ(plat::drawImage(10, 10, image("nothing")), -1);
  EXPECT_EQ(plat::drawRotated(20, 20, 2.0, 0.5, background("nothing")), -1);
  for (uint32_t p : plat::readTargetPixels(0, 0, 64, 64)) ASSERT_EQ(p & 0xFFFFFF, 0u);
}

TEST_F(ImageRegistryTest, SpritesAreCutFromTheSheetsAndReplaceSameNamedFiles) {
  std::vector<uint32_t> sheet(128 * 96, 0xFF000000);
  for (int y = 64; y < 96; ++y)
    for (int x = 32; x < 64; ++x) sheet[y * 128 + x] = 0xFFFF00FF;  // the defeated frame
  writePng(dir.path() / "gui/hito01.png", 128, 96, sheet);
  writePng(dir.path() / "gui/hito01_jump.png", 7, 7, 0xFFFFFFFF);
  loadImages(dir.str());
  makeSpriteSets();

  int w = 0, h = 0;
  ASSERT_EQ(plat::imageSize(image("hito01_jump"), &w, &h), 0);
  EXPECT_EQ(w, 32);  // the derived sprite, not the 7 × 7 file
  plat::clearTarget(plat::rgb(0, 0, 0));
  plat::drawImage(0, 0, image("hito01_defeated"));
  EXPECT_EQ(plat::readTargetPixels(16, 16, 1, 1)[0] & 0xFFFFFF, 0xFF00FFu);

  // No gauge sheet: every gauge sprite exists, invalid, and draws nothing.
  for (const char* name : {"gauge01_out_l", "gauge01_out_r", "gauge01_out_mid", "gauge01_out_o", "gauge01_val_mid"}) {
    ASSERT_EQ(presentation.imageRegistry().images.count(name), 1u) << name;
    EXPECT_EQ(image(name), -1) << name;
    EXPECT_EQ(plat::drawImage(0, 0, image(name)), -1);
  }
  // The sheet, the empty entry the gauge01 lookup left, and fifteen sprites (one replaced a file).
  EXPECT_EQ(presentation.imageRegistry().images.size(), 1u + 1u + 15u);
}

}  // namespace

// The player's window and sound preferences: what the options file may hold, what a bad value
// becomes, and that a change reaches the mixer and the file at once.
#include "client/base/options/preferences.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "client/base/options/options_file.hpp"
#include "common/file_io.hpp"
#include "platform/sound.hpp"

namespace {

// Each test gets its own scratch folder, a Preferences and an empty COptionsFile; the fixture is
// rebuilt per test, so nothing carries between tests except the process-wide mixer levels.
class PreferencesTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps parallel test processes apart, and remove_all clears
    // whatever an interrupted earlier run left there.
    dir_ = std::filesystem::temp_directory_path() / ("dolvek_prefs_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // Mixer group levels belong to the process, so applying a default Preferences puts them back
    // before the next test reads them.
    Preferences{}.applySoundLevels();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  Preferences preferences_;
  COptionsFile options_;
};

TEST_F(PreferencesTest, GoodValuesAreReadAndBadOnesKeepTheirDefaults) {
  // Each case is an options text and the values readPreferences must give. A bad value keeps its
  // default rather than being clamped: music_volume=101 stays 100 and effect_volume=-1 also stays
  // 100. The window limits show at the edges: 639x480 and 640x479 are refused, 640x480 is taken.
  struct Case {
    const char* file;
    Preferences expected;
  } cases[] = {
      {"", {false, 800, 600, 100, 100}},
      {"fullscreen=1\nwindow=1280x960\nmusic_volume=0\neffect_volume=35\n", {true, 1280, 960, 0, 35}},
      {"fullscreen=2\nwindow=1280\nmusic_volume=101\neffect_volume=-1\n", {false, 800, 600, 100, 100}},
      {"fullscreen=on\nwindow=639x480\nmusic_volume=5O\neffect_volume=\n", {false, 800, 600, 100, 100}},
      {"window=640x479\n", {false, 800, 600, 100, 100}},
      {"window=640x480\nwindow=x\n", {false, 800, 600, 100, 100}},  // the last line wins, even a bad one
      {"window=640x480\n", {false, 640, 480, 100, 100}},
      {"window=1024x768x2\nmusic_volume=100\n", {false, 800, 600, 100, 100}},
  };
  for (const Case& c : cases) {
    // A fresh COptionsFile per case, so no key from an earlier case survives into the next.
    COptionsFile f;
    f.parse(c.file);
    Preferences p = readPreferences(f);
    EXPECT_EQ(p.fullScreen, c.expected.fullScreen) << c.file;
    EXPECT_EQ(p.windowWidth, c.expected.windowWidth) << c.file;
    EXPECT_EQ(p.windowHeight, c.expected.windowHeight) << c.file;
    EXPECT_EQ(p.musicVolume, c.expected.musicVolume) << c.file;
    EXPECT_EQ(p.effectVolume, c.expected.effectVolume) << c.file;
  }
}

TEST_F(PreferencesTest, WindowSizes) {
  // Only lower-case "WxH" of plain digits passes: no sign, no space, no capital X. A side of 16385
  // is already too large, and a number too long for an int fails instead of wrapping.
  EXPECT_EQ(parseWindowSize("1920x1080"), std::make_pair(1920, 1080));
  for (const char* bad : {"", "x", "800", "800x", "x600", "800X600", " 800x600", "800x600 ", "+800x600", "-800x600",
                          "99999999999x600", "16385x600", "800x16385"})
    EXPECT_FALSE(parseWindowSize(bad).has_value()) << bad;
}

TEST_F(PreferencesTest, VolumesFollowASquareLaw) {
  // The level is the square of the percentage as a fraction: 50 gives 0.5 squared, which is 0.25.
  // Above 100 it stays at 1.0.
  EXPECT_DOUBLE_EQ(volumeLevel(100), 1.0);
  EXPECT_DOUBLE_EQ(volumeLevel(50), 0.25);
  EXPECT_DOUBLE_EQ(volumeLevel(0), 0.0);
  EXPECT_DOUBLE_EQ(volumeLevel(150), 1.0);
}

TEST_F(PreferencesTest, AChangedVolumeReachesTheMixerAndTheFileKeepingOtherLines) {
  std::string path = (dir_ / "options.ini").string();
  ASSERT_TRUE(writeWholeFile(path, "language=en\nmusic_volume=80\n"));
  options_.load(path);
  preferences_ = readPreferences(options_);
  // music_volume=80 gives 0.8 squared, 0.64. The file has no effect_volume, so effects keep 100
  // and level 1.0.
  preferences_.applySoundLevels();
  EXPECT_DOUBLE_EQ(plat::groupLevel(plat::SoundGroup::Music), 0.64);
  EXPECT_DOUBLE_EQ(plat::groupLevel(plat::SoundGroup::Effects), 1.0);

  // Each setter changes the mixer and rewrites the file at once, with no separate save call.
  preferences_.setMusicVolume(options_, 50);
  preferences_.setEffectVolume(options_, -20);  // clamped to 0
  EXPECT_DOUBLE_EQ(plat::groupLevel(plat::SoundGroup::Music), 0.25);
  EXPECT_DOUBLE_EQ(plat::groupLevel(plat::SoundGroup::Effects), 0.0);
  // The unrelated language line keeps its place, music_volume is changed where it stands, and the
  // new effect_volume key is appended.
  EXPECT_EQ(readWholeFile(path), "language=en\nmusic_volume=50\neffect_volume=0\n");
}

TEST_F(PreferencesTest, ExhibitionModeStaysFullScreen) {
  std::string path = (dir_ / "options.ini").string();
  options_.load(path);
  // In exhibition mode the toggle still reports full screen, and since no setting changed the
  // options file is never created.
  EXPECT_TRUE(preferences_.toggleFullScreen(options_, true));
  EXPECT_FALSE(std::filesystem::exists(path));  // nothing to remember
}

}  // namespace

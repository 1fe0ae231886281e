// save/options.ini: values read with their ranges, unknown lines kept, atomic rewrites.
#include "client/base/options/options_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "common/file_io.hpp"

namespace {

// Gives a folder unique to the test name and process and removes leftovers first, so a rerun
// starts from an empty folder.
std::string scratchFolder(const char* name) {
  std::string dir = (std::filesystem::temp_directory_path() /
                     ("dolvek_options_" + std::string(name) + "_" + std::to_string(::getpid())))
                        .string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace

TEST(OptionsFile, ValuesWithinTheirRanges) {
  COptionsFile o;
  // The spaced line "  language = en " reads back as "en", so keys and values are trimmed.
  o.parse("music_volume=40\neffect_volume=250\nfullscreen=yes\nwindow=1024x768\n  language = en \nempty=\n");
  struct Case {
    const char* key;
    int lo, hi, fallback, expected;
  } cases[] = {
      {"music_volume", 0, 100, 100, 40},
      {"effect_volume", 0, 100, 100, 100},  // out of range
      {"fullscreen", 0, 1, 0, 0},           // not a number
      {"empty", 0, 1, 1, 1},
      {"absent", 0, 9, 7, 7},
  };
  // effect_volume=250 lies above 0..100 and yields 100. "yes" is not a number and "empty=" has no
  // value, so both fall back, as does a missing key.
  for (const Case& c : cases) EXPECT_EQ(o.getInt(c.key, c.lo, c.hi, c.fallback), c.expected) << c.key;
  EXPECT_EQ(o.get("language"), "en");
  EXPECT_EQ(o.get("window"), "1024x768");
  EXPECT_FALSE(o.get("nothing").has_value());
}

TEST(OptionsFile, RoundTripKeepsUnknownLinesAndWritesOnChange) {
  std::string dir = scratchFolder("round");
  std::string path = dir + "/options.ini";
  ASSERT_TRUE(writeWholeFile(path, "# mine\nfuture_key=abc\nmusic_volume=10\n"));

  COptionsFile o;
  o.load(path);
  EXPECT_EQ(o.getInt("music_volume", 0, 100, 100), 10);
  o.setInt("music_volume", 55);
  o.setBool("fullscreen", true);
  // Each set writes the file at once. music_volume is rewritten in place and fullscreen is
  // appended, while the comment and the unknown key survive in order.
  EXPECT_EQ(readWholeFile(path), "# mine\nfuture_key=abc\nmusic_volume=55\nfullscreen=1\n");

  COptionsFile again;
  again.load(path);
  EXPECT_EQ(again.getInt("music_volume", 0, 100, 100), 55);
  EXPECT_TRUE(again.getBool("fullscreen", false));
  std::filesystem::remove_all(dir);
}

TEST(OptionsFile, AFileThatCannotBeReadIsNeverOverwritten) {
  std::string dir = scratchFolder("unreadable");
  std::string path = dir + "/options.ini";
  // A folder cannot be read as the file, so load keeps the defaults and later sets live only in
  // memory.
  std::filesystem::create_directory(path);  // a folder where the file should be
  COptionsFile o;
  o.load(path);
  o.setInt("music_volume", 3);
  EXPECT_EQ(o.getInt("music_volume", 0, 100, 100), 3) << "the change holds for this run";
  // The set did not replace the folder with a file.
  EXPECT_TRUE(std::filesystem::is_directory(path));
  std::filesystem::remove_all(dir);
}

// The key configuration file: exact reading rules, migration, rejection of bad numbers, and the
// file written back.
#include "client/base/input/key_config.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <sstream>

#include "client/base/input/input.hpp"
#include "common/file_io.hpp"

namespace fs = std::filesystem;

namespace {

// saveKeyConfig writes exactly these bytes for the default state. There are 20 lines, with a blank
// line closing each section, and every Keyboard and JoyStick line ends with a comma after its
// eighth value. The tests compare against this text as one string and line by line, so a change to
// the writer's layout or its defaults must be made here too.
const char* const kDefaultFile =
    "[Version]\n"
    "saved=1210\n"
    "\n"
    "[Global]\n"
    "superend=1\n"
    "info=61\n"
    "chat=28\n"
    "voteok=59\n"
    "voteng=60\n"
    "\n"
    "[Keyboard]\n"
    "0=200,208,203,205,45,44,42,16,\n"
    "1=72,76,75,77,156,78,74,82,\n"
    "\n"
    "[JoyStick]\n"
    "0=3,0,1,2,6,7,4,12,\n"
    "1=3,0,1,2,6,7,4,12,\n"
    "2=3,0,1,2,6,7,4,12,\n"
    "3=3,0,1,2,6,7,4,12,\n"
    "\n";

class KeyConfigTest : public testing::Test {
 protected:
  // With zero pads, sources 0 and 1 are the two keyboard layouts. The folder name includes the
  // process id, so two runs of this binary at once never share a keyconf.ini.
  void SetUp() override {
    input.assignDevices(0, false);
    dir = fs::temp_directory_path() / ("keyconf_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    path = (dir / "keyconf.ini").string();
  }
  // remove_all clears everything a test leaves in the folder, including the directory that
  // AFileThatCannotBeReadKeepsItsBytes creates in place of the file.
  void TearDown() override { fs::remove_all(dir); }

  // The text is written with no normalisation, so tests control stray blanks, CR LF line ends and
  // random bytes exactly.
  void load(const std::string& text) {
    ASSERT_TRUE(writeWholeFile(path, text));
    loadKeyConfig(keyConfig, input, path);
  }

  InputState input = defaultInputState();
  // Carries what loadKeyConfig learned about the file into later saveKeyConfig calls on it. The
  // unreadable-file test relies on this: after a failed read, a save to the same path returns
  // false.
  KeyConfigFile keyConfig;
  fs::path dir;
  std::string path;
};

// getline drops each '\n' and gives no empty element for a final newline, so kDefaultFile yields
// 20 entries. A '\r' would stay at the end of each line.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

}  // namespace

// The first save runs before any load and must still produce kDefaultFile. A load followed by a
// second save must reproduce it byte for byte and leave no file named path plus ".tmp".
TEST_F(KeyConfigTest, DefaultsRoundTripLineByLine) {
  ASSERT_TRUE(saveKeyConfig(keyConfig, input, path));
  auto written = readWholeFile(path);
  ASSERT_TRUE(written);
  EXPECT_EQ(lines(*written).size(), 20u);
  EXPECT_EQ(lines(*written), lines(kDefaultFile));
  EXPECT_EQ(*written, kDefaultFile);

  loadKeyConfig(keyConfig, input, path);
  ASSERT_TRUE(saveKeyConfig(keyConfig, input, path));
  EXPECT_EQ(*readWholeFile(path), kDefaultFile);
  EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(KeyConfigTest, LoadedValuesReachTheSourcesAndTheFile) {
  load(
      "[Global]\nsuperend=16\ninfo=62\n"
      "[Keyboard]\n1=17,31,30,32,57,28,54,15,\n"
      "[JoyStick]\n2=3,0,1,2,5,4,7,-1,\n");
  EXPECT_EQ(input.hotKeys.superend, 16);
  EXPECT_EQ(input.hotKeys.info, 62);
  EXPECT_EQ(input.hotKeys.chat, 28);
  EXPECT_EQ(input.sources[1].keys, (std::array<int, 8>{17, 31, 30, 32, 57, 28, 54, 15}))
      << "layout 1 is copied into the second keyboard source";
  EXPECT_EQ(input.sources[2].buttons, (std::array<int, 8>{3, 0, 1, 2, 5, 4, 7, -1}));
  ASSERT_TRUE(saveKeyConfig(keyConfig, input, path));
  auto out = lines(*readWholeFile(path));
  EXPECT_EQ(out[4], "superend=16");
  EXPECT_EQ(out[12], "1=17,31,30,32,57,28,54,15,");
  EXPECT_EQ(out[17], "2=3,0,1,2,5,4,7,-1,");
}

// On a ten-item line with no [Version] section, the tenth item becomes item 7. For
// "…,42,99,77,25," item 7 is 25, not 99. With [Version] saved=1210 the first eight items are taken
// as they stand. The same key under [Global] does not count as a version.
TEST_F(KeyConfigTest, TenItemLinesMigrateOnlyWithoutVersion) {
  const std::string tenItems = "0=200,208,203,205,45,44,42,99,77,25,\n";
  load("[Keyboard]\n" + tenItems + "[JoyStick]\n1=3,0,1,2,6,7,4,8,9,13,\n");
  EXPECT_EQ(input.layouts[0][7], 25) << "without [Version] item 9 is the pause key";
  EXPECT_EQ(input.sources[1].buttons[7], 13);

  input = defaultInputState();
  load("[Version]\nsaved=1210\n[Keyboard]\n" + tenItems);
  EXPECT_EQ(input.layouts[0][7], 99);

  input = defaultInputState();
  load("[Global]\nsaved=1210\n[Keyboard]\n" + tenItems);
  EXPECT_EQ(input.layouts[0][7], 25) << "saved under [Global] is not the version";
}

// " [Global]" is not a header, but the next line is. " superend" and "info " match no key, so 1
// and 61 stay. Values are read leniently: " 30" gives 30, "44abc" gives 44, and "abc" gives 0.
TEST_F(KeyConfigTest, ExactComparisonWithoutTrimming) {
  load(
      " [Global]\n"
      "[Global]\n"
      " superend=5\n"
      "info =6\n"
      "=7\n"
      "chat= 30\n"
      "voteok=44abc\n"
      "voteng=abc\n"
      "[Keyboard] \n"
      "0=1,2,3,4,5,6,7,8,\n");
  EXPECT_EQ(input.hotKeys.superend, 1);
  EXPECT_EQ(input.hotKeys.info, 61);
  EXPECT_EQ(input.hotKeys.chat, 30) << "numbers skip leading blanks";
  EXPECT_EQ(input.hotKeys.voteok, 44) << "trailing text is ignored";
  EXPECT_EQ(input.hotKeys.voteng, 0) << "text that is no number reads 0";
  EXPECT_EQ(input.layouts[0], kDefaultLayout0) << "a header with a trailing blank selects nothing";
}

TEST_F(KeyConfigTest, OutOfRangeNumbersAndShortLinesKeepTheRest) {
  load(
      "saved=0\n"
      "[Global]\ninfo=256\nchat=-1\nvoteok=255\n"
      "[Keyboard]\n"
      "2=1,1,1,1,1,1,1,1,\n"
      "-1=1,1,1,1,1,1,1,1,\n"
      "0=300,-5,57,\n"
      "[JoyStick]\n"
      "4=5,5,5,5,5,5,5,5,\n"
      "3=32,-2,-1,31,\n"
      "1=\n");
  EXPECT_EQ(input.hotKeys.info, 61);
  EXPECT_EQ(input.hotKeys.chat, 28);
  EXPECT_EQ(input.hotKeys.voteok, 255);
  EXPECT_EQ(input.layouts[0], (std::array<int, 8>{200, 208, 57, 205, 45, 44, 42, 16}));
  EXPECT_EQ(input.layouts[1], kDefaultLayout1);
  EXPECT_EQ(input.sources[3].buttons, (std::array<int, 8>{3, 0, -1, 31, 6, 7, 4, 12}));
  for (int i : {0, 1, 2}) EXPECT_EQ(input.sources[i].buttons, kDefaultPadButtons) << i;
}

// The seed is fixed, so the 20 rounds of 4096 random bytes are the same on every run. Every round
// must leave the defaults in place.
TEST_F(KeyConfigTest, GarbageAndMissingFilesKeepDefaults) {
  std::mt19937 gen(1234);
  for (int round = 0; round < 20; ++round) {
    input = defaultInputState();
    input.assignDevices(0, false);
    std::string bytes(4096, '\0');
    for (auto& b : bytes) b = static_cast<char>(gen());
    load(bytes);
    EXPECT_EQ(input.layouts[0], kDefaultLayout0);
    EXPECT_EQ(input.layouts[1], kDefaultLayout1);
    EXPECT_EQ(input.hotKeys.superend, 1);
    EXPECT_EQ(input.sources[0].buttons, kDefaultPadButtons);
  }
  input = defaultInputState();
  input.layouts[0][4] = 57;  // a change not yet in any layout's source
  // Even with no file, loadKeyConfig copies the layouts into their sources. That is why the
  // earlier change to layouts[0][4] shows up in sources[0].
  loadKeyConfig(keyConfig, input, (dir / "missing.ini").string());
  EXPECT_EQ(input.sources[0].keys[4], 57) << "layouts are applied even without a file";
}

TEST_F(KeyConfigTest, WindowsLineEndsAreLineEnds) {
  // A '\r' before '\n' is dropped. Without that, "[Keyboard]\r" would select no section, as
  // "[Keyboard] " does above.
  load("[Keyboard]\r\n0=1,2,3,4,5,6,7,8,\r\n[Global]\r\ninfo=62\r\n");
  EXPECT_EQ(input.layouts[0], (std::array<int, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(input.hotKeys.info, 62);
}

TEST_F(KeyConfigTest, SaveReportsAFolderThatCannotBeWritten) {
  // The missing parent folder is not created, and the save reports false.
  EXPECT_FALSE(saveKeyConfig(keyConfig, input, (dir / "no_such_folder" / "keyconf.ini").string()));
}

// A layout or source key that is no number used to read as 0 and overwrite the first layout or
// the first source; such a line names nothing and is skipped.
TEST_F(KeyConfigTest, NonNumericLayoutAndSourceKeysAreSkipped) {
  struct Case {
    const char* key;
    bool used;
  };
  // A line key counts only if it reads as a number. " 0", "+0" and "0x" all read as 0, matching
  // the lenient value reading. "-", "+", " x", "abc" and the raw high bytes name nothing, so they
  // touch neither layout 0 nor layout 1.
  const Case cases[] = {{"abc", false}, {" x", false}, {"-", false}, {"+", false}, {"\x82\xa0", false},
                        {"0", true},    {" 0", true},  {"+0", true}, {"0x", true}};
  for (const Case& c : cases) {
    input = defaultInputState();
    input.assignDevices(0, false);
    load(std::string("[Keyboard]\n") + c.key + "=1,2,3,4,5,6,7,8,\n[JoyStick]\n" + c.key + "=9,9,9,9,9,9,9,9,\n");
    EXPECT_EQ(input.layouts[0] != kDefaultLayout0, c.used) << c.key;
    EXPECT_EQ(input.sources[0].buttons != kDefaultPadButtons, c.used) << c.key;
    EXPECT_EQ(input.layouts[1], kDefaultLayout1) << c.key;
  }
}

TEST_F(KeyConfigTest, AFileThatCannotBeReadKeepsItsBytes) {
  // With a directory at the path, the load cannot read it and prints "keyconf.ini: cannot be read"
  // on stderr. A later save to that same path returns false and leaves the directory untouched,
  // even though a layout changed meanwhile. A save to another path still works. Once the directory
  // is gone, a fresh load finds a missing file, and saving to the path succeeds again.
  fs::create_directory(path);  // a folder where the file should be
  testing::internal::CaptureStderr();
  loadKeyConfig(keyConfig, input, path);
  input.layouts[0][0] = 17;  // rebound during the run
  EXPECT_FALSE(saveKeyConfig(keyConfig, input, path));
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_EQ(input.layouts[1], kDefaultLayout1);
  EXPECT_NE(said.find("keyconf.ini: cannot be read"), std::string::npos) << said;

  // Another file, or the same one once it reads again, is written as usual.
  const std::string other = (dir / "other.ini").string();
  EXPECT_TRUE(saveKeyConfig(keyConfig, input, other));
  fs::remove(path);
  loadKeyConfig(keyConfig, input, path);
  EXPECT_TRUE(saveKeyConfig(keyConfig, input, path));
}

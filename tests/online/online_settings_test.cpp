// online.ini as a hand-edited or damaged file: stored texts cut to their fields in one pass,
// oversized files read as absent, and a file that cannot be read left exactly as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "client/online/online_menu.hpp"
#include "client/online/server_link.hpp"
#include "common/file_io.hpp"
#include "common/sjis.hpp"
#include "online_parts.hpp"

namespace fs = std::filesystem;

namespace {

class OnlineSettingsFile : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("dolvek_online_settings_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    folder = dir.string();
    path = folder + "/online.ini";
  }
  void TearDown() override { fs::remove_all(dir); }

  // A fresh online side reads the file.
  void loadFile(const std::string& utf8) {
    ASSERT_TRUE(writeWholeFile(path, utf8ToSjis(utf8)));
    load();
  }
  void load() {
    parts = std::make_unique<OnlineParts>();
    online().loadSettings(folder);
  }
  OnlineClient& online() { return parts->online; }

  std::unique_ptr<OnlineParts> parts = std::make_unique<OnlineParts>();

  fs::path dir;
  std::string folder, path;
};

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

}  // namespace

// The name takes 64 characters and the address 50, whatever their width on disk.
TEST_F(OnlineSettingsFile, StoredTextsAreCutToWholeCharactersThatFit) {
  struct Case {
    std::string name, address;
    std::string wantName, wantAddress;
  };
  const Case cases[] = {
      {"Alice", "example.org", "Alice", "example.org"},
      {std::string(62, 'x') + "坑", "a", std::string(62, 'x') + "坑", "a"},
      {std::string(64, 'x') + "坑", "a", std::string(64, 'x'), "a"},
      {repeat("坑", 70), std::string(60, 'a'), repeat("坑", 64), std::string(50, 'a')},
      {repeat("\xF0\x9F\x98\x80", 70), "b", std::string(64, '?'), "b"},  // no Shift-JIS form: "?" on disk
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    loadFile("[LastSession]\nname=" + c.name + "\nconnect=" + c.address + "\n");
    EXPECT_EQ(online().menu.name, c.wantName) << c.name;
    EXPECT_EQ(online().menu.address, c.wantAddress) << c.address;
  }
}

// A name line of hundreds of thousands of characters used to be cut one character at a time,
// converting the whole rest at every step: minutes of start-up for 80 k characters.
TEST_F(OnlineSettingsFile, AHugeNameIsCutInOnePass) {
  loadFile("[LastSession]\nname=" + repeat("あ", 300000) + "\nconnect=10.0.0.7\n");
  EXPECT_EQ(online().menu.name, repeat("あ", 64));
  EXPECT_EQ(online().menu.address, "10.0.0.7");
}

TEST_F(OnlineSettingsFile, AFileLargerThanTheLimitReadsAsAbsent) {
  std::string text = "[LastSession]\nname=Bob\n" + std::string(kSettingsFileLimit, '#') + "\n";
  ASSERT_TRUE(writeWholeFile(path, text));
  testing::internal::CaptureStderr();
  online().loadSettings(folder);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(online().menu.name, "");
  EXPECT_EQ(online().menu.address, kLoopbackHost);
  EXPECT_NE(said.find("online.ini: is too large"), std::string::npos) << said;
  ASSERT_TRUE(online().saveSettings(folder)) << "an oversized file is not ours and is replaced";
  EXPECT_EQ(*readWholeFile(path), utf8ToSjis(onlineSettingsText("", kLoopbackHost)));
}

TEST_F(OnlineSettingsFile, AFileThatCannotBeReadIsNotWrittenOver) {
  fs::create_symlink(path, path);  // a link to itself exists and can never be opened
  testing::internal::CaptureStderr();
  online().loadSettings(folder);
  online().menu.name = "Typed this run";
  EXPECT_FALSE(online().saveSettings(folder));
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(fs::is_symlink(path));
  EXPECT_EQ(fs::read_symlink(path), fs::path(path));
  EXPECT_NE(said.find("online.ini: cannot be read"), std::string::npos) << said;

  fs::remove(path);
  online().loadSettings(folder);
  EXPECT_TRUE(online().saveSettings(folder)) << "a file that reads again is saved again";
}

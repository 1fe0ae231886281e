// Every file the two programs read, met in every bad shape a disk or a hand edit can leave it
// in: each loads as defaults (or keeps what was valid in it), never crashes, and a file that
// cannot be read is left exactly as it was by the save that follows.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "client/app/client_app.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/key_config.hpp"
#include "client/base/input/menu_mouse.hpp"
#include "client/base/options/options_file.hpp"
#include "client/base/records/rankings.hpp"
#include "client/online/online_client.hpp"
#include "common/file_io.hpp"
#include "common/sjis.hpp"
#include "server/server_config.hpp"

namespace fs = std::filesystem;

namespace {

// The online menu's name and address as a fresh start has them.
void clearOnlineName(ClientApp& client) {
  OnlineMenuScreen& menu = client.online().menu;
  menu.name.clear();
  menu.address = kLoopbackHost;
}

// One file a program reads at start and writes back: how to load it from a save folder into a
// fresh state, what that state holds, and how the program writes it.
struct SavedFile {
  std::string name;
  std::string valid;  // a good file whose values differ from the defaults
  std::function<void(const std::string& folder)> load;
  std::function<std::string()> state;
  std::function<bool(const std::string& folder)> save;
  // A file with nothing of ours in it (too large, or not one line we can read) may be someone's
  // records: it is left as it is, like an unreadable one. Settings files are written anew.
  bool keepsForeignFiles = false;
};

std::string join(const std::array<int, kActionCount>& values) {
  std::string s;
  for (int v : values) s += std::to_string(v) + ",";
  return s;
}

COptionsFile optionsUnderTest;
ServerConfig configUnderTest;

// The client's own files are loaded into the given client and saved from it.
std::vector<SavedFile> savedFiles(ClientApp& client) {
  return {
      {"keyconf.ini", "[Version]\nsaved=1210\n[Global]\ninfo=62\n[Keyboard]\n1=17,31,30,32,57,28,54,15,\n",
       [&client](const std::string& folder) {
         client.input() = defaultInputState();
         client.menuMouse() = MenuMouseState{};
         client.input().assignDevices(0, false);
         loadKeyConfig(client.keyConfig(), client.input(), folder + "/keyconf.ini");
       },
       [&client] {
         const InputState& in = client.input();
         std::string s = join(in.layouts[0]) + join(in.layouts[1]) + std::to_string(in.hotKeys.info);
         for (const auto& src : in.sources) s += join(src.buttons);
         return s;
       },
       [&client](const std::string& folder) {
         return saveKeyConfig(client.keyConfig(), client.input(), folder + "/keyconf.ini");
       }},
      {"ranking_121_1.dat", "1<>523<>4<>3<>7210<>\n2<>100<>\n",
       [&client](const std::string& folder) {
         client.rankings() = RankingState{};
         client.rankings().folder = folder;
         client.rankings().loadRankings();
       },
       [&client] {
         std::string s;
         for (const auto& t : client.rankings().tables)
           for (const auto& e : t.entries) s += std::to_string(t.difficulty) + ":" + formatRankingLine(e) + "\n";
         return s;
       },
       [&client](const std::string&) {
         for (const auto& t : client.rankings().tables)
           if (!client.rankings().saveRanking(t)) return false;
         return true;
       },
       true},
      {"online.ini", utf8ToSjis("[LastSession]\nname=坑夫\nconnect=example.org\n\n[ServerList]\n\n"),
       [&client](const std::string& folder) {
         clearOnlineName(client);
         client.online().loadSettings(folder);
       },
       [&client] { return client.online().menu.name + "|" + client.online().menu.address; },
       [&client](const std::string& folder) { return client.online().saveSettings(folder); }},
      {"options.ini", "# mine\nmusic_volume=10\nfullscreen=1\n",
       [](const std::string& folder) {
         optionsUnderTest = COptionsFile{};
         optionsUnderTest.load(folder + "/options.ini");
       },
       [] {
         return std::to_string(optionsUnderTest.getInt("music_volume", 0, 100, 100)) + "," +
                std::to_string(optionsUnderTest.getInt("fullscreen", 0, 1, 0));
       },
       [](const std::string&) { return optionsUnderTest.save(); }},
      {"server_config.ini", "[Version]\nsaved=1210\n\n[Configs]\nport=5000\ndifficult=4\nmaxplayer=3\n\n",
       [](const std::string& folder) {
         configUnderTest = ServerConfig{};
         configUnderTest.path = folder + "/server_config.ini";
         readServerConfig(configUnderTest);
       },
       [] {
         const ServerConfig& c = configUnderTest;
         return std::to_string(c.port) + "," + std::to_string(c.difficulty) + "," + std::to_string(c.maxplayer);
       },
       [](const std::string&) { return writeServerConfig(configUnderTest); }},
  };
}

enum class Expect { Defaults, Valid, Anything };

struct Hostile {
  const char* what;
  Expect expect;
  bool unreadable;  // the save that follows must leave the file as it was
  bool foreign;     // nothing of ours can be read from it
  std::function<void(const fs::path& file, const std::string& valid)> make;
};

std::string randomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

void put(const fs::path& file, const std::string& bytes) { ASSERT_TRUE(writeWholeFile(file.string(), bytes)); }

std::vector<Hostile> hostileFiles() {
  std::vector<Hostile> h = {
      {"empty", Expect::Defaults, false, false, [](const fs::path& f, const std::string&) { put(f, ""); }},
      {"truncated", Expect::Anything, false, false,
       [](const fs::path& f, const std::string& v) { put(f, v.substr(0, v.size() * 2 / 3)); }},
      {"random bytes", Expect::Defaults, false, true,
       [](const fs::path& f, const std::string&) { put(f, randomBytes(64 * 1024, 7)); }},
      {"valid, then random bytes", Expect::Valid, false, false,
       [](const fs::path& f, const std::string& v) { put(f, v + "\n" + randomBytes(4096, 9)); }},
      {"huge random file", Expect::Defaults, false, true,
       [](const fs::path& f, const std::string&) { put(f, randomBytes(2 * kSettingsFileLimit, 11)); }},
      {"valid, then one huge line", Expect::Valid, false, false,
       [](const fs::path& f, const std::string& v) { put(f, v + std::string(900 * 1024, 'Z') + "\n"); }},
      {"valid and huge beyond the limit", Expect::Defaults, false, true,
       [](const fs::path& f, const std::string& v) { put(f, v + std::string(kSettingsFileLimit, 'Z')); }},
      {"read-only", Expect::Valid, false, false,
       [](const fs::path& f, const std::string& v) {
         put(f, v);
         fs::permissions(f, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       }},
      {"a folder in its place", Expect::Defaults, true, false,
       [](const fs::path& f, const std::string&) { fs::create_directory(f); }},
      {"a link to itself", Expect::Defaults, true, false,
       [](const fs::path& f, const std::string&) { fs::create_symlink(f.filename(), f); }},
  };
  // Root reads a file whatever its permissions say; the folder and the link stand in for it.
  if (::geteuid() != 0) {
    h.push_back({"no permission to read", Expect::Defaults, true, false, [](const fs::path& f, const std::string& v) {
                   put(f, v);
                   fs::permissions(f, fs::perms::none);
                 }});
  }
  return h;
}

// What is at a path, byte for byte, without following a link.
std::string snapshot(const fs::path& file) {
  struct stat st;
  if (::lstat(file.c_str(), &st) != 0) return "(absent)";
  if (S_ISLNK(st.st_mode)) return "link to " + fs::read_symlink(file).string();
  if (S_ISDIR(st.st_mode)) return "folder";
  fs::permissions(file, fs::perms::owner_read, fs::perm_options::add);
  std::string bytes = readWholeFile(file.string()).value_or("(unreadable)");
  ::chmod(file.c_str(), st.st_mode & 07777);
  return "file " + std::to_string(st.st_mode & 0777) + " " + bytes;
}

class HostileFiles : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("dolvek_hostile_" + std::to_string(::getpid()));
    fs::remove_all(dir);
  }
  void TearDown() override {
    if (fs::exists(dir)) {
      for (auto& e : fs::recursive_directory_iterator(dir))
        if (!e.is_symlink()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
      fs::remove_all(dir);
    }
  }
  // What the files are loaded into goes with the test's own client.
  FreshClientApp fresh_;
  fs::path dir;
};

}  // namespace

TEST_F(HostileFiles, EveryFileLoadsSafelyAndAnUnreadableOneKeepsItsBytes) {
  for (const SavedFile& file : savedFiles(*fresh_)) {
    // The two reference states: no file at all, and the valid file.
    fs::remove_all(dir);
    fs::create_directories(dir);
    file.load(dir.string());
    const std::string defaults = file.state();
    put(dir / file.name, file.valid);
    file.load(dir.string());
    const std::string valid = file.state();
    ASSERT_NE(defaults, valid) << file.name << ": the valid file must change something";

    for (const Hostile& h : hostileFiles()) {
      SCOPED_TRACE(file.name + ": " + h.what);
      fs::remove_all(dir);
      fs::create_directories(dir);
      const fs::path path = dir / file.name;
      h.make(path, file.valid);
      const std::string before = snapshot(path);

      testing::internal::CaptureStderr();
      file.load(dir.string());
      const std::string loaded = file.state();
      const bool saved = file.save(dir.string());
      const std::string said = testing::internal::GetCapturedStderr();

      if (h.expect == Expect::Defaults) {
        EXPECT_EQ(loaded, defaults);
      }
      if (h.expect == Expect::Valid) {
        EXPECT_EQ(loaded, valid);
      }
      if (h.unreadable || (h.foreign && file.keepsForeignFiles)) {
        EXPECT_FALSE(saved);
        EXPECT_EQ(snapshot(path), before) << "written over";
        EXPECT_FALSE(fs::exists(path.string() + ".tmp"));
        const std::string notice = file.name + ": ";
        size_t at = said.find(notice);
        EXPECT_NE(at, std::string::npos) << said;
        EXPECT_EQ(said.find(notice, at + 1), std::string::npos) << "said once: " << said;
      } else {
        // What was saved is the program's own file again and holds what was loaded.
        EXPECT_TRUE(saved);
        file.load(dir.string());
        EXPECT_EQ(file.state(), loaded) << "lost in the save";
        EXPECT_LE(fs::file_size(path), kSettingsFileLimit);
      }
    }
  }
}

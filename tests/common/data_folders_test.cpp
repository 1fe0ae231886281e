// Where each program reads res/ from and where it keeps its files, for every way of starting it.
#include "common/data_folders.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

ProgramPlace place(std::set<std::string> dirs, std::string xdg = "", std::string home = "/home/ann",
                   std::string state = "") {
  ProgramPlace p;
  p.exePath = "/opt/game/bin/Dolvek";
  p.xdgDataHome = std::move(xdg);
  p.home = std::move(home);
  p.stateDirectory = std::move(state);
  p.isDirectory = [dirs](const std::string& d) { return dirs.count(d) > 0; };
  return p;
}

const std::string kInstalled = "/opt/game/share/dolvek/res";

TEST(DataFolders, ClientLooksHereThenBesideTheProgram) {
  struct Case {
    ProgramPlace where;
    std::string res, work;
  } cases[] = {
      // A checkout or ./run: everything stays where it was started.
      {place({"./res", kInstalled}), "./res", ""},
      // From the desktop menu: installed resources, the XDG data folder.
      {place({kInstalled}), kInstalled, "/home/ann/.local/share/dolvek"},
      {place({kInstalled}, "/data"), kInstalled, "/data/dolvek"},
      {place({kInstalled}, "relative/path"), kInstalled, "/home/ann/.local/share/dolvek"},  // ignored
      // A build folder's program started elsewhere finds the res/ beside it.
      {place({"/opt/game/bin/res"}), "/opt/game/bin/res", "/home/ann/.local/share/dolvek"},
      // Nothing anywhere: the game still runs (without pictures), in the data folder.
      {place({}), "./res", "/home/ann/.local/share/dolvek"},
      {place({kInstalled}, "", ""), kInstalled, ""},
  };
  for (const Case& c : cases) {
    DataFolders f = clientDataFolders(c.where);
    EXPECT_EQ(f.resRoot, c.res) << c.where.xdgDataHome;
    EXPECT_EQ(f.workFolder, c.work) << c.where.xdgDataHome;
  }
}

TEST(DataFolders, AGameFolderThatCannotKeepSavesSendsThemToTheDataFolder) {
  ProgramPlace p = place({"./res"}, "/data");
  p.workingFolder = "/opt/dolvek";
  p.canKeepFilesIn = [](const std::string&) { return false; };
  DataFolders f = clientDataFolders(p);
  EXPECT_EQ(f.resRoot, "/opt/dolvek/res");
  EXPECT_EQ(f.workFolder, "/data/dolvek");

  p.canKeepFilesIn = [](const std::string& folder) { return folder == "."; };
  f = clientDataFolders(p);
  EXPECT_EQ(f.resRoot, "./res");
  EXPECT_EQ(f.workFolder, "");
  // Nowhere else to go: it stays, and saving may fail as it would have.
  p.canKeepFilesIn = [](const std::string&) { return false; };
  p.xdgDataHome = p.home = "";
  EXPECT_EQ(clientDataFolders(p).workFolder, "");
}

TEST(DataFolders, ServerWorksInItsFolderOrItsStateFolder) {
  EXPECT_EQ(serverDataFolders(place({kInstalled})).workFolder, "");
  EXPECT_EQ(serverDataFolders(place({kInstalled}, "", "", "/var/lib/dolvek-server")).workFolder,
            "/var/lib/dolvek-server");
  EXPECT_EQ(serverDataFolders(place({kInstalled}, "", "", "/var/lib/a:/var/lib/b")).workFolder, "/var/lib/a");
  EXPECT_EQ(serverDataFolders(place({"./res"}, "", "", "/var/lib/dolvek-server")).workFolder, "");
}

TEST(DataFolders, InstalledResourcesAreRelativeToTheProgram) {
  EXPECT_EQ(installedResFolder("/usr/games/Dolvek"), "/usr/share/dolvek/res");
  EXPECT_EQ(installedResFolder("/tmp/stage/usr/local/bin/Dolvek_Server"), "/tmp/stage/usr/local/share/dolvek/res");
}

}  // namespace

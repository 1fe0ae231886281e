#include "common/data_folders.hpp"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

const char* const kHereRes = "./res";

// The resources when ./res is absent: the install first, then a res/ beside the program (a
// build folder started from elsewhere).
std::string resBesideProgram(const ProgramPlace& place) {
  if (place.exePath.empty()) return kHereRes;
  std::string installed = installedResFolder(place.exePath);
  if (place.isDirectory(installed)) return installed;
  std::string beside = (fs::path(place.exePath).parent_path() / "res").generic_string();
  if (place.isDirectory(beside)) return beside;
  return kHereRes;
}

}  // namespace

std::string installedResFolder(const std::string& exePath) {
  return (fs::path(exePath).parent_path().parent_path() / "share" / "dolvek" / "res")
      .lexically_normal()
      .generic_string();
}

std::string playerDataFolder(const ProgramPlace& place) {
  // A relative XDG_DATA_HOME is invalid and is ignored, as the base directory rules ask.
  if (!place.xdgDataHome.empty() && (place.xdgDataHome.front() == '/' || fs::path(place.xdgDataHome).is_absolute()))
    return place.xdgDataHome + "/dolvek";
  if (!place.home.empty()) return place.home + "/.local/share/dolvek";
  return "";
}

DataFolders clientDataFolders(const ProgramPlace& place) {
  DataFolders f;
  if (place.isDirectory(kHereRes)) {
    if (!place.canKeepFilesIn || place.canKeepFilesIn(".")) return f;
    // A game folder the player cannot write in: its res/, and the files in the data folder.
    std::string data = playerDataFolder(place);
    if (data.empty() || place.workingFolder.empty()) return f;
    f.resRoot = place.workingFolder + "/res";
    f.workFolder = data;
    return f;
  }
  f.resRoot = resBesideProgram(place);
  f.workFolder = playerDataFolder(place);
  return f;
}

DataFolders serverDataFolders(const ProgramPlace& place) {
  DataFolders f;
  if (place.isDirectory(kHereRes)) return f;
  f.resRoot = resBesideProgram(place);
  // systemd may list several folders separated by colons; the first is the service's own.
  std::string state = place.stateDirectory.substr(0, place.stateDirectory.find(':'));
  if (!state.empty()) f.workFolder = state;
  return f;
}

// Where a program finds its resources and where it keeps its files: ./res beside the working
// folder as in a checkout, or the installed share/dolvek/res next to the program, in which case
// the client works in the player's XDG data folder and the server in its state folder.
#pragma once
#include <functional>
#include <string>

struct ProgramPlace {
  std::string exePath;         // the running program, absolute (from /proc/self/exe)
  std::string xdgDataHome;     // $XDG_DATA_HOME, may be empty
  std::string home;            // $HOME, may be empty
  std::string stateDirectory;  // $STATE_DIRECTORY (set by systemd), may be empty
  std::string workingFolder;   // where it was started, absolute; may be empty
  std::function<bool(const std::string&)> isDirectory;
  // Whether the game may keep its save/ in a folder; unset: in any folder that holds res/.
  std::function<bool(const std::string&)> canKeepFilesIn;
};

struct DataFolders {
  std::string resRoot = "./res";  // where res/ is read from
  std::string workFolder;         // the folder to work in (save/, log/); empty: stay where started
};

// The installed resources relative to the program: <bin>/../share/dolvek/res.
std::string installedResFolder(const std::string& exePath);
// The client's data folder: ${XDG_DATA_HOME:-$HOME/.local/share}/dolvek (empty without either).
std::string playerDataFolder(const ProgramPlace& place);

DataFolders clientDataFolders(const ProgramPlace& place);
DataFolders serverDataFolders(const ProgramPlace& place);

// The running process's own place (program path, environment, the real file system).
ProgramPlace currentPlace();
// Creates the work folder when missing and enters it; false (with a diagnostic line on
// stderr) when it cannot, and the program then stays where it was started.
bool enterWorkFolder(const DataFolders& folders);

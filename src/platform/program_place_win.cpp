// The running process's place on Windows: the program from GetModuleFileNameW, and the player's
// roaming application data folder (%APPDATA%) standing in for the XDG data folder.
#include <cstdio>
#include <filesystem>

#include "common/data_folders.hpp"
#include "platform/win_utf8.hpp"

namespace fs = std::filesystem;
using plat::win::narrow;
using plat::win::widen;

namespace {

std::string envOr(const wchar_t* name) {
  DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return "";
  std::wstring value(n, L'\0');
  n = GetEnvironmentVariableW(name, value.data(), n);
  value.resize(n);
  return narrow(value);
}

std::string forwardSlashes(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// True when folder/save exists or can be made and a file can be created in it: an unzipped game
// under Program Files has neither for a player without administrator rights.
bool savesCanBeKeptIn(const std::string& folder) {
  std::wstring save = widen(folder + "/save");
  if (!CreateDirectoryW(save.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  HANDLE probe = CreateFileW((save + L"\\.write-check").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return false;
  CloseHandle(probe);
  return true;
}

}  // namespace

ProgramPlace currentPlace() {
  ProgramPlace p;
  std::wstring exe(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
    if (n == 0) {
      exe.clear();
      break;
    }
    if (n < exe.size()) {
      exe.resize(n);
      break;
    }
    exe.resize(exe.size() * 2);
  }
  p.exePath = forwardSlashes(narrow(exe));
  p.xdgDataHome = forwardSlashes(envOr(L"APPDATA"));
  std::error_code ec;
  p.workingFolder = forwardSlashes(narrow(fs::current_path(ec).wstring()));
  p.canKeepFilesIn = savesCanBeKeptIn;
  p.isDirectory = [](const std::string& path) {
    DWORD attributes = GetFileAttributesW(widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  };
  return p;
}

bool enterWorkFolder(const DataFolders& folders) {
  if (folders.workFolder.empty()) return true;
  std::wstring wide = widen(folders.workFolder);
  std::error_code ec;
  fs::create_directories(fs::path(wide), ec);
  if (!SetCurrentDirectoryW(wide.c_str())) {
    std::fprintf(stderr, "cannot work in %s; staying in the folder the program was started from\n",
                 folders.workFolder.c_str());
    return false;
  }
  return true;
}

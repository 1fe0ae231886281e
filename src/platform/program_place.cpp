// The running process's place on Linux: the program from /proc, the XDG and systemd variables,
// and entering the work folder with chdir.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common/data_folders.hpp"

namespace fs = std::filesystem;

namespace {

std::string envOr(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

ProgramPlace currentPlace() {
  ProgramPlace p;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) p.exePath = exe.string();
  p.xdgDataHome = envOr("XDG_DATA_HOME");
  p.home = envOr("HOME");
  p.stateDirectory = envOr("STATE_DIRECTORY");
  p.isDirectory = [](const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  };
  return p;
}

bool enterWorkFolder(const DataFolders& folders) {
  if (folders.workFolder.empty()) return true;
  std::error_code ec;
  fs::create_directories(folders.workFolder, ec);
  if (::chdir(folders.workFolder.c_str()) != 0) {
    std::fprintf(stderr, "cannot work in %s; staying in the folder the program was started from\n",
                 folders.workFolder.c_str());
    return false;
  }
  return true;
}

/*
 * Lists a folder's entries through readdir, keeping names that match an fnmatch pattern and
 * marking folders through stat, then sorts them by name.
 */
#include "platform/files.hpp"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>

namespace plat {

bool wildcardMatch(const std::string& pattern, const std::string& name) {
  // With flags 0, "*" also matches "/" and a leading dot, and a backslash escapes.
  return fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
}

std::vector<DirEntry> listDirectory(const std::string& folder, const std::string& pattern) {
  std::vector<DirEntry> out;
  DIR* d = opendir(folder.c_str());
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!wildcardMatch(pattern, name)) continue;
    DirEntry entry{name, false};
    struct stat st;
    // stat follows links, so a link to a folder counts as a folder; when stat fails, the entry
    // stays a plain one.
    if (stat((folder + "/" + name).c_str(), &st) == 0) entry.isDirectory = S_ISDIR(st.st_mode);
    out.push_back(entry);
  }
  closedir(d);
  // The file system's order is arbitrary on Linux; sort so loading is the same on every run.
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return out;
}

PathKind pathKind(const std::string& path) {
  struct stat st;
  // Any stat error counts as missing, including permission denied.
  if (stat(path.c_str(), &st) != 0) return PathKind::Missing;
  return S_ISDIR(st.st_mode) ? PathKind::Folder : PathKind::File;
}

}  // namespace plat

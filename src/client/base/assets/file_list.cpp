// Folder scans for the asset loaders.
#include "client/base/assets/file_list.hpp"

#include "platform/files.hpp"

namespace {
// Longest folder path the walk enters, counted with the pattern: deeper folders are left out
// rather than risking an overlong search path.
constexpr size_t kMaxSearchPath = 258;
}  // namespace

int FileList::scan(const std::string& path, const std::string& pattern, bool clear) {
  if (clear) {
    paths_.clear();
    readPos_ = 0;
  }
  plat::PathKind kind = plat::pathKind(path);
  if (kind == plat::PathKind::Folder)
    walk(path, pattern);
  else if (kind == plat::PathKind::File)
    paths_.push_back(path);
  remaining_ = static_cast<int>(paths_.size() - readPos_);
  exhausted_ = paths_.empty();
  return static_cast<int>(paths_.size());
}

void FileList::walk(const std::string& folder, const std::string& pattern) {
  if (folder.size() + pattern.size() > kMaxSearchPath) return;
  for (const plat::DirEntry& e : plat::listDirectory(folder, pattern)) {
    std::string full = folder + "/" + e.name;
    if (e.isDirectory)
      walk(full, pattern);
    else
      paths_.push_back(full);
  }
}

std::string FileList::next() {
  if (readPos_ >= paths_.size()) {
    exhausted_ = true;
    remaining_ = 0;
    return std::string();
  }
  remaining_ = static_cast<int>(paths_.size() - readPos_ - 1);
  return paths_[readPos_++];
}

std::string baseName(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Finding asset files: a folder scan with a wildcard pattern that also walks matching
// subfolders, and the asset-name rule shared by the image and sound registries.
#pragma once
#include <string>
#include <vector>

class FileList {
 public:
  // Adds the entries of path that match pattern (path itself when it names a file); with
  // clear the list is emptied first. Returns the number of entries now in the list.
  int scan(const std::string& path, const std::string& pattern, bool clear);
  // The next unread path, or "" once every entry has been read.
  std::string next();

  const std::vector<std::string>& paths() const { return paths_; }
  int remaining() const { return remaining_; }
  bool exhausted() const { return exhausted_; }

 private:
  void walk(const std::string& folder, const std::string& pattern);

  std::vector<std::string> paths_;
  size_t readPos_ = 0;
  int remaining_ = 0;
  bool exhausted_ = true;
};

// The asset name of a path: the text after the last "/", cut before its first ".".
std::string baseName(const std::string& path);

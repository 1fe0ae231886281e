// Folder listing with wildcard patterns and folder creation.
#pragma once
#include <string>
#include <vector>

namespace plat {

struct DirEntry {
  std::string name;  // file name without folder
  bool isDirectory = false;
};

// The entries of folder whose names match pattern ("*" any run, "?" one character), in the
// order the file system gives; "." and ".." are left out. Empty when the folder cannot be read.
std::vector<DirEntry> listDirectory(const std::string& folder, const std::string& pattern);

bool wildcardMatch(const std::string& pattern, const std::string& name);

// What a path names: nothing that can be reached, a folder, or something else (a file).
enum class PathKind { Missing, Folder, File };
PathKind pathKind(const std::string& path);

}  // namespace plat

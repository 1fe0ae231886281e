// What reading a file gives, the same on every system: an opened file read to its end, and the
// notice for a file that could not be read.
#include <cstdio>

#include "common/file_io.hpp"

std::optional<std::string> readWholeStream(std::FILE* f) {
  if (!f) return std::nullopt;
  std::string data;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) return std::nullopt;
  return data;
}

std::string fileReadNotice(const std::string& path, const FileRead& read, std::string_view consequence) {
  std::string what = read.outcome == ReadOutcome::TooLarge ? "is too large to be ours (" : "cannot be read (";
  return path + ": " + what + read.reason + "); " + std::string(consequence);
}

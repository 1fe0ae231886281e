// Reading an opened file to its end, the same on every system.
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

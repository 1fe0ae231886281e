/*
 * Reads whole files through stdio and writes them through a temporary file that is flushed and
 * renamed over the target with POSIX calls, so path holds either the old bytes or the new ones.
 */
#include "common/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

std::optional<std::string> readWholeFile(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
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

bool writeWholeFile(const std::string& path, std::string_view data) {
  std::string tmp = path + ".tmp";
  // The temporary sits beside the target so the rename stays within one file system; O_TRUNC
  // discards whatever an earlier failed attempt left there.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const char* p = data.data();
  size_t left = data.size();
  bool ok = true;
  while (left > 0) {
    // write may store fewer bytes than asked; the loop resumes after them, and an interruption by
    // a signal is retried.
    ssize_t w = ::write(fd, p, left);
    if (w < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += w;
    left -= static_cast<size_t>(w);
  }
  // The data is forced to disk before the rename, so the new name never points at content that is
  // not yet stored.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  // On any failure the temporary is removed and the original file is left as it was.
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

bool ensureDirectory(const std::string& path) {
  // mkdir fails on an existing path, so stat decides: an existing folder counts as success, an
  // existing plain file does not.
  if (::mkdir(path.c_str(), 0755) == 0) return true;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

/*
 * Reads and writes whole files through POSIX descriptors. readFileBounded opens the path without
 * blocking and accepts only a regular file no larger than maxBytes. It then reads in 64 KiB pieces
 * and sorts each failure into Missing, Unreadable or TooLarge, with a reason text. writeWholeFile
 * writes a sibling ".tmp" file, syncs it and renames it over the target. ensureDirectory creates
 * one folder level or accepts one already there.
 */
#include "common/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

std::optional<std::string> readWholeFile(const std::string& path) {
  // Binary mode keeps the bytes as they are; a failed fopen passes a null stream on.
  return readWholeStream(std::fopen(path.c_str(), "rb"));
}

FileRead readFileBounded(const std::string& path, size_t maxBytes) {
  FileRead result;
  // Every failure goes through fail, which drops any bytes read so far, so a caller never sees
  // part of a file.
  auto fail = [&](ReadOutcome outcome, std::string reason) {
    result.outcome = outcome;
    result.reason = std::move(reason);
    result.bytes.clear();
    return result;
  };
  // Non-blocking, so a pipe in the file's place cannot hang the start; regular files ignore it.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return fail(ReadOutcome::Missing, "missing");
    return fail(ReadOutcome::Unreadable, std::strerror(errno));
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    int e = errno;
    ::close(fd);
    return fail(ReadOutcome::Unreadable, std::strerror(e));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(ReadOutcome::Unreadable, S_ISDIR(st.st_mode) ? "a folder is in its place" : "not a plain file");
  }
  auto tooLarge = [&] { return fail(ReadOutcome::TooLarge, "larger than " + std::to_string(maxBytes) + " bytes"); };
  // Checked before any read: with maxBytes 1000, a file of 1001 bytes is refused at once.
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    ::close(fd);
    return tooLarge();
  }
  // The size can change under us (or lie, for special files): read to the end, but one byte past
  // the bound is enough to know.
  result.bytes.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      return fail(ReadOutcome::Unreadable, std::strerror(e));
    }
    if (n == 0) break;
    result.bytes.append(buf, static_cast<size_t>(n));
    if (result.bytes.size() > maxBytes) {
      ::close(fd);
      return tooLarge();
    }
  }
  ::close(fd);
  result.outcome = ReadOutcome::Read;
  return result;
}

bool writeWholeFile(const std::string& path, std::string_view data) {
  std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const char* p = data.data();
  size_t left = data.size();
  bool ok = true;
  while (left > 0) {
    ssize_t w = ::write(fd, p, left);
    if (w < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += w;
    left -= static_cast<size_t>(w);
  }
  // The data must reach the disk before the rename makes it the file's contents.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

bool ensureDirectory(const std::string& path) {
  // A folder already there counts as success, but a file in its place or a missing parent gives
  // false.
  if (::mkdir(path.c_str(), 0755) == 0) return true;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

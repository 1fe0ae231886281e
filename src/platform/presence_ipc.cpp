#include "platform/presence_ipc.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace plat {

namespace {

// Whether a socket path is this user's own: the socket, and the link to it if the path is one.
// The folders searched last (/tmp) are writable by everyone, and a socket another user left
// there would otherwise receive our presence and answer it as it likes.
bool ownedSocket(const std::string& path) {
  struct stat link;
  struct stat target;
  if (::lstat(path.c_str(), &link) != 0 || ::stat(path.c_str(), &target) != 0) return false;
  const uid_t me = ::geteuid();
  return S_ISSOCK(target.st_mode) && target.st_uid == me && link.st_uid == me;
}

int connectUnix(const std::string& path) {
  sockaddr_un addr{};
  if (path.size() >= sizeof addr.sun_path) return -1;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // A Unix stream connect either completes at once or fails at once (absent, refused, or a
  // backlog that is full): it never leaves the frame waiting.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int processId() { return static_cast<int>(::getpid()); }

std::vector<std::string> presenceSocketPaths(const std::function<const char*(const char*)>& getEnv) {
  std::string base = "/tmp";
  for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR", "TMP", "TEMP"}) {
    const char* value = getEnv(name);
    if (value && *value) {
      base = value;
      break;
    }
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::vector<std::string> paths;
  for (const char* sub : {"", "/app/com.discordapp.Discord", "/snap.discord"}) {
    for (int n = 0; n < 10; ++n) paths.push_back(base + sub + "/discord-ipc-" + std::to_string(n));
  }
  return paths;
}

bool PresenceLink::open(const std::vector<std::string>& paths, std::string_view handshakeJson) {
  close();
  for (const std::string& path : paths) {
    if (!ownedSocket(path)) continue;
    fd_ = connectUnix(path);
    if (fd_ >= 0) break;
  }
  if (fd_ < 0) return false;
  out_ = presenceFrame(kOpHandshake, handshakeJson);
  flush();
  return isOpen();
}

bool PresenceLink::flush() {
  while (fd_ >= 0 && !out_.empty()) {
    ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      out_.erase(0, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return true;  // the rest goes out on a later poll
    } else {
      drop();
      return false;
    }
  }
  return fd_ >= 0;
}

std::string PresenceLink::poll() {
  if (fd_ < 0) return {};
  flush();
  // A peer that never stops sending must not hold the frame: each poll reads a bounded amount
  // and handles a bounded number of frames; the rest waits in the socket for the next poll.
  char buf[4096];
  size_t readNow = 0;
  while (fd_ >= 0 && readNow < kMaxReadPerPoll && in_.size() < kMaxHeldBytes) {
    ssize_t n = ::recv(fd_, buf, std::min(sizeof buf, kMaxHeldBytes - in_.size()), MSG_DONTWAIT);
    if (n > 0) {
      in_.append(buf, static_cast<size_t>(n));
      readNow += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    drop();  // end of stream or a socket error
    return "the presence service closed the connection";
  }
  return handleFrames();
}

void PresenceLink::close() {
  if (fd_ < 0) return;
  out_.clear();
  std::string frame = presenceFrame(kOpClose, "{}");
  (void)::send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  drop();
}

void PresenceLink::drop() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ready_ = false;
  out_.clear();
  in_.clear();
}

}  // namespace plat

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

// Frames longer than this are not something the service sends us; the link is dropped.
constexpr uint32_t kMaxFrameBytes = 64 * 1024;
// Read bytes are kept until they make whole frames; never more than two of the longest.
constexpr size_t kMaxHeldBytes = 2 * (8 + size_t{kMaxFrameBytes});

void putU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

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

uint32_t getU32(const std::string& in, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return v;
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

// The string value of "evt" in a reply, whatever white space surrounds the colon.
std::string eventName(const std::string& json) {
  size_t at = json.find("\"evt\"");
  if (at == std::string::npos) return {};
  at += 5;
  while (at < json.size() && (json[at] == ' ' || json[at] == '\t' || json[at] == '\n' || json[at] == '\r')) ++at;
  if (at >= json.size() || json[at] != ':') return {};
  ++at;
  while (at < json.size() && (json[at] == ' ' || json[at] == '\t' || json[at] == '\n' || json[at] == '\r')) ++at;
  if (at >= json.size() || json[at] != '"') return {};
  size_t end = json.find('"', at + 1);
  return end == std::string::npos ? std::string() : json.substr(at + 1, end - at - 1);
}

}  // namespace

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

std::string presenceFrame(uint32_t op, std::string_view json) {
  std::string frame;
  putU32(frame, op);
  putU32(frame, static_cast<uint32_t>(json.size()));
  frame.append(json);
  return frame;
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

bool PresenceLink::send(uint32_t op, std::string_view json) {
  if (fd_ < 0 || !flush() || !out_.empty()) return false;
  out_ = presenceFrame(op, json);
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
  std::string error;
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
    if (error.empty()) error = "the presence service closed the connection";
    drop();  // end of stream or a socket error
    return error;
  }
  size_t at = 0;  // frames are read where they lie; the buffer is shifted once at the end
  for (int frames = 0; fd_ >= 0 && frames < kMaxFramesPerPoll && in_.size() - at >= 8; ++frames) {
    uint32_t op = getU32(in_, at);
    uint32_t length = getU32(in_, at + 4);
    if (length > kMaxFrameBytes) {
      drop();
      return "the presence service sent a frame of " + std::to_string(length) + " bytes";
    }
    if (in_.size() - at < 8 + static_cast<size_t>(length)) break;
    std::string_view json(in_.data() + at + 8, length);
    at += 8 + static_cast<size_t>(length);
    if (op == kOpPing) {
      // A pong waits behind a pending frame rather than being dropped, but a peer that sends
      // pings and reads nothing would make the queue grow without end: past the bound the link
      // is closed, to be opened again at a later update.
      if (out_.size() + 8 + json.size() > kMaxQueuedBytes) {
        drop();
        return "the presence service does not read what is sent to it";
      }
      out_ += presenceFrame(kOpPong, json);
      flush();
    } else if (op == kOpClose) {
      error = json.empty() ? "the presence service closed the connection" : std::string(json);
      drop();
    } else if (op == kOpFrame) {
      std::string evt = eventName(std::string(json));
      if (evt == "READY") ready_ = true;
      if (evt == "ERROR") error = json;
    }
  }
  if (fd_ >= 0) in_.erase(0, at);
  return error;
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

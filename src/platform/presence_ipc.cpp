#include "platform/presence_ipc.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat {

namespace {

// Frames longer than this are not something the service sends us; the link is dropped.
constexpr uint32_t kMaxFrameBytes = 64 * 1024;

void putU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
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
  char buf[4096];
  while (fd_ >= 0) {
    ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      in_.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (error.empty()) error = "the presence service closed the connection";
    drop();  // end of stream or a socket error
    return error;
  }
  while (fd_ >= 0 && in_.size() >= 8) {
    uint32_t op = getU32(in_, 0);
    uint32_t length = getU32(in_, 4);
    if (length > kMaxFrameBytes) {
      drop();
      return "the presence service sent a frame of " + std::to_string(length) + " bytes";
    }
    if (in_.size() < 8 + static_cast<size_t>(length)) break;
    std::string json = in_.substr(8, length);
    in_.erase(0, 8 + static_cast<size_t>(length));
    if (op == kOpPing) {
      std::string pong = presenceFrame(kOpPong, json);
      // A pong is small; it waits behind a pending frame rather than being dropped.
      out_ += pong;
      flush();
    } else if (op == kOpClose) {
      error = json.empty() ? "the presence service closed the connection" : json;
      drop();
    } else if (op == kOpFrame) {
      std::string evt = eventName(json);
      if (evt == "READY") ready_ = true;
      if (evt == "ERROR") error = json;
    }
  }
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

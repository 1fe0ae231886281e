// The rich-presence link on Windows: the chat client's named pipes \\.\pipe\discord-ipc-0…9 in
// byte mode, switched to non-blocking (PIPE_NOWAIT) so a write takes what fits and a read is
// only made for what PeekNamedPipe says has arrived. Framing as on Linux.
#include <windows.h>

#include "platform/presence_ipc.hpp"
#include "platform/win_utf8.hpp"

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

// Pipe handles are kept in the link's int: Windows handles carry 32 significant bits.
HANDLE pipeOf(int fd) { return LongToHandle(fd); }

int connectPipe(const std::string& path) {
  HANDLE h = CreateFileW(win::widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return -1;
  DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
  SetNamedPipeHandleState(h, &mode, nullptr, nullptr);
  return HandleToLong(h);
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

// Windows has one place for the pipes, whatever the environment says.
std::vector<std::string> presenceSocketPaths(const std::function<const char*(const char*)>&) {
  std::vector<std::string> paths;
  for (int n = 0; n < 10; ++n) paths.push_back("\\\\.\\pipe\\discord-ipc-" + std::to_string(n));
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
    fd_ = connectPipe(path);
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
    DWORD wrote = 0;
    DWORD chunk = out_.size() > 65536 ? 65536 : static_cast<DWORD>(out_.size());
    if (!WriteFile(pipeOf(fd_), out_.data(), chunk, &wrote, nullptr)) {
      drop();
      return false;
    }
    if (wrote == 0) return true;  // the pipe is full: the rest goes out on a later poll
    out_.erase(0, wrote);
  }
  return fd_ >= 0;
}

std::string PresenceLink::poll() {
  if (fd_ < 0) return {};
  flush();
  std::string error;
  char buf[4096];
  while (fd_ >= 0) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(pipeOf(fd_), nullptr, 0, nullptr, &waiting, nullptr)) {
      if (error.empty()) error = "the presence service closed the connection";
      drop();
      return error;
    }
    if (waiting == 0) break;
    DWORD got = 0;
    if (!ReadFile(pipeOf(fd_), buf, waiting < sizeof buf ? waiting : sizeof buf, &got, nullptr) || got == 0) {
      if (error.empty()) error = "the presence service closed the connection";
      drop();
      return error;
    }
    in_.append(buf, got);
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
      // A pong is small; it waits behind a pending frame rather than being dropped.
      out_ += presenceFrame(kOpPong, json);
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
  DWORD wrote = 0;
  WriteFile(pipeOf(fd_), frame.data(), static_cast<DWORD>(frame.size()), &wrote, nullptr);
  drop();
}

void PresenceLink::drop() {
  if (fd_ >= 0) CloseHandle(pipeOf(fd_));
  fd_ = -1;
  ready_ = false;
  out_.clear();
  in_.clear();
}

}  // namespace plat

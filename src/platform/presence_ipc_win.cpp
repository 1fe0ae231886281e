// The rich-presence link on Windows: the chat client's named pipes \\.\pipe\discord-ipc-0…9 in
// byte mode, switched to non-blocking (PIPE_NOWAIT) so a write takes what fits and a read is
// only made for what PeekNamedPipe says has arrived. Framing and its bounds as on Linux
// (presence_frames.cpp).
#include <windows.h>

#include <algorithm>

#include "platform/presence_ipc.hpp"
#include "platform/win_utf8.hpp"

namespace plat {

namespace {

// Pipe handles are kept in the link's int: Windows handles carry 32 significant bits.
HANDLE pipeOf(int fd) { return LongToHandle(fd); }

int connectPipe(const std::string& path) {
  HANDLE h = CreateFileW(win::widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return -1;
  DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
  SetNamedPipeHandleState(h, &mode, nullptr, nullptr);
  return HandleToLong(h);
}

}  // namespace

int processId() { return static_cast<int>(GetCurrentProcessId()); }

// Windows has one place for the pipes, whatever the environment says.
std::vector<std::string> presenceSocketPaths(const std::function<const char*(const char*)>&) {
  std::vector<std::string> paths;
  for (int n = 0; n < 10; ++n) paths.push_back("\\\\.\\pipe\\discord-ipc-" + std::to_string(n));
  return paths;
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
  // A peer that never stops sending must not hold the frame: each poll reads a bounded amount
  // and handles a bounded number of frames; the rest waits in the pipe for the next poll.
  char buf[4096];
  size_t readNow = 0;
  while (fd_ >= 0 && readNow < kMaxReadPerPoll && in_.size() < kMaxHeldBytes) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(pipeOf(fd_), nullptr, 0, nullptr, &waiting, nullptr)) {
      drop();
      return "the presence service closed the connection";
    }
    if (waiting == 0) break;
    const DWORD room = static_cast<DWORD>(std::min(sizeof buf, kMaxHeldBytes - in_.size()));
    DWORD got = 0;
    if (!ReadFile(pipeOf(fd_), buf, std::min(waiting, room), &got, nullptr) || got == 0) {
      drop();
      return "the presence service closed the connection";
    }
    in_.append(buf, got);
    readNow += got;
  }
  return handleFrames();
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

// Non-blocking console input, line output and stop signals on POSIX.
#include "platform/console.hpp"

#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace plat {
namespace {

// pending holds bytes read but not yet returned as a line. ended becomes true once read returns 0
// or an error.
std::string pending;
bool ended = false;
volatile std::sig_atomic_t stopFlag = 0;

// The handler only sets the sig_atomic_t flag, which the main loop reads through stopRequested.
void onStopSignal(int) { stopFlag = 1; }

// Moves one complete line out of the pending bytes.
bool takeLine(std::string& line) {
  size_t nl = pending.find('\n');
  if (nl == std::string::npos) return false;
  line = pending.substr(0, nl);
  pending.erase(0, nl + 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace

// Never blocks: poll waits 0 ms and the loop stops as soon as no input is ready. POLLHUP is
// included so a closed input is read, returns 0 and sets ended. A final line without a newline is
// returned once after the end, with any '\r' removed as for other lines.
bool consoleReadLine(std::string& line) {
  if (takeLine(line)) return true;
  while (!ended) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP))) break;
    char buf[512];
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
      ended = true;
      break;
    }
    pending.append(buf, static_cast<size_t>(n));
    if (takeLine(line)) return true;
  }
  // The swap hands over the unterminated remainder, and pending is left empty.
  if (ended && !pending.empty()) {
    line.swap(pending);
    pending.clear();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }
  return false;
}

void* consoleWakeHandle() { return nullptr; }

bool displayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

bool videoDriverChosen() {
  const char* v = std::getenv("SDL_VIDEODRIVER");
  return v && *v;
}

std::string displayName() {
  std::string out;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    if (!v || !*v) continue;
    if (!out.empty()) out += ", ";
    out += std::string(name) + "=" + v;
  }
  return out;
}

// True only after the end was seen and every buffered line has been handed out.
bool consoleInputEnded() { return ended && pending.empty(); }

// sa_flags stays zero, so SA_RESTART is not set for SIGINT and SIGTERM.
void installStopSignals() {
  struct sigaction sa {};
  sa.sa_handler = onStopSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

bool stopRequested() { return stopFlag != 0; }
void clearStopRequest() { stopFlag = 0; }

}  // namespace plat

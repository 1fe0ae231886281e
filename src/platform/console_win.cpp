// Console input, line output and stop requests on Windows. Standard input may be a console, a
// pipe or a file, none of which can be polled alike, so one reader thread blocks on it and hands
// its bytes over; Ctrl+C, Ctrl+Break, closing the console window, logging off and shutting
// down all become the stop request.
#include <windows.h>
// After windows.h, which it needs.
#include <timeapi.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/console.hpp"

namespace plat {
namespace {

std::string pending;  // bytes handed over by the reader, not yet a line; main thread only
bool ended = false;   // main thread's view: the reader saw the end and everything was taken

struct Inbox {
  std::mutex lock;
  std::string bytes;
  bool ended = false;
  bool started = false;
};

// Set by the reader whenever it hands bytes over or sees the end, so a wait can wake for them.
HANDLE wakeEvent() {
  static HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  return event;
}

Inbox& inbox() {
  static Inbox* box = new Inbox;  // left to the process's end: the reader may still block
  return *box;
}

void readerLoop() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  char buf[512];
  for (;;) {
    DWORD got = 0;
    bool ok = in != nullptr && in != INVALID_HANDLE_VALUE && ReadFile(in, buf, sizeof buf, &got, nullptr);
    std::lock_guard<std::mutex> hold(inbox().lock);
    if (!ok || got == 0) {
      inbox().ended = true;
      SetEvent(wakeEvent());
      return;
    }
    inbox().bytes.append(buf, got);
    SetEvent(wakeEvent());
  }
}

void takeFromReader() {
  Inbox& box = inbox();
  std::lock_guard<std::mutex> hold(box.lock);
  if (!box.started) {
    box.started = true;
    std::thread(readerLoop).detach();
    return;
  }
  pending += box.bytes;
  box.bytes.clear();
  if (box.ended) ended = true;
}

bool takeLine(std::string& line) {
  size_t nl = pending.find('\n');
  if (nl == std::string::npos) return false;
  line = pending.substr(0, nl);
  pending.erase(0, nl + 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

std::atomic<bool> stopFlag{false};

BOOL WINAPI onConsoleEvent(DWORD event) {
  stopFlag = true;
  // For a closed window, a log-off or a shut-down the process ends once this returns: give the
  // main loop the time Windows allows to save and say goodbye; it exits the process itself.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) Sleep(4500);
  return TRUE;
}

// Before main: a 1 ms timer so a frame's sleep ends on time instead of up to 15.6 ms late, UTF-8
// on the console, and a program without a console of its own (the game) writes to the one it
// was started from, for --help, --version and --stats.
struct ProcessStart {
  ProcessStart() {
    timeBeginPeriod(1);
    SetConsoleOutputCP(CP_UTF8);
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if ((out == nullptr || out == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
      std::freopen("CONOUT$", "w", stdout);
      std::freopen("CONOUT$", "w", stderr);
    }
  }
  ~ProcessStart() { timeEndPeriod(1); }
} processStart;

std::string envOr(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

bool consoleReadLine(std::string& line) {
  if (takeLine(line)) return true;
  if (!ended) takeFromReader();
  if (takeLine(line)) return true;
  if (ended && !pending.empty()) {
    line.swap(pending);
    pending.clear();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }
  return false;
}

bool consoleInputEnded() { return ended && pending.empty(); }

void* consoleWakeHandle() {
  takeFromReader();  // the reader starts on first use
  return wakeEvent();
}

// A Windows session always has a desktop to show a window on.
bool displayAvailable() { return true; }

bool videoDriverChosen() { return !envOr("SDL_VIDEODRIVER").empty(); }

std::string displayName() { return "the Windows desktop"; }

void installStopSignals() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }
bool stopRequested() { return stopFlag; }
void clearStopRequest() { stopFlag = false; }

}  // namespace plat

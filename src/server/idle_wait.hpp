// How the server's loop ends a frame while nobody is connected: it sleeps until a datagram or a
// console line arrives, or for a fifth of a second, then runs the frames the sleep stood for,
// so whatever counts frames keeps its pace against the clock, at most 60 a second.
#pragma once
#include <cstdint>
#include <functional>

class Clock;

class IdleWait {
 public:
  // Waits for input for at most the given milliseconds; true when input woke it.
  using WaitForInput = std::function<bool(int millis)>;

  IdleWait(Clock& clock, WaitForInput wait, int longestWaitMillis)
      : clock_(clock), wait_(std::move(wait)), longestWait_(longestWaitMillis) {}

  // Ends one frame of an empty server: returns at once while frames are owed, otherwise once
  // input came or the longest wait passed, and never before the next frame's time.
  void endFrame();
  // The server is no longer empty: the next idle stretch starts counting afresh.
  void leave() { active_ = false; }
  bool active() const { return active_; }

  // Frames owed beyond this are dropped rather than run back to back.
  static constexpr int64_t kMostOwed = 60;

 private:
  int64_t dueFrames(int32_t now) const;

  Clock& clock_;
  WaitForInput wait_;
  int longestWait_;
  bool active_ = false;
  int32_t start_ = 0;
  int64_t run_ = 0;
};

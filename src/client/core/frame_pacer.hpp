// Keeps the main loop at 60 frames a second against the millisecond clock: waits for each
// frame's deadline in 1 ms sleeps, counts late frames (which skip drawing), and keeps the
// frame-time ring that the FPS figure is computed from.
#pragma once
#include <array>
#include <cstdint>

class Clock;

class FramePacer {
 public:
  explicit FramePacer(Clock& clock) : clock_(clock) {}

  // Waits for the end of the current frame (unless noWait) and updates the late count and the
  // frame statistics. Returns the frame's duration in milliseconds.
  int pace(bool noWait = false);

  int lateCount() const { return lateCount_; }
  double shownFps() const { return shownFps_; }
  int cycleFrame() const { return cycleFrame_; }
  int32_t cycleStart() const { return cycleStart_; }
  int32_t prevFrameTime() const { return prevFrameTime_; }

 private:
  Clock& clock_;
  int32_t cycleStart_ = 0;
  int cycleFrame_ = 0;
  int32_t prevFrameTime_ = 0;
  int lateCount_ = 0;
  std::array<int, 120> ring_{};
  int ringPos_ = 0;
  double shownFps_ = 0.0;
};

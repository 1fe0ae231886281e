// Keeps a main loop at 60 frames a second against the millisecond clock: sleeps once to each
// frame's deadline, counts late frames (which skip drawing), and keeps the frame-time ring
// that the FPS figure is computed from. The client and the server both use it.
#pragma once
#include <array>
#include <cstdint>

class Clock;

// later − earlier for two readings of the 31-bit millisecond clock, correct across its wrap
// (every 24.9 days) for readings less than about 12 days apart.
int32_t clockDiff(int32_t later, int32_t earlier);

class FramePacer {
 public:
  // How the very first frame's duration is counted: from clock time 0 (the client, whose
  // figure then settles after two seconds) or as 0 (the server, whose figure reads high while
  // its ring fills).
  enum class FirstFrame { FromClockZero, Zero };

  explicit FramePacer(Clock& clock, FirstFrame first = FirstFrame::FromClockZero) : clock_(clock), first_(first) {}

  // Waits for the end of the current frame (unless noWait) and updates the late count and the
  // frame statistics. Returns the frame's duration in milliseconds.
  int pace(bool noWait = false);

  // Starts counting afresh, as before the first frame (after a stretch paced elsewhere).
  void restart() {
    started_ = false;
    cycleFrame_ = 0;
  }

  int lateCount() const { return lateCount_; }
  double shownFps() const { return shownFps_; }
  int cycleFrame() const { return cycleFrame_; }
  int32_t cycleStart() const { return cycleStart_; }
  int32_t prevFrameTime() const { return prevFrameTime_; }
  // Milliseconds from the start of the cycle to the deadline of the frame about to end.
  static int deadlineOffset(int cycleFrame);

 private:
  Clock& clock_;
  FirstFrame first_;
  int32_t cycleStart_ = 0;
  int cycleFrame_ = 0;
  int32_t prevFrameTime_ = 0;
  // Whether a frame has ended yet. Kept apart from prevFrameTime_ because the clock itself
  // reads 0 once every wrap.
  bool started_ = false;
  int lateCount_ = 0;
  std::array<int, 120> ring_{};
  int ringPos_ = 0;
  double shownFps_ = 0.0;
};

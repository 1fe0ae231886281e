// Holds the server's loop to 60 frames a second: waits against the start of the current
// second, counts lagging frames and keeps the frames-per-second figure over the last 120 frames.
#pragma once
#include <array>
#include <cstdint>

#include "common/clock.hpp"

class ServerPacer {
 public:
  static constexpr int kFramesPerSecond = 60;
  static constexpr int kRingFrames = 120;
  static constexpr int kMaxLag = 6;

  // fast: never wait (tests and measurements); the bookkeeping still runs.
  explicit ServerPacer(Clock& clock, bool fast = false) : clock_(clock), fast_(fast) {}

  // Called once after each frame's work: waits for the frame's slot in the second, then
  // records how long the frame took.
  void pace();

  // Frames in a row that ended late (0 when on time; wraps to 0 past 6).
  int lag() const { return lag_; }
  double fps() const { return fps_; }
  int frameIndex() const { return frameIndex_; }

 private:
  int waitMillis() const;
  void record();

  Clock& clock_;
  bool fast_;
  int frameIndex_ = 0;
  int32_t secondStart_ = 0;
  int32_t previous_ = 0;
  bool hasPrevious_ = false;
  int lag_ = 0;
  std::array<int, kRingFrames> ring_{};
  int ringPos_ = 0;
  double fps_ = 0.0;
};

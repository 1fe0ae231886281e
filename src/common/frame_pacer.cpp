#include "common/frame_pacer.hpp"

#include <cmath>

#include "common/clock.hpp"

namespace {
constexpr uint32_t kClockMask = 0x7fffffffu;
constexpr uint32_t kClockHalf = 0x40000000u;
}  // namespace

int32_t clockDiff(int32_t later, int32_t earlier) {
  // Unsigned arithmetic cannot overflow; the 31-bit difference is then read as signed.
  uint32_t d = (static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier)) & kClockMask;
  return d >= kClockHalf ? static_cast<int32_t>(d) - static_cast<int32_t>(kClockMask) - 1 : static_cast<int32_t>(d);
}

int FramePacer::deadlineOffset(int cycleFrame) {
  return cycleFrame == 0 ? 1000 : static_cast<int>(std::ceil(cycleFrame * 1000.0 / 60.0));
}

int FramePacer::pace(bool noWait) {
  const bool firstFrame = !started_;
  if (firstFrame) {
    lateCount_ = 0;
  } else {
    int32_t w = deadlineOffset(cycleFrame_) - clockDiff(clock_.millis(), cycleStart_);
    if (noWait) {
      // Unpaced runs (--fast) draw every frame: nothing ever counts as late.
      w = 0;
    } else if (w > 0) {
      // One sleep to the deadline; the loop only mops up a sleep that came back early.
      int32_t t0 = clock_.millis();
      clock_.sleepMillis(w);
      while (clockDiff(clock_.millis(), t0) < w) clock_.sleepMillis(1);
    }
    if (w >= -1) {
      lateCount_ = 0;
    } else if (++lateCount_ > 6) {
      lateCount_ = 0;
    }
  }

  int32_t t = clock_.millis();
  if (cycleFrame_ == 0) cycleStart_ = t;
  int duration = 0;
  if (!firstFrame) {
    duration = clockDiff(t, prevFrameTime_);
  } else if (first_ == FirstFrame::FromClockZero) {
    duration = t;
  }
  prevFrameTime_ = t;
  started_ = true;
  cycleFrame_ = (cycleFrame_ + 1) % 60;

  ring_[ringPos_] = duration;
  ringPos_ = (ringPos_ + 1) % static_cast<int>(ring_.size());
  if (cycleFrame_ % 15 == 0) {
    long long sum = 0;
    for (int d : ring_) sum += d;
    if (sum > 0) shownFps_ = 120000.0 / static_cast<double>(sum);
  }
  return duration;
}

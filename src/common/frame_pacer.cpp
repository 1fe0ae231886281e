#include "common/frame_pacer.hpp"

#include <cmath>

#include "common/clock.hpp"

int FramePacer::pace(bool noWait) {
  bool firstFrame = cycleFrame_ == 0 && prevFrameTime_ == 0;
  if (firstFrame) {
    lateCount_ = 0;
  } else {
    int32_t w;
    if (cycleFrame_ != 0) {
      int32_t deadline = cycleStart_ + static_cast<int32_t>(std::ceil(cycleFrame_ * 1000.0 / 60.0));
      w = deadline - clock_.millis();
    } else {
      w = cycleStart_ + 1000 - clock_.millis();
    }
    if (noWait) {
      // Unpaced runs (--fast) draw every frame: nothing ever counts as late.
      w = 0;
    } else if (w > 0) {
      int32_t t0 = clock_.millis();
      while (clock_.millis() - t0 < w) clock_.sleepMillis(1);
    }
    if (w >= -1) {
      lateCount_ = 0;
    } else if (++lateCount_ > 6) {
      lateCount_ = 0;
    }
  }

  int32_t t = clock_.millis();
  if (cycleFrame_ == 0) cycleStart_ = t;
  int duration = firstFrame && first_ == FirstFrame::Zero ? 0 : t - prevFrameTime_;
  prevFrameTime_ = t;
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

// The server loop's pacing and its frames-per-second figure.
#include "server/frame_pacer.hpp"

#include <numeric>

// Frame i of a second is due at ceil(i × 1000 / 60) ms after the second began: i = 1 gives 17, i =
// 30 gives 500; index 0 means the second is done, due 1000 ms after its start. A negative result
// means the frame is late.
int ServerPacer::waitMillis() const {
  const int32_t now = clock_.millis();
  if (frameIndex_ != 0) {
    const int slot = (frameIndex_ * 1000 + kFramesPerSecond - 1) / kFramesPerSecond;  // ceil(i × 1000 / 60)
    return static_cast<int>(secondStart_ + slot - now);
  }
  return static_cast<int>(secondStart_ + 1000 - now);
}

void ServerPacer::pace() {
  // The very first call has nothing to wait for and only records.
  if (frameIndex_ == 0 && !hasPrevious_) {
    lag_ = 0;
  } else {
    const int wait = waitMillis();
    if (wait > 0 && !fast_) {
      const int32_t start = clock_.millis();
      while (clock_.millis() - start < wait) clock_.sleepMillis(1);
    }
    // Up to 1 ms late still counts as on time; otherwise lag counts 1 to 6 and then wraps to 0.
    if (wait >= -1) {
      lag_ = 0;
    } else if (++lag_ > kMaxLag) {
      lag_ = 0;
    }
  }
  record();
}

void ServerPacer::record() {
  const int32_t now = clock_.millis();
  // Each second counts from when its frame 0 actually ended, so lateness is not carried into the
  // next second.
  if (frameIndex_ == 0) secondStart_ = now;
  const int duration = hasPrevious_ ? static_cast<int>(now - previous_) : 0;
  previous_ = now;
  hasPrevious_ = true;
  frameIndex_ = (frameIndex_ + 1) % kFramesPerSecond;
  ring_[ringPos_] = duration;
  ringPos_ = (ringPos_ + 1) % kRingFrames;
  if (frameIndex_ % 15 == 0) {
    // Over a ring that still holds zeros at start-up the figure reads high, as it should.
    const int sum = std::accumulate(ring_.begin(), ring_.end(), 0);
    // 120 frames × 1000 ms over their total milliseconds, recomputed every 15 frames: a total of
    // 2000 ms gives 60.
    fps_ = sum > 0 ? 120000.0 / sum : 0.0;
  }
}

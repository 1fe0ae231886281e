// The empty server's sleep between frames.
#include "server/idle_wait.hpp"

#include <algorithm>

#include "common/clock.hpp"
#include "common/frame_pacer.hpp"

int64_t IdleWait::dueFrames(int32_t now) const { return int64_t{clockDiff(now, start_)} * 60 / 1000; }

void IdleWait::endFrame() {
  const int32_t now = clock_.millis();
  if (!active_) {
    active_ = true;
    start_ = now;
    run_ = 0;
  }
  ++run_;
  const int64_t due = dueFrames(now);
  if (due - run_ > kMostOwed) run_ = due - kMostOwed;
  if (run_ <= due) return;
  // Ahead of the clock: sleep until something arrives, then until the next frame's time.
  wait_(longestWait_);
  const int32_t next = static_cast<int32_t>((run_ * 1000 + 59) / 60);
  const int32_t left = next - clockDiff(clock_.millis(), start_);
  if (left > 0) clock_.sleepMillis(left);
  // A long stretch moves the start along, so the count never grows large.
  if (run_ >= 60 * 60) {
    start_ = static_cast<int32_t>((static_cast<uint32_t>(start_) + 60'000u) & 0x7fffffffu);
    run_ -= 3600;
  }
}

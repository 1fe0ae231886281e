// The frame pacer against a hand-driven clock: deadlines, late frames and the FPS figure.
#include "common/frame_pacer.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "common/clock.hpp"

namespace {

// Runs frames whose work takes workMs each; returns the late count after each frame.
struct PacerRig {
  ManualClock clock{5000};
  FramePacer pacer{clock};

  int frame(int workMs) {
    clock.advance(workMs);
    pacer.pace();
    return pacer.lateCount();
  }
  // The deadline of the frame about to end, relative to now.
  int msToDeadline() const {
    int k = pacer.cycleFrame();
    int32_t deadline = k == 0 ? pacer.cycleStart() + 1000
                              : pacer.cycleStart() + static_cast<int32_t>(std::ceil(k * 1000.0 / 60.0));
    return deadline - const_cast<ManualClock&>(clock).millis();
  }
};

}  // namespace

TEST(FramePacer, FirstFrameNeverWaits) {
  PacerRig rig;
  rig.frame(0);
  EXPECT_EQ(rig.clock.sleeps(), 0);
  EXPECT_EQ(rig.pacer.lateCount(), 0);
  EXPECT_EQ(rig.pacer.cycleStart(), 5000);
}

TEST(FramePacer, WaitsForEachDeadlineOfTheCycle) {
  PacerRig rig;
  rig.frame(0);
  for (int k = 1; k < 60; ++k) {
    rig.frame(2);
    EXPECT_EQ(rig.clock.millis(), 5000 + static_cast<int>(std::ceil(k * 1000.0 / 60.0))) << k;
  }
  rig.frame(2);  // the last frame of the cycle ends a whole second after its start
  EXPECT_EQ(rig.clock.millis(), 6000);
  EXPECT_EQ(rig.pacer.cycleFrame(), 1);
  EXPECT_EQ(rig.pacer.cycleStart(), 6000);
}

TEST(FramePacer, LateRules) {
  struct Case { int lateByMs; int expectedLate; };
  const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {10, 1}};
  for (const auto& c : cases) {
    PacerRig rig;
    rig.frame(0);
    rig.frame(rig.msToDeadline() + c.lateByMs);
    EXPECT_EQ(rig.pacer.lateCount(), c.expectedLate) << c.lateByMs << " ms late";
  }
}

TEST(FramePacer, SeventhConsecutiveLateFrameResetsTheCount) {
  PacerRig rig;
  rig.frame(0);
  std::vector<int> counts;
  for (int i = 0; i < 8; ++i) counts.push_back(rig.frame(rig.msToDeadline() + 5));
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 5, 6, 0, 1}));
}

TEST(FramePacer, FpsRecomputedOnlyEveryFifteenthFrame) {
  PacerRig rig;
  rig.frame(0);
  double last = rig.pacer.shownFps();
  for (int i = 0; i < 300; ++i) {
    rig.frame(1);
    double now = rig.pacer.shownFps();
    if (rig.pacer.cycleFrame() % 15 != 0) EXPECT_EQ(now, last) << "frame " << i;
    last = now;
  }
  // After a few seconds of steady pacing the figure reads 60.
  EXPECT_NEAR(rig.pacer.shownFps(), 60.0, 0.5);
}

TEST(FramePacer, FastRunsNeverWaitAndNeverCountLate) {
  PacerRig rig;
  rig.pacer.pace(true);
  for (int i = 0; i < 10; ++i) {
    rig.clock.advance(40);
    rig.pacer.pace(true);
    EXPECT_EQ(rig.pacer.lateCount(), 0);
  }
  EXPECT_EQ(rig.clock.sleeps(), 0);
}

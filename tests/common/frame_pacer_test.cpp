// The frame pacer against a hand-driven clock: deadlines, late frames and the FPS figure.
#include "common/frame_pacer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

TEST(FramePacer, SleepsOnceToEachDeadline) {
  PacerRig rig;
  rig.frame(0);
  for (int k = 1; k <= 120; ++k) {
    int before = rig.clock.sleeps();
    rig.frame(3);
    EXPECT_EQ(rig.clock.sleeps() - before, 1) << "frame " << k;
  }
}

namespace {

// What a run of frames looked like, independent of where on the clock it ran.
struct PacerTrace {
  std::vector<int> lateCounts, durations, elapsed, sleeps;
  double fps = 0.0;
  bool operator==(const PacerTrace&) const = default;
};

// Frames of steady work, a burst of slow ones, then a stall of over a second, each starting
// at a different point on the clock.
PacerTrace runFrames(int32_t start) {
  ManualClock clock(start);
  FramePacer pacer(clock);
  PacerTrace trace;
  auto frame = [&](int workMs) {
    clock.advance(workMs);
    int before = clock.sleeps();
    int d = pacer.pace();
    // The very first duration is the clock reading itself, which differs by design.
    trace.durations.push_back(trace.lateCounts.empty() ? 0 : d);
    trace.lateCounts.push_back(pacer.lateCount());
    trace.elapsed.push_back(clockDiff(clock.millis(), start));
    trace.sleeps.push_back(clock.sleeps() - before);
  };
  for (int i = 0; i < 200; ++i) frame(2);
  for (int i = 0; i < 12; ++i) frame(40);
  frame(1500);
  for (int i = 0; i < 300; ++i) frame(i % 7);
  trace.fps = pacer.shownFps();
  return trace;
}

}  // namespace

TEST(FramePacer, SameFramesAcrossTheClockWrap) {
  const PacerTrace farFromWrap = runFrames(5000);
  ASSERT_GT(farFromWrap.elapsed.back(), 8000);
  ASSERT_LT(farFromWrap.elapsed.back(), 12000);
  constexpr int32_t kWrap = 0x7fffffff;  // the last reading before the clock returns to 0
  struct Case {
    int32_t start;
    const char* what;
  } cases[] = {
      {kWrap - 299, "300 ms before the wrap"},
      {kWrap - 999, "a cycle starts exactly at 0"},
      {kWrap - 1, "the second frame crosses it"},
      {kWrap, "the first frame is the last reading"},
      {kWrap - 3400, "the stall crosses it"},
      {kWrap - 5000, "the late burst crosses it"},
  };
  for (const Case& c : cases) {
    PacerTrace trace = runFrames(c.start);
    EXPECT_EQ(trace.lateCounts, farFromWrap.lateCounts) << c.what;
    EXPECT_EQ(trace.durations, farFromWrap.durations) << c.what;
    EXPECT_EQ(trace.elapsed, farFromWrap.elapsed) << c.what;
    EXPECT_EQ(trace.sleeps, farFromWrap.sleeps) << c.what;
    EXPECT_DOUBLE_EQ(trace.fps, farFromWrap.fps) << c.what;
  }
}

TEST(FramePacer, ClockDifferencesAcrossTheWrap) {
  struct Case {
    int32_t later, earlier, diff;
  } cases[] = {{5, 0, 5},
               {0, 0x7fffffff, 1},
               {20, 0x7ffffff0, 36},
               {0x7ffffff0, 20, -36},
               {0x7fffffff, 0, -1},
               {1000, 5000, -4000},
               {0x3fffffff, 0, 0x3fffffff}};
  for (const Case& c : cases) EXPECT_EQ(clockDiff(c.later, c.earlier), c.diff) << c.later << " - " << c.earlier;
}

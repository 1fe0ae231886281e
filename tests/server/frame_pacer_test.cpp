// The server loop's pacing: sixty frames a second, the lag counter and the frame-rate figure.
#include "common/frame_pacer.hpp"

#include <gtest/gtest.h>

#include "common/clock.hpp"

TEST(ServerPacer, HoldsSixtyFramesASecond) {
  ManualClock clock(5000);
  FramePacer pacer(clock, FramePacer::FirstFrame::Zero);
  const int32_t start = clock.millis();
  for (int i = 0; i < 240; ++i) pacer.pace();
  EXPECT_NEAR(clock.millis() - start, 3984, 2);  // frame 240 starts 4 s minus one frame in
  EXPECT_NEAR(pacer.shownFps(), 60.0, 0.5);
  EXPECT_EQ(pacer.lateCount(), 0);
}

TEST(ServerPacer, LateFramesCountAsLagAndWrapPastSix) {
  ManualClock clock(5000);
  FramePacer pacer(clock, FramePacer::FirstFrame::Zero);
  for (int i = 0; i < 10; ++i) pacer.pace();
  int lags[8];
  for (int& lag : lags) {
    clock.advance(50);  // every frame takes three frames' time
    pacer.pace();
    lag = pacer.lateCount();
  }
  EXPECT_EQ(lags[0], 1);
  EXPECT_EQ(lags[5], 6);
  EXPECT_EQ(lags[6], 0);  // wrapped so the window is drawn now and then
  EXPECT_EQ(lags[7], 1);
}

TEST(ServerPacer, FigureReadsHighWhileTheRingFills) {
  ManualClock clock(5000);
  FramePacer pacer(clock, FramePacer::FirstFrame::Zero);
  for (int i = 0; i < 60; ++i) pacer.pace();
  EXPECT_GT(pacer.shownFps(), 100.0);
}

// The empty server's sleep: few wake-ups, frames kept at the clock's pace, input served in a frame.
#include "server/idle_wait.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/clock.hpp"
#include "common/frame_pacer.hpp"

namespace {

// An empty server's loop against a manual clock: input arrives at the given times; each frame
// records when it ran.
struct IdleRun {
  ManualClock clock{5000};
  std::vector<int32_t> inputs;  // arrival times, in order
  size_t nextInput = 0;
  int waits = 0;
  std::vector<int32_t> frames;

  IdleWait idle{clock,
                [this](int ms) {
                  ++waits;
                  const int32_t until = clock.millis() + ms;
                  if (nextInput < inputs.size() && inputs[nextInput] <= until) {
                    if (inputs[nextInput] > clock.millis()) clock.advance(inputs[nextInput] - clock.millis());
                    ++nextInput;
                    return true;
                  }
                  clock.advance(ms);
                  return false;
                },
                200};

  // The frames a longest wait stands for: run at once after it, so a run that ends on a wait
  // still owes them.
  static constexpr int kOneWait = 12;

  void runUntil(int32_t end) {
    while (clock.millis() < end) {
      frames.push_back(clock.millis());
      idle.endFrame();
    }
  }
};

}  // namespace

TEST(IdleWait, WithoutInputWakesFiveTimesASecondAndKeepsSixtyFrames) {
  IdleRun run;
  run.runUntil(15000);  // ten seconds
  EXPECT_LE(run.waits, 51);
  EXPECT_LE(run.frames.size(), 601u);
  EXPECT_GE(run.frames.size(), 600u - IdleRun::kOneWait);
}

TEST(IdleWait, InputIsServedWithinAFrame) {
  IdleRun run;
  run.inputs = {5333, 6001, 6500, 9999};
  run.runUntil(11000);
  for (int32_t arrival : run.inputs) {
    auto next = std::lower_bound(run.frames.begin(), run.frames.end(), arrival);
    ASSERT_NE(next, run.frames.end());
    EXPECT_LE(*next - arrival, 17) << "input at " << arrival;
  }
}

TEST(IdleWait, AFloodOfInputRunsNoMoreThanSixtyFramesASecond) {
  IdleRun run;
  for (int32_t t = 5000; t < 8000; t += 2) run.inputs.push_back(t);
  run.runUntil(8000);
  EXPECT_LE(run.frames.size(), 181u);
  EXPECT_GE(run.frames.size(), 178u);
}

TEST(IdleWait, ALongBusyStretchOwesNoBurstOfFrames) {
  IdleRun run;
  run.runUntil(6000);
  run.idle.leave();
  run.clock.advance(5000);  // the server was busy with players meanwhile
  const size_t before = run.frames.size();
  run.runUntil(12000);
  EXPECT_LE(run.frames.size() - before, 61u);
  EXPECT_GE(run.frames.size() - before, 60u - IdleRun::kOneWait);
}

TEST(IdleWait, AStalledFrameOwesAtMostASecondOfFrames) {
  IdleRun run;
  run.runUntil(6000);
  run.clock.advance(10000);  // one frame took ten seconds
  const size_t before = run.frames.size();
  const int32_t stalledEnd = run.clock.millis();
  while (run.clock.millis() == stalledEnd) {
    run.frames.push_back(run.clock.millis());
    run.idle.endFrame();
  }
  EXPECT_LE(run.frames.size() - before, static_cast<size_t>(IdleWait::kMostOwed + 2));
}

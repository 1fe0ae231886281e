// The scene machine's rules: changeScene, endGame and the escape back to the title.
#include "client/core/scene.hpp"

#include <gtest/gtest.h>

#include "client/core/app.hpp"
#include "client/core/client_app.hpp"
#include "client/input/input.hpp"
#include "client/input/menu_mouse.hpp"
#include "client/world/map_draw.hpp"
#include "common/clock.hpp"

namespace {

class SceneTest : public testing::Test {
 protected:
  void SetUp() override {
    resetSceneState();
    clientApp().app() = AppState{};
    clientApp().input() = defaultInputState();
    clientApp().menuMouse() = MenuMouseState{};
    clock.setUnixBase(1'700'000'000);
    setProcessClock(&clock);
  }
  void TearDown() override { setProcessClock(nullptr); }

  ManualClock clock{0};
};

}  // namespace

TEST_F(SceneTest, ChangeSceneCountersAndPresenceStart) {
  scenes().scene = Lobby;
  scenes().sceneFrame = 12;
  changeScene(Lobby);
  EXPECT_EQ(scenes().sceneFrame, 12) << "a change to the same scene keeps counting";

  changeScene(Playing);
  EXPECT_EQ(scenes().sceneFrame, 0);
  EXPECT_EQ(scenes().presenceStart, 1'700'000'000);

  clock.advance(5000);
  changeScene(Defeat);
  EXPECT_EQ(scenes().presenceStart, 1'700'000'000) << "end screens keep the game's start";
  changeScene(WorldEnd);
  EXPECT_EQ(scenes().presenceStart, 1'700'000'000);
  changeScene(Leaderboard);
  EXPECT_EQ(scenes().presenceStart, 0);
}

TEST_F(SceneTest, EndGameGuards) {
  struct Case {
    Scene scene;
    bool online;
    int result;
    int returned;
    Scene after;
  };
  const Case cases[] = {
      {Playing, false, 1, 1, Defeat},  {Playing, false, 2, 2, WorldEnd}, {Playing, false, 7, 7, Defeat},
      {Playing, false, 0, 0, Playing}, {Playing, true, 1, 0, Playing},   {Lobby, false, 1, 0, Lobby},
  };
  for (const auto& c : cases) {
    resetSceneState();
    scenes().scene = c.scene;
    scenes().online = c.online;
    scenes().sceneFrame = 40;
    scenes().presenceStart = 77;
    EXPECT_EQ(endGame(c.result), c.returned);
    EXPECT_EQ(scenes().scene, c.after);
    EXPECT_EQ(scenes().presenceStart, 77);
    if (c.returned) EXPECT_EQ(scenes().sceneFrame, 0);
  }
}

TEST_F(SceneTest, EscapeFiresOnceAtExactlyNinetyFrames) {
  scenes().scene = Leaderboard;
  scenes().lateCount = 1;  // no drawing in this test
  int escapes = 0;
  for (int held = 1; held <= 120; ++held) {
    clientApp().input().keyCounts[clientApp().input().hotKeys.superend] = held;
    int before = scenes().sceneFrame;
    runFrame();
    if (scenes().scene == MainMenu && scenes().sceneFrame == 0 && before != 0) ++escapes;
    if (held < 90) EXPECT_EQ(scenes().scene, Leaderboard) << held;
    if (held == 90) EXPECT_EQ(scenes().scene, MainMenu);
  }
  EXPECT_EQ(escapes, 1);
}

TEST_F(SceneTest, EscapeIgnoredWhileTextInputIsActive) {
  scenes().scene = Leaderboard;
  scenes().lateCount = 1;
  clientApp().app().textInputActive = true;
  for (int held = 1; held <= 100; ++held) {
    clientApp().input().keyCounts[clientApp().input().hotKeys.superend] = held;
    runFrame();
  }
  EXPECT_EQ(scenes().scene, Leaderboard);
}

TEST_F(SceneTest, LeaderboardNeedsThirtyOneFramesBeforeAPress) {
  clientApp().input().assignDevices(0, false);
  scenes().scene = Leaderboard;
  scenes().lateCount = 1;
  int digKey = clientApp().input().sources[0].keys[kActionDig];
  for (int f = 0; f < 40; ++f) {
    clientApp().input().keyCounts[digKey] = scenes().sceneFrame == 30 || scenes().sceneFrame == 31 ? 1 : 0;
    bool expectLeave = scenes().sceneFrame == 31;
    runFrame();
    if (expectLeave) {
      EXPECT_EQ(scenes().scene, MainMenu);
      break;
    }
    EXPECT_EQ(scenes().scene, Leaderboard) << f;
  }
}

// An online game takes its server's difficulty; the next local game has the player's own again,
// while a local game keeps whatever the lobby chose.
TEST_F(SceneTest, ALocalGameAfterAnOnlineOneHasThePlayersDifficulty) {
  scenes().localDifficulty = 0;
  worldMap().difficulty = 3;  // the server's
  scenes().online = true;
  scenes().scene = Leaderboard;
  scenes().lateCount = 1;
  runFrame();  // no session is joined: the game is over and the online menu opens
  ASSERT_FALSE(scenes().online);
  resetGame(true);
  EXPECT_EQ(worldMap().difficulty, 0);

  worldMap().difficulty = 2;
  resetGame(false);
  EXPECT_EQ(worldMap().difficulty, 2) << "without an online game in between nothing is restored";
  worldMap().difficulty = 1;
}

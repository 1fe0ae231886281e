// The scene machine's rules: changing scenes, finishing a game and the escape back to the title.
#include "client/screens/scene.hpp"

#include <gtest/gtest.h>

#include "client/app/client_app.hpp"
#include "client/base/app.hpp"
#include "client/base/input/input.hpp"
#include "client/game/game.hpp"
#include "client/game/world/map_draw.hpp"
#include "client/screens/scene_machine.hpp"
#include "common/clock.hpp"

namespace {

class SceneTest : public testing::Test {
 protected:
  FreshClientApp fresh_;
  ClientApp& client = *fresh_;

  void SetUp() override {
    // With this base, presenceStart is in unix seconds: 1 700 000 000 while the manual clock reads
    // 0.
    clock.setUnixBase(1'700'000'000);
    setProcessClock(&clock);
  }
  void TearDown() override { setProcessClock(nullptr); }

  ManualClock clock{0};
};

}  // namespace

TEST_F(SceneTest, ChangeSceneCountersAndPresenceStart) {
  client.scenes().scene = Lobby;
  client.scenes().sceneFrame = 12;
  // Changing to the scene already shown leaves sceneFrame alone.
  client.sceneMachine().change(Lobby);
  EXPECT_EQ(client.scenes().sceneFrame, 12) << "a change to the same scene keeps counting";

  client.sceneMachine().change(Playing);
  EXPECT_EQ(client.scenes().sceneFrame, 0);
  // Entering Playing resets sceneFrame and stamps the current unix second as presenceStart.
  EXPECT_EQ(client.scenes().presenceStart, 1'700'000'000);

  clock.advance(5000);
  client.sceneMachine().change(Defeat);
  // Five seconds on, Defeat and WorldEnd still carry the start, and Leaderboard clears it to 0.
  EXPECT_EQ(client.scenes().presenceStart, 1'700'000'000) << "end screens keep the game's start";
  client.sceneMachine().change(WorldEnd);
  EXPECT_EQ(client.scenes().presenceStart, 1'700'000'000);
  client.sceneMachine().change(Leaderboard);
  EXPECT_EQ(client.scenes().presenceStart, 0);
}

TEST_F(SceneTest, EndGameGuards) {
  struct Case {
    Scene scene;
    bool online;
    int result;
    int returned;
    Scene after;
  };
  // Only a local game in Playing is finished: result 2 gives WorldEnd and any other nonzero
  // result, 1 or 7, gives Defeat, with that result returned. A result of 0, an online game or
  // another scene returns 0 and changes nothing.
  const Case cases[] = {
      {Playing, false, 1, 1, Defeat},  {Playing, false, 2, 2, WorldEnd}, {Playing, false, 7, 7, Defeat},
      {Playing, false, 0, 0, Playing}, {Playing, true, 1, 0, Playing},   {Lobby, false, 1, 0, Lobby},
  };
  for (const auto& c : cases) {
    // The whole scene state is reset per case so nothing from an earlier case remains.
    client.scenes() = SceneState{};
    client.scenes().scene = c.scene;
    client.scenes().online = c.online;
    client.scenes().sceneFrame = 40;
    client.scenes().presenceStart = 77;
    EXPECT_EQ(client.sceneMachine().finishGame(c.result), c.returned);
    EXPECT_EQ(client.scenes().scene, c.after);
    EXPECT_EQ(client.scenes().presenceStart, 77);
    // sceneFrame restarts only when the scene actually changed; presenceStart is never touched.
    if (c.returned) EXPECT_EQ(client.scenes().sceneFrame, 0);
  }
}

TEST_F(SceneTest, EscapeFiresOnceAtExactlyNinetyFrames) {
  client.scenes().scene = Leaderboard;
  client.scenes().lateCount = 1;  // no drawing in this test
  int escapes = 0;
  for (int held = 1; held <= 120; ++held) {
    // Setting keyCounts to the frame number makes the key look held for that many frames.
    client.input().keyCounts[client.input().hotKeys.superend] = held;
    int before = client.scenes().sceneFrame;
    client.frame();
    // Counted only on the step into a fresh MainMenu, so a hold that fired again after 90 frames
    // would raise the count above 1.
    if (client.scenes().scene == MainMenu && client.scenes().sceneFrame == 0 && before != 0) ++escapes;
    if (held < 90) EXPECT_EQ(client.scenes().scene, Leaderboard) << held;
    if (held == 90) EXPECT_EQ(client.scenes().scene, MainMenu);
  }
  EXPECT_EQ(escapes, 1);
}

TEST_F(SceneTest, EscapeIgnoredWhileTextInputIsActive) {
  client.scenes().scene = Leaderboard;
  client.scenes().lateCount = 1;
  // While text input is active, the hold is ignored even past 90 frames.
  client.app().textInputActive = true;
  for (int held = 1; held <= 100; ++held) {
    client.input().keyCounts[client.input().hotKeys.superend] = held;
    client.frame();
  }
  EXPECT_EQ(client.scenes().scene, Leaderboard);
}

TEST_F(SceneTest, LeaderboardNeedsThirtyOneFramesBeforeAPress) {
  // Gives input source 0 its keys, which supplies the dig key.
  client.input().assignDevices(0, false);
  client.scenes().scene = Leaderboard;
  client.scenes().lateCount = 1;
  int digKey = client.input().sources[0].keys[kActionDig];
  for (int f = 0; f < 40; ++f) {
    // The dig key is pressed at scene frames 30 and 31; the press at 30 must be ignored and the
    // one at 31 leaves.
    client.input().keyCounts[digKey] = client.scenes().sceneFrame == 30 || client.scenes().sceneFrame == 31 ? 1 : 0;
    bool expectLeave = client.scenes().sceneFrame == 31;
    client.frame();
    if (expectLeave) {
      EXPECT_EQ(client.scenes().scene, MainMenu);
      break;
    }
    EXPECT_EQ(client.scenes().scene, Leaderboard) << f;
  }
}

// An online game takes its server's difficulty; the next local game has the player's own again,
// while a local game keeps whatever the lobby chose.
TEST_F(SceneTest, ALocalGameAfterAnOnlineOneHasThePlayersDifficulty) {
  // localDifficulty holds the player's own choice while the online game runs at the server's 3.
  client.scenes().localDifficulty = 0;
  client.game().map.difficulty = 3;  // the server's
  client.scenes().online = true;
  client.scenes().scene = Leaderboard;
  client.scenes().lateCount = 1;
  client.frame();  // no session is joined: the game is over and the online menu opens
  ASSERT_FALSE(client.scenes().online);
  // Starting the next world restores the player's 0 because an online game came before it.
  client.sceneMachine().newWorld(true);
  EXPECT_EQ(client.game().map.difficulty, 0);

  client.game().map.difficulty = 2;
  client.sceneMachine().newWorld(false);
  EXPECT_EQ(client.game().map.difficulty, 2) << "without an online game in between nothing is restored";
  // Difficulty is set back to 1, the value the other fixtures start games with.
  client.game().map.difficulty = 1;
}

// What the presence record says about the player, and when it is refreshed.
#include "client/core/presence.hpp"

#include <gtest/gtest.h>

#include "client/core/scene.hpp"
#include "client/world/map_draw.hpp"
#include "common/clock.hpp"

namespace {
class PresenceTest : public testing::Test {
 protected:
  void SetUp() override {
    resetSceneState();
    setProcessClock(&clock);
    worldMap().difficulty = 1;
    worldMap().deepestRow = 0;
    connectPresence();
  }
  void TearDown() override { setProcessClock(nullptr); }
  ManualClock clock{0};
};
}  // namespace

TEST_F(PresenceTest, StatesByScene) {
  struct Case { Scene scene; const char* state; const char* details; };
  const Case cases[] = {
      {Lobby, "Lobby", "Local Game - Normal"},        {Playing, "Digging (1 m)", "Local Game - Normal"},
      {Defeat, "Defeated", "Local Game - Normal"},    {WorldEnd, "End of World", "Local Game - Normal"},
      {Leaderboard, "Leaderboard", "Local Game - Normal"},
  };
  for (const auto& c : cases) {
    scenes().scene = c.scene;
    updatePresence();
    EXPECT_EQ(presence().state, c.state);
    EXPECT_EQ(presence().details, c.details);
    EXPECT_EQ(presence().partyMax, 4);
    EXPECT_EQ(presence().largeImageKey, "mainicon");
  }
}

TEST_F(PresenceTest, MenuKeepsTheLastStateAndRefreshesEveryTwentySeconds) {
  scenes().scene = Leaderboard;
  updatePresence();
  scenes().scene = MainMenu;
  clock.advance(19'999);
  refreshPresence();
  EXPECT_EQ(presence().details, "Local Game - Normal") << "not yet 20 whole seconds";
  clock.advance(1);
  refreshPresence();
  EXPECT_EQ(presence().details, "Main Menu");
  EXPECT_EQ(presence().state, "Leaderboard");
}

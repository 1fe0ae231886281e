// What the presence record says about the player, and when it is refreshed.
#include "client/core/presence.hpp"

#include <gtest/gtest.h>

#include "client/core/client_app.hpp"
#include "client/core/game.hpp"
#include "client/core/scene.hpp"
#include "client/world/map_draw.hpp"
#include "common/clock.hpp"

namespace {
class PresenceTest : public testing::Test {
 protected:
  void SetUp() override {
    resetSceneState();
    setProcessClock(&clock);
    clientApp().game().map.difficulty = 1;
    clientApp().game().map.deepestRow = 0;
    connectPresence();
  }
  void TearDown() override { setProcessClock(nullptr); }
  ManualClock clock{0};
};
}  // namespace

TEST_F(PresenceTest, StatesByScene) {
  struct Case {
    Scene scene;
    const char* state;
    const char* details;
  };
  const Case cases[] = {
      {Lobby, "Lobby", "Local Game - Normal"},
      {Playing, "Digging (1 m)", "Local Game - Normal"},
      {Defeat, "Defeated", "Local Game - Normal"},
      {WorldEnd, "End of World", "Local Game - Normal"},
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

TEST_F(PresenceTest, LeavingAGameClearsItsStateAndPartyAtOnce) {
  scenes().scene = Leaderboard;
  updatePresence();
  EXPECT_EQ(presence().state, "Leaderboard");
  scenes().scene = MainMenu;
  refreshPresence();
  EXPECT_EQ(presence().details, "Main Menu");
  EXPECT_EQ(presence().state, "");
  EXPECT_EQ(presence().partySize, 0);
  EXPECT_EQ(presence().partyMax, 0);
  // A defeat is not carried into the next game: the frame between them shows nothing of its own.
  scenes().scene = Defeat;
  clock.advance(kPresenceWindowMs);
  refreshPresence();
  EXPECT_EQ(presence().state, "Defeated");
  scenes().scene = Restart;
  refreshPresence();
  scenes().scene = Playing;
  refreshPresence();
  EXPECT_EQ(presence().state, "Digging (1 m)");
}

TEST_F(PresenceTest, ChangesGoOutAsOftenAsTheServiceTakesThemAndTheLastOneIsNotLost) {
  // Five updates in twenty seconds (connecting sent the first); the sixth change waits.
  const Scene flips[] = {Lobby, MainMenu, Lobby, MainMenu};
  for (Scene scene : flips) {
    scenes().scene = scene;
    clock.advance(100);
    refreshPresence();
  }
  EXPECT_EQ(presence().details, "Main Menu");
  scenes().scene = Leaderboard;
  clock.advance(100);
  refreshPresence();
  EXPECT_EQ(presence().details, "Main Menu") << "a sixth update within 20 s would be dropped by the service";
  clock.advance(kPresenceWindowMs - 600);
  refreshPresence();
  EXPECT_EQ(presence().details, "Main Menu");
  clock.advance(100);
  refreshPresence();
  EXPECT_EQ(presence().state, "Leaderboard") << "sent as soon as the oldest of the five is 20 s old";

  // Unchanged, it is still refreshed every 20 whole seconds.
  const int64_t last = presence().lastUpdateSeconds;
  clock.advance(19'000);
  refreshPresence();
  EXPECT_EQ(presence().lastUpdateSeconds, last);
  clock.advance(1'000);
  refreshPresence();
  EXPECT_EQ(presence().lastUpdateSeconds, last + 20);
}

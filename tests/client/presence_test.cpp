// What the presence record says about the player, and when it is refreshed.
#include "client/app/presence.hpp"

#include <gtest/gtest.h>

#include "client/app/client_app.hpp"
#include "client/game/game.hpp"
#include "client/game/world/map_draw.hpp"
#include "client/screens/scene.hpp"
#include "common/clock.hpp"

namespace {
// connectPresence builds the record in SetUp, and these tests look only at the record, never at
// what is sent.
class PresenceTest : public testing::Test {
 protected:
  FreshClientApp fresh_;
  ClientApp& client = *fresh_;

  void SetUp() override {
    setProcessClock(&clock);
    client.game().map.difficulty = 1;
    client.game().map.deepestRow = 0;
    connectPresence(client);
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
    // The scene is set directly rather than through the scene machine, and updatePresence then
    // rebuilds the record from it.
    client.scenes().scene = c.scene;
    updatePresence(client);
    EXPECT_EQ(client.presence().record.state, c.state);
    EXPECT_EQ(client.presence().record.details, c.details);
    // Every in-game scene advertises room for 4, at difficulty 1, which reads "Normal".
    EXPECT_EQ(client.presence().record.partyMax, 4);
    EXPECT_EQ(client.presence().record.largeImageKey, "mainicon");
  }
}

TEST_F(PresenceTest, LeavingAGameClearsItsStateAndPartyAtOnce) {
  client.scenes().scene = Leaderboard;
  updatePresence(client);
  EXPECT_EQ(client.presence().record.state, "Leaderboard");
  client.scenes().scene = MainMenu;
  // refreshPresence alone is enough to drop the game's state and party the moment the menu is
  // shown.
  refreshPresence(client);
  EXPECT_EQ(client.presence().record.details, "Main Menu");
  EXPECT_EQ(client.presence().record.state, "");
  EXPECT_EQ(client.presence().record.partySize, 0);
  EXPECT_EQ(client.presence().record.partyMax, 0);
  // A defeat is not carried into the next game: the frame between them shows nothing of its own.
  client.scenes().scene = Defeat;
  // A whole window passes, so the rate limit lets the Defeat state go out.
  clock.advance(kPresenceWindowMs);
  refreshPresence(client);
  EXPECT_EQ(client.presence().record.state, "Defeated");
  client.scenes().scene = Restart;
  refreshPresence(client);
  client.scenes().scene = Playing;
  refreshPresence(client);
  // Going through Restart, the new game shows its own digging state, not "Defeated".
  EXPECT_EQ(client.presence().record.state, "Digging (1 m)");
}

TEST_F(PresenceTest, ChangesGoOutAsOftenAsTheServiceTakesThemAndTheLastOneIsNotLost) {
  // Five updates in twenty seconds (connecting sent the first); the sixth change waits.
  const Scene flips[] = {Lobby, MainMenu, Lobby, MainMenu};
  // Connecting at 0 ms plus four flips at 100, 200, 300 and 400 ms make the five updates allowed
  // in one window.
  for (Scene scene : flips) {
    client.scenes().scene = scene;
    clock.advance(100);
    refreshPresence(client);
  }
  EXPECT_EQ(client.presence().record.details, "Main Menu");
  client.scenes().scene = Leaderboard;
  clock.advance(100);
  refreshPresence(client);
  EXPECT_EQ(client.presence().record.details, "Main Menu")
      << "a sixth update within 20 s would be dropped by the service";
  // The clock now reads kPresenceWindowMs minus 100: the oldest update, from 0 ms, is not yet a
  // whole window old.
  clock.advance(kPresenceWindowMs - 600);
  refreshPresence(client);
  EXPECT_EQ(client.presence().record.details, "Main Menu");
  // At exactly kPresenceWindowMs the oldest update has aged out, and the waiting Leaderboard goes
  // out.
  clock.advance(100);
  refreshPresence(client);
  EXPECT_EQ(client.presence().record.state, "Leaderboard") << "sent as soon as the oldest of the five is 20 s old";

  // Unchanged, it is still refreshed every 20 whole seconds.
  const int64_t last = client.presence().record.lastUpdateSeconds;
  clock.advance(19'000);
  refreshPresence(client);
  EXPECT_EQ(client.presence().record.lastUpdateSeconds, last);
  clock.advance(1'000);
  refreshPresence(client);
  EXPECT_EQ(client.presence().record.lastUpdateSeconds, last + 20);
}

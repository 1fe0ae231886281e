// The game camera: local easing and exhibition sinking, the online watched player and its cut,
// and the music chosen by depth.
#include "client/game/game_view.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "client/base/app.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/menu_mouse.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/player.hpp"
#include "client/game/objects/player_hud.hpp"
#include "world/map.hpp"

TEST(LocalCamera, WaitsForAMinerThenEasesTowardsTheDeepestPoint) {
  CMap map;
  map.scrollLine = -480.0;
  double camX = 5.0, camY = -480.0;
  EXPECT_FALSE(stepLocalCamera(map, camX, camY, false)) << "no depth reported yet";
  EXPECT_EQ(camX, 5.0);
  EXPECT_EQ(map.scrollLine, -480.0);

  map.deepestRow = 30;
  map.deepestY = 1000.0;
  ASSERT_TRUE(stepLocalCamera(map, camX, camY, false));
  // The scroll line closes a fifteenth of the gap to deepest − 384; the view a tenth of its own.
  double scroll = -480.0 + (1000.0 - 384.0 + 480.0) / 15.0;
  EXPECT_DOUBLE_EQ(map.scrollLine, scroll);
  EXPECT_DOUBLE_EQ(camY, scroll * 0.1 - 480.0 * 0.9);
  EXPECT_EQ(camX, 0.0);

  for (int i = 0; i < 600; ++i) stepLocalCamera(map, camX, camY, false);
  EXPECT_NEAR(map.scrollLine, 616.0, 1e-6);
  EXPECT_NEAR(camY, 616.0, 1e-6);

  map.deepestY = 200.0;  // the view never rises
  stepLocalCamera(map, camX, camY, false);
  EXPECT_NEAR(map.scrollLine, 616.0, 1e-6);
}

TEST(LocalCamera, ExhibitionSinksOnItsOwnFasterWithDepth) {
  CMap map;
  map.deepestRow = 0;
  map.deepestY = 0.0;
  map.scrollLine = 0.0;
  double camX = 0.0, camY = 0.0;
  stepLocalCamera(map, camX, camY, true);
  EXPECT_DOUBLE_EQ(map.scrollLine, 0.96);

  map.scrollLine = 3000.0 * 32.0;  // 3000 rows down: one row a second more
  stepLocalCamera(map, camX, camY, true);
  EXPECT_DOUBLE_EQ(map.scrollLine, 3000.0 * 32.0 + 2.8 * 32.0 / 60.0);
}

TEST(OnlineCamera, WatchedPlayerStepsOverUnjoinedSlots) {
  std::array<bool, kPlayerSlots> joined{};
  joined[2] = joined[5] = joined[7] = true;
  struct Case {
    int previous, local;
    bool localPlaying;
    int direction;
    int expected;
    const char* why;
  };
  const Case cases[] = {
      {-1, 2, true, 1, 2, "a playing local miner is always watched"},
      {2, 2, false, 1, 5, "right skips 3 and 4"},
      {5, 2, false, -1, 2, "left skips 4 and 3"},
      {7, 2, false, 1, 2, "right wraps past 0 and 1"},
      {2, 2, false, -1, 7, "left wraps below 0"},
      {5, 2, false, 0, 5, "a joined watched player stays"},
      {-1, 3, false, 0, 5, "none yet: from the local slot, which has not joined, step on"},
      {6, 2, false, 0, 7, "a watched player who left is replaced by the next joined one"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chooseWatchedSlot(c.previous, c.local, c.localPlaying, c.direction, joined), c.expected) << c.why;
  }

  std::array<bool, kPlayerSlots> alone{};
  alone[4] = true;
  EXPECT_EQ(stepWatchedSlot(4, 1, alone), 4) << "with nobody else it comes back to the same slot";
  EXPECT_EQ(stepWatchedSlot(4, -1, alone), 4);
}

TEST(OnlineCamera, FocusBandAndCut) {
  EXPECT_DOUBLE_EQ(onlineFocusY(20000.0, 500.0, 900.0), 7200.0) << "never more than 400 rows above";
  EXPECT_DOUBLE_EQ(onlineFocusY(1000.0, 500.0, 900.0), 500.0);
  EXPECT_DOUBLE_EQ(onlineFocusY(1000.0, 950.0, 900.0), 900.0);

  CMap map;
  double camX = 3.0, camY = 0.0;
  map.scrollLine = 0.0;
  stepOnlineCamera(map, camX, camY, 1000.0, false);  // below the band: sink towards focus − 384
  EXPECT_DOUBLE_EQ(map.scrollLine, (1000.0 - 384.0) / 15.0);
  EXPECT_EQ(camX, 0.0);

  map.scrollLine = 700.0;
  camY = 700.0;
  stepOnlineCamera(map, camX, camY, 1000.0, false);  // inside the band: stays
  EXPECT_DOUBLE_EQ(map.scrollLine, 700.0);

  map.scrollLine = 1000.0;
  stepOnlineCamera(map, camX, camY, 1000.0, false);  // above the miner: rises towards focus − 192
  EXPECT_DOUBLE_EQ(map.scrollLine, 1000.0 - 192.0 / 15.0);

  stepOnlineCamera(map, camX, camY, 5000.0, true);
  EXPECT_DOUBLE_EQ(map.scrollLine, 4712.0);
  EXPECT_DOUBLE_EQ(camY, 4712.0);
}

TEST(DepthMusic, TrackByTheRowInTheMiddleOfTheScreen) {
  const std::pair<double, const char*> cases[] = {
      {-480.0, "forest01"},           {49 * 32.0 - 300.0, "forest01"}, {50 * 32.0 - 300.0, "cave01"},
      {799 * 32.0 - 300.0, "cave01"}, {800 * 32.0 - 300.0, "cave02"},
  };
  for (const auto& [camY, track] : cases) EXPECT_STREQ(depthTrack(camY), track) << camY;
}

// A game built of its own parts: the view moves that game's camera over its players, asks its
// host whether it is online and reads the exhibition from its loop state; the frame counts as a
// game frame only once the camera has run.
TEST(GameView, RunsOnItsOwnGame) {
  struct Host : GameHost {
    GameStage stage() const override { return GameStage::Playing; }
    bool online() const override { return isOnline; }
    void joined() override {}
    void ended(int) override {}
    bool isOnline = false;
  };
  InputState input;
  MenuMouseState mouse;
  AppState app;
  HudScreen hud;
  Game game{input, mouse, app, hud};
  auto owned = std::make_unique<Host>();
  Host& host = *owned;
  game.setHost(std::move(owned));
  CMapDraw& map = game.map;
  map.scrollLine = 0.0;
  map.camY = 0.0;
  EXPECT_FALSE(updateGameView(game, 0)) << "no depth reported yet";

  map.deepestRow = 0;
  map.deepestY = 0.0;
  app.exhibitionMode = true;
  EXPECT_TRUE(updateGameView(game, 0));
  EXPECT_DOUBLE_EQ(map.scrollLine, 0.96);

  host.isOnline = true;
  EXPECT_FALSE(updateGameView(game, 0)) << "online, before the players exist";
  EXPECT_EQ(game.view.watchedSlot, -1);
  game.createPlayers();
  for (int slot : {3, 5}) {
    CPlayer& p = game.player(slot);
    p.joined = true;
    p.y = p.maxDepthY = 1000.0 * slot;
  }
  game.localSlot = 3;
  EXPECT_TRUE(updateGameView(game, 0));
  EXPECT_EQ(game.view.watchedSlot, 3) << "the own miner while it plays";
  game.player(3).joined = false;
  EXPECT_TRUE(updateGameView(game, 0));
  EXPECT_EQ(game.view.watchedSlot, 5);
  EXPECT_DOUBLE_EQ(map.scrollLine, 5000.0 - 288.0) << "a new watched player is a cut";
  EXPECT_DOUBLE_EQ(map.camY, map.scrollLine);
}

// The ways out of a finished local game, run through the real frame function: every one of them
// leaves a fresh game behind (players reset, a new world, the record guard clear), so the next
// game can be joined and is recorded, whether the last one counted frames or not.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "client/app/client_app.hpp"
#include "client/base/app.hpp"
#include "client/base/assets/presentation.hpp"
#include "client/base/assets/sound.hpp"
#include "client/base/input/input.hpp"
#include "client/base/records/rankings.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/object_list.hpp"
#include "client/game/objects/player.hpp"
#include "client/game/world/map_draw.hpp"
#include "client/game/world/map_view.hpp"
#include "client/screens/scene.hpp"
#include "client/screens/scene_machine.hpp"
#include "client/screens/title_scene.hpp"
#include "common/clock.hpp"
#include "common/random.hpp"

namespace fs = std::filesystem;

namespace {

enum class Way { Presses, EscapeOnEndScreen, EscapeOnLeaderboard, EscapeTapOnLeaderboard };

const char* wayName(Way w) {
  switch (w) {
    case Way::Presses: return "presses through the leaderboard";
    case Way::EscapeOnEndScreen: return "Escape held on the end screen";
    case Way::EscapeOnLeaderboard: return "Escape held on the leaderboard";
    case Way::EscapeTapOnLeaderboard: return "Escape pressed once on the leaderboard";
  }
  return "";
}

class GameExitTest : public testing::Test {
 protected:
  FreshClientApp fresh_;
  ClientApp& client = *fresh_;

  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::path(testing::TempDir()) / ("dolvek_exit_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    client.input().assignDevices(0, false);
    client.input().applyKeyboardLayouts();
    client.presentation().resetSounds();
    client.rankings().folder = dir.string();
    clock.setUnixBase(1'700'000'000);
    setProcessClock(&clock);
    seedRandom(11);
    setupWorldMap(client.game());
    newWorldMap(client.game());
    client.game().createPlayers();
    client.game().map.difficulty = 1;
    client.scenes().lateCount = 1;  // the frames run without drawing
  }
  void TearDown() override {
    client.game().deleteAllObjects();
    client.scenes() = SceneState{};
    client.game().map.difficulty = 1;
    setProcessClock(nullptr);
    fs::remove_all(dir);
  }

  int digKey() const { return client.input().sources[0].keys[kActionDig]; }

  // One frame of the main loop as far as the game goes: the hold counts, then the frame.
  void frame(bool dig, bool escape = false) {
    int& d = client.input().keyCounts[digKey()];
    d = dig ? d + 1 : 0;
    int& e = client.input().keyCounts[client.input().hotKeys.superend];
    e = escape ? e + 1 : 0;
    client.frame();
    client.scenes().lateCount = 1;
  }

  // From the lobby: the first layout's miner joins. With a depth the game counts frames and is
  // worth a record; without one nobody got below the surface.
  void playUntilDefeat(int depthRow, Scene end) {
    ASSERT_EQ(client.scenes().scene, Lobby);
    frame(true);
    frame(false);
    ASSERT_EQ(client.scenes().scene, Playing);
    CPlayer& p = client.game().player(0);
    ASSERT_TRUE(p.joined);
    CMapDraw& map = client.game().map;
    if (depthRow >= 0) {
      map.deepestRow = depthRow;
      map.deepestY = depthRow * 32.0 + 16;
    }
    map.setBlock(12, 0, kBlockAdamantite);  // a mark the next world must not have
    for (int i = 0; i < 20; ++i) frame(false);
    // Mid-swing when the game ends.
    p.timers[kSwingTimer] = 7;
    p.timers[kSwingLength] = 9;
    if (end == WorldEnd) {
      p.reachedEnd = true;
      client.sceneMachine().finishGame(2);
    } else {
      p.defeated = true;
      client.sceneMachine().finishGame(1);
    }
    ASSERT_EQ(client.scenes().scene, end);
  }

  // Leaves the end screen the given way; returns the scene it settles in.
  Scene leave(Way way) {
    if (way == Way::EscapeOnEndScreen) {
      for (int i = 0; i < 90; ++i) frame(false, true);
      frame(false);
      return client.scenes().scene;
    }
    // Presses every other frame, until the leaderboard (or beyond it for Presses).
    for (int i = 0; i < 400; ++i) {
      const Scene s = client.scenes().scene;
      if (s != Defeat && s != WorldEnd && s != Leaderboard) break;
      if ((way == Way::EscapeOnLeaderboard || way == Way::EscapeTapOnLeaderboard) && s == Leaderboard) break;
      frame(i % 2 == 0);
    }
    if (way == Way::EscapeOnLeaderboard) {
      for (int i = 0; i < 90; ++i) frame(false, true);
    }
    if (way == Way::EscapeTapOnLeaderboard) {
      for (int i = 0; i < 40; ++i) frame(false);  // past the screen's first half second
      frame(false, true);
    }
    frame(false);
    return client.scenes().scene;
  }

  // From the title: OK on はじめる.
  void titleToLobby() {
    ASSERT_EQ(client.scenes().scene, MainMenu);
    client.title().cursor = 0;
    frame(true);
    frame(false);
    ASSERT_EQ(client.scenes().scene, Lobby);
  }

  fs::path dir;
  ManualClock clock{0};
};

}  // namespace

TEST_F(GameExitTest, EveryWayOutOfAnEndScreenLeavesAFreshGame) {
  struct Case {
    Scene end;
    Way way;
    int depthRow;  // −1: nobody left the surface, no frames counted
    Scene lands;
  };
  const Case cases[] = {
      {Defeat, Way::Presses, 40, Lobby},
      {Defeat, Way::Presses, -1, Lobby},
      {WorldEnd, Way::Presses, 40, Lobby},
      {WorldEnd, Way::Presses, -1, Lobby},
      {Defeat, Way::EscapeOnEndScreen, 40, MainMenu},
      {Defeat, Way::EscapeOnEndScreen, -1, MainMenu},
      {WorldEnd, Way::EscapeOnEndScreen, -1, MainMenu},
      {Defeat, Way::EscapeOnLeaderboard, 40, MainMenu},
      {Defeat, Way::EscapeOnLeaderboard, -1, MainMenu},
      {Defeat, Way::EscapeTapOnLeaderboard, 40, MainMenu},
      {WorldEnd, Way::EscapeTapOnLeaderboard, -1, MainMenu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.end == Defeat ? "Defeat, " : "WorldEnd, ") + wayName(c.way) +
                 (c.depthRow >= 0 ? ", frames counted" : ", no frames counted"));
    client.scenes() = SceneState{};
    client.scenes().lateCount = 1;
    client.rankings() = RankingState{};
    client.rankings().folder = dir.string();
    client.game().resetAllPlayers();
    newWorldMap(client.game());
    client.sceneMachine().change(Lobby);
    playUntilDefeat(c.depthRow, c.end);
    EXPECT_EQ(client.scenes().gameFrames > 0, c.depthRow >= 0);

    EXPECT_EQ(leave(c.way), c.lands);

    for (int slot = 0; slot < kPlayerSlots; ++slot) {
      const CPlayer& p = client.game().player(slot);
      EXPECT_FALSE(p.joined || p.defeated || p.reachedEnd) << slot;
      EXPECT_EQ(p.timers[kSwingTimer], 0.0) << slot;
    }
    const CMapDraw& map = client.game().map;
    EXPECT_EQ(map.deepestRow, -1);
    EXPECT_NE(map.getBlock(12, 0), kBlockAdamantite) << "a new world";
    EXPECT_FALSE(client.rankings().recordedThisGame);
    EXPECT_EQ(client.scenes().gameFrames, 0);
    EXPECT_EQ(client.rankings().tables[1].entries.size(), c.depthRow >= 0 ? 1u : 0u) << "only a played game is ranked";
  }
}

TEST_F(GameExitTest, TheNextGameOnTheSameDifficultyIsRecordedAndMarkedNew) {
  for (Way way : {Way::Presses, Way::EscapeOnEndScreen, Way::EscapeOnLeaderboard}) {
    SCOPED_TRACE(wayName(way));
    client.scenes() = SceneState{};
    client.scenes().lateCount = 1;
    client.rankings() = RankingState{};
    client.rankings().folder = dir.string();
    client.game().resetAllPlayers();
    newWorldMap(client.game());
    client.sceneMachine().change(Lobby);

    playUntilDefeat(40, Defeat);
    if (leave(way) == MainMenu) titleToLobby();
    ASSERT_EQ(client.scenes().scene, Lobby);
    playUntilDefeat(90, Defeat);
    for (int i = 0; i < 3; ++i) frame(false);

    const RankingTable& t = client.rankings().tables[1];
    ASSERT_EQ(t.entries.size(), 2u) << "the second game is recorded too";
    ASSERT_GE(t.newestIndex, 0);
    EXPECT_EQ(t.entries[static_cast<size_t>(t.newestIndex)].depth, 90) << "the new mark is on the second game";
    EXPECT_EQ(client.rankings().lastRecordedDifficulty, 1);
  }
}

TEST_F(GameExitTest, AGameNobodyPlayedTakesTheNewMarkOffTheLastRecord) {
  client.sceneMachine().change(Lobby);
  playUntilDefeat(40, Defeat);
  leave(Way::Presses);
  ASSERT_EQ(client.scenes().scene, Lobby);
  playUntilDefeat(-1, Defeat);
  for (int i = 0; i < 3; ++i) frame(false);
  EXPECT_EQ(client.rankings().tables[1].entries.size(), 1u);
  EXPECT_EQ(client.rankings().lastRecordedDifficulty, -1) << "no entry stands for the game just played";
}

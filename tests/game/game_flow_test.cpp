// Pausing by key and by focus, the end screens' timing, their single recording and the way on.
#include "client/screens/game_flow.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "client/app/client_app.hpp"
#include "client/base/app.hpp"
#include "client/base/assets/presentation.hpp"
#include "client/base/assets/sound.hpp"
#include "client/base/input/input.hpp"
#include "client/base/records/rankings.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/object_list.hpp"
#include "client/game/world/map_draw.hpp"
#include "client/screens/scene.hpp"

namespace fs = std::filesystem;

TEST(Pause, KeyPauseSurvivesFocusChangesAndFocusPauseClearsOnReturn) {
  struct Frame {
    bool active;
    bool pressed;
    int expected;
  };
  // Runs frames through the rule the way the scene machine does: prev follows at frame end.
  auto run = [](std::initializer_list<Frame> frames) {
    int prev = 0, pause = 0, i = 0;
    for (const Frame& f : frames) {
      pause = nextPauseState(prev, pause, f.active, f.pressed);
      EXPECT_EQ(pause, f.expected) << "frame " << i;
      prev = pause;
      ++i;
    }
  };
  // Pause key, focus lost and regained, still paused until the next press.
  run({{true, true, 1}, {false, false, 1}, {false, true, 1}, {true, false, 1}, {true, true, 0}});
  // Focus lost pauses; coming back resumes without a key.
  run({{true, false, 0}, {false, false, 2}, {false, false, 2}, {true, false, 0}});
  // A press in the frame the focus goes wins: the pause then needs a press to end.
  run({{false, true, 1}, {true, false, 1}, {true, true, 0}});
}

TEST(EndScreens, FadeIsHiddenForSixtyFramesThenRisesToFull) {
  const std::pair<int, int> cases[] = {{0, 0}, {60, 0}, {61, 2}, {100, 80}, {187, 254}, {188, 255}, {500, 255}};
  for (const auto& [frame, alpha] : cases) EXPECT_EQ(endScreenFade(frame), alpha) << frame;
}

namespace {

class EndScreenTest : public testing::Test {
 protected:
  FreshClientApp fresh_;
  ClientApp& client = *fresh_;

  void SetUp() override {
    client.input().assignDevices(0, false);
    client.presentation().resetSounds();
    client.presentation().soundRegistry().effects["gameover01"] = 1;
    client.presentation().soundRegistry().effects["gameclear01"] = 2;
    dir = fs::path(testing::TempDir()) / "dolvek_end_screen";
    fs::remove_all(dir);
    fs::create_directories(dir);
    client.rankings().folder = dir.string();
    CMapDraw& map = client.game().map;
    map.deepestRow = 522;
    map.deepestY = 522 * 32.0;
    map.difficulty = 2;
    // The way on is pressed through the players' own input sources.
    if (!client.game().playersCreated()) client.game().createPlayers();
  }
  void TearDown() override {
    client.presentation().resetSounds();
    fs::remove_all(dir);
    client.game().map.deepestRow = -1;
    client.game().map.difficulty = 1;
  }

  // One frame as the scene machine runs it, for the end screen of the given kind.
  void frame(int kind) {
    updateEndScreen(client, kind);
    client.scenes().sceneFrame += 1;
    client.scenes().frameCount += 1;
  }

  fs::path dir;
};

}  // namespace

TEST_F(EndScreenTest, RecordsOnceJinglesAtSixtyAndWaitsBeforeLeaving) {
  client.scenes().scene = Defeat;
  client.scenes().sceneFrame = 0;
  client.scenes().gameFrames = 7000;
  int dig = kDefaultLayout0[kActionDig];
  for (int f = 0; f <= 90; ++f) {
    client.input().keyCounts[dig] = f % 2;  // pressing all the time is ignored until frame 91
    frame(1);
    EXPECT_EQ(client.scenes().scene, Defeat) << f;
    if (f < 60) {
      EXPECT_TRUE(client.presentation().effectInstances().empty()) << f;
    }
  }
  ASSERT_EQ(client.presentation().effectInstances().size(), 1u);
  EXPECT_DOUBLE_EQ(client.presentation().effectInstances()[0].volume, 1.0);

  const RankingTable& t = client.rankings().tables[2];
  ASSERT_EQ(t.entries.size(), 1u) << "recorded at frame 1 and only then";
  EXPECT_EQ(t.entries[0].depth, 522);
  EXPECT_EQ(t.entries[0].time, 7002) << "the view still counts frames 0 and 1 of the end screen";
  EXPECT_EQ(t.newestIndex, 0);
  EXPECT_TRUE(fs::exists(dir / "ranking_121_2.dat"));

  client.input().keyCounts[dig] = 1;
  frame(1);
  EXPECT_EQ(client.scenes().scene, Leaderboard);
  EXPECT_EQ(client.scenes().sceneFrame, 1);
}

TEST_F(EndScreenTest, WorldEndJingleAndOnlineGamesAreNotRecorded) {
  client.scenes().scene = WorldEnd;
  for (int f = 0; f <= 60; ++f) frame(2);
  ASSERT_EQ(client.presentation().effectInstances().size(), 1u);
  EXPECT_DOUBLE_EQ(client.presentation().effectInstances()[0].volume, 1.5);
  EXPECT_EQ(client.rankings().tables[2].entries.size(), 1u);

  client.rankings() = RankingState{};
  client.rankings().folder = dir.string();
  client.scenes() = SceneState{};
  client.scenes().scene = Defeat;
  client.scenes().online = true;
  client.input().keyCounts[kDefaultLayout0[kActionDig]] = 1;
  for (int f = 0; f <= 120; ++f) frame(1);
  EXPECT_TRUE(client.rankings().tables[2].entries.empty());
  EXPECT_EQ(client.scenes().scene, Defeat) << "the server starts the next online game";
}

TEST_F(EndScreenTest, OnlyAGameThatGotBelowTheSurfaceIsRecorded) {
  struct Case {
    int deepestRow;
    int gameFrames;
    const char* file;  // nullptr: no file written
  };
  // −1: nobody left the surface (the map's depth is still unset and no frame was counted).
  const Case cases[] = {{-1, 0, nullptr}, {-1, 300, nullptr}, {0, 0, "0<>0<>0<>0<>2<>\n"}, {0, 4, "0<>0<>0<>0<>6<>\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deepestRow);
    EXPECT_EQ(worthRecording(c.deepestRow), c.file != nullptr);
    client.rankings() = RankingState{};
    client.rankings().folder = dir.string();
    fs::remove(dir / "ranking_121_2.dat");
    client.scenes() = SceneState{};
    client.game().map.deepestRow = c.deepestRow;
    client.game().map.deepestY = c.deepestRow * 32.0 + 16;
    client.scenes().scene = Defeat;
    client.scenes().gameFrames = c.gameFrames;
    for (int f = 0; f <= 5; ++f) frame(1);
    const fs::path file = dir / "ranking_121_2.dat";
    EXPECT_EQ(client.rankings().shownDifficulty, 2) << "the leaderboard opens on the game's difficulty either way";
    if (!c.file) {
      EXPECT_TRUE(client.rankings().tables[2].entries.empty());
      EXPECT_FALSE(fs::exists(file));
      EXPECT_FALSE(client.rankings().recordedThisGame);
      continue;
    }
    ASSERT_EQ(client.rankings().tables[2].entries.size(), 1u);
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, c.file);
  }
}

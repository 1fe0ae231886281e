// A whole game of four computer miners on Easy, run by the client's own frame (everything but
// drawing) in a folder of its own: it ends by itself, shows its end screen, and is not ranked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "client/app/client_app.hpp"
#include "client/app/computer_run.hpp"
#include "client/base/records/rankings.hpp"
#include "client/game/game.hpp"
#include "client/game/world/map_draw.hpp"
#include "client/game/world/map_view.hpp"
#include "client/screens/scene.hpp"
#include "common/random.hpp"
#include "platform/system.hpp"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kSeed = 3;
// The game ends well before this (about 15 500 frames on this seed).
constexpr int kFrameBound = 60000;

TEST(WholeGame, FourComputerMinersOnEasyPlayToTheEndAndAreNotRanked) {
  const fs::path dir = fs::path(testing::TempDir()) / ("dolvek_whole_game_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path before = fs::current_path();
  fs::current_path(dir);

  // Headless, the window counts as active: the game never pauses for focus.
  plat::RunOptions ro;
  ro.headless = true;
  ASSERT_EQ(plat::init(ro), 0);
  seedRandom(kSeed);
  {
    FreshClientApp fresh;
    ClientApp& client = *fresh;
    setupWorldMap(client.game());
    newWorldMap(client.game());
    client.game().createPlayers();
    startComputerGame(client, 4, 0);
    int frames = 0;
    for (; frames < kFrameBound && !computerGameOver(client); ++frames) {
      // Drawing is skipped as in a late frame; everything else of the frame runs.
      client.scenes().lateCount = 1;
      client.frame();
    }
    EXPECT_LT(frames, kFrameBound) << computerGameLine(client);
    const Scene end = client.scenes().scene;
    EXPECT_TRUE(end == Defeat || end == WorldEnd) << computerGameLine(client);
    EXPECT_GT(client.game().map.deepestRow, 100) << "the miners dug";
    for (const RankingTable& table : client.rankings().tables)
      EXPECT_TRUE(table.entries.empty()) << "difficulty " << table.difficulty;
  }
  plat::shutdown();
  EXPECT_FALSE(fs::exists(dir / "save" / "ranking_121_0.dat")) << "nothing was written for the game";

  fs::current_path(before);
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace

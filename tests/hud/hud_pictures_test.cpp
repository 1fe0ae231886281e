// Pictures of the HUD over the real art, for a person to look at: one miner, four local miners,
// and the edge lines of an eight-player online game. Written beside the test program; skipped
// when the game's resources have not been built.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "client/assets/images.hpp"
#include "client/assets/sprite_sets.hpp"
#include "client/assets/text.hpp"
#include "client/core/app.hpp"
#include "client/core/scene.hpp"
#include "client/input/input.hpp"
#include "client/objects/object_list.hpp"
#include "client/objects/online_link.hpp"
#include "client/objects/player.hpp"
#include "client/world/map_draw.hpp"
#include "client/world/map_view.hpp"
#include "common/random.hpp"
#include "platform/draw.hpp"
#include "platform/system.hpp"
#include "platform/window.hpp"

namespace {

std::string resourceRoot() {
  const std::string root = std::string(DOLVEK_GAME_DIR) + "/res";
  return std::filesystem::exists(root + "/gui/gauge01.png") && std::filesystem::exists(root + "/font/pelora-P.ttf")
             ? root
             : std::string();
}

class HudPictures : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    root = resourceRoot();
    if (root.empty()) return;
    plat::RunOptions ro;
    ro.headless = true;
    ASSERT_EQ(plat::init(ro), 0);
    plat::WindowConfig wc;
    wc.title = "hud pictures";
    ASSERT_EQ(plat::openWindow(wc), 0);
    loadImages(root);
    makeSpriteSets();
    ASSERT_TRUE(registerFonts(root));
    setupWorldMap();
  }
  static void TearDownTestSuite() {
    if (root.empty()) return;
    plat::closeWindow();
    plat::shutdown();
  }

  void SetUp() override {
    if (root.empty()) GTEST_SKIP() << "the game's resources have not been built";
    resetSceneState();
    resetAppState();
    resetInput();
    assignDevices(0, false);
    applyKeyboardLayouts();
    seedRandom(1234);
    newWorldMap();
    scenes().scene = Playing;
    createPlayers();
    for (int s = 0; s < kPlayerSlots; ++s) player(s).setInputSource(nullptr);
  }
  void TearDown() override {
    scenes().online = false;
    setOnlineLink(nullptr, -1);
    deleteAllObjects();
  }

  // A miner of a local game steered by source `slot`, standing in a lit pocket of the world.
  CPlayer& miner(int slot, int column, int row) {
    CPlayer& p = player(slot);
    p.setInputSource(&input().sources[static_cast<size_t>(slot % 4)]);
    p.joined = true;
    p.nameBounce = 0;
    p.invulnerable = 0;
    standIn(p, column, row);
    return p;
  }

  static void standIn(CPlayer& p, int column, int row) {
    CMapDraw& map = worldMap();
    for (int y = row - 1; y <= row; ++y)
      for (int x = column - 1; x <= column + 1; ++x) map.setBlock(x, y, kBlockAir);
    map.setBlock(column, row + 1, kBlockStone);
    p.x = column * 32 + 16;
    p.y = (row + 1) * 32 - 14;
    p.onGround = true;
    map.spreadLight(column, row, p.armour().light);
  }

  static void giveArmour(CPlayer& p, int tier) {
    p.armourTier = tier;
    p.maxHp = tierRow(tier).maxHp;
    p.hp = p.maxHp;
  }

  // The layers of a game frame from the map to the HUD.
  static void drawGameFrame(double camY, const char* file) {
    // Moves the new players to the live list without running their update.
    scenes().scene = Leaderboard;
    updateObjects();
    scenes().scene = Playing;

    worldMap().camX = 0;
    worldMap().camY = camY;
    plat::setDrawTarget(plat::kBackBuffer);
    plat::clearTarget(plat::rgb(0, 0, 0));
    drawBackground();
    drawMap();
    drawObjectsWorld();
    drawLight();
    drawObjectsOverlay();
    ASSERT_EQ(plat::saveBackBufferPng(file), 0);
  }

  static std::string root;
};

std::string HudPictures::root;

}  // namespace

TEST_F(HudPictures, OneMinerWithExperienceAndBombs) {
  CPlayer& p = miner(0, 12, 8);
  p.pickTier = 3;
  p.pickExp = 40;
  giveArmour(p, 2);
  p.armourExp = 12;
  p.hp = 100;
  p.bombs = 13;
  p.aim = kAimRight;
  worldMap().setBlock(13, 8, kBlockSilver);
  drawGameFrame(8 * 32 - 300, "hud_one_miner.png");
}

TEST_F(HudPictures, FourLocalMiners) {
  CPlayer& first = miner(0, 3, 10);
  first.pickTier = 6;
  first.pickExp = 300;
  giveArmour(first, 5);
  first.bombs = 11;
  first.aim = kAimDown;

  CPlayer& down = miner(1, 9, 10);
  down.defeated = true;
  down.hp = -12;

  CPlayer& frenzied = miner(2, 15, 10);
  frenzied.pickTier = 12;
  frenzied.pickExp = 999;
  giveArmour(frenzied, 4);
  frenzied.frenzy = 600;
  frenzied.frenzyLength = 900;
  frenzied.bombs = 4;
  frenzied.aim = kAimLeft;
  worldMap().setBlock(14, 10, kBlockHardRock);

  CPlayer& low = miner(3, 21, 10);
  giveArmour(low, 1);
  low.hp = 24;
  low.hudBlink = 12;
  low.aim = kAimRight;
  worldMap().setBlock(22, 10, kBlockRevive);

  drawGameFrame(10 * 32 - 300, "hud_four_miners.png");
}

TEST_F(HudPictures, OnlineEdgeLinesForEightPlayers) {
  scenes().online = true;
  setOnlineLink(nullptr, 2);
  app().overlayVisible = true;
  const char* names[] = {"ほりすけ", "Digger", "ぼく", "Mole_Z", "あかね", "Wait", "Rocky", "ねむい"};
  const int rows[] = {40, 12, 14, 300, 16, 10, 13, 70};
  for (int s = 0; s < kPlayerSlots; ++s) {
    CPlayer& p = player(s);
    p.remote = s != 2;
    p.joined = s != 5;
    p.name = names[s];
    p.ping = 20 + 13 * s;
    p.nameBounce = 0;
    p.invulnerable = 0;
    giveArmour(p, s);
    p.pickTier = s + 1;
    p.bombs = s % 3 * 2;
    standIn(p, 4 + 2 * s, rows[s]);
  }
  CPlayer& local = player(2);
  local.setInputSource(&input().sources[0]);
  local.pickExp = 17;
  local.bombs = 7;
  local.aim = kAimRight;
  player(4).frenzy = 300;
  player(6).defeated = true;
  player(6).hp = -40;
  player(7).hp = player(7).maxHp * 0.2;
  drawGameFrame(14 * 32 - 300, "hud_online_edges.png");
}

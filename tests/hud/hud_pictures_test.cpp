// Pictures of the game over the real art, for a person to look at: the HUD with one miner, four
// local miners and the edge lines of an eight-player online game; a miner digging at 300, 800
// and 1,500 m; the four swings in a dark cave; a wall of ores at the glint's brightest. Written
// beside the test program; skipped when the game's resources have not been built.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "client/app/client_app.hpp"
#include "client/base/app.hpp"
#include "client/base/assets/images.hpp"
#include "client/base/assets/sprite_sets.hpp"
#include "client/base/assets/text.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/menu_mouse.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/object_list.hpp"
#include "client/game/objects/online_link.hpp"
#include "client/game/objects/player.hpp"
#include "client/game/world/map_draw.hpp"
#include "client/game/world/map_view.hpp"
#include "client/screens/scene.hpp"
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
  // The suite's own client, and its game: the world the pictures show, under the camera its
  // text is placed by.
  static ClientApp& client() { return **fresh; }
  static Game& game() { return client().game(); }

  static void SetUpTestSuite() {
    // Made before the art is loaded, so the art goes into its presentation.
    fresh = std::make_unique<FreshClientApp>();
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
    setupWorldMap(game());
  }
  static void TearDownTestSuite() {
    // Gone while the window still is: its presentation frees the art it holds.
    fresh.reset();
    if (root.empty()) return;
    plat::closeWindow();
    plat::shutdown();
  }

  void SetUp() override {
    if (root.empty()) GTEST_SKIP() << "the game's resources have not been built";
    client().scenes() = SceneState{};
    client().app() = AppState{};
    game().input = defaultInputState();
    client().menuMouse() = MenuMouseState{};
    game().input.assignDevices(0, false);
    game().input.applyKeyboardLayouts();
    seedRandom(1234);
    newWorldMap(game());
    client().scenes().scene = Playing;
    game().createPlayers();
    for (int s = 0; s < kPlayerSlots; ++s) game().player(s).setInputSource(nullptr);
  }
  void TearDown() override {
    client().scenes().online = false;
    game().setOnlineLink(nullptr, -1);
    game().deleteAllObjects();
  }

  // A miner of a local game steered by source `slot`, standing in a lit pocket of the world.
  CPlayer& miner(int slot, int column, int row) {
    CPlayer& p = game().player(slot);
    p.setInputSource(&game().input.sources[static_cast<size_t>(slot % 4)]);
    p.joined = true;
    p.nameBounce = 0;
    p.invulnerable = 0;
    standIn(p, column, row);
    return p;
  }

  static void standIn(CPlayer& p, int column, int row) {
    CMapDraw& map = game().map;
    for (int y = row - 1; y <= row; ++y)
      for (int x = column - 1; x <= column + 1; ++x) map.setBlock(x, y, kBlockAir);
    map.setBlock(column, row + 1, kBlockStone);
    p.x = column * 32 + 16;
    p.y = (row + 1) * 32 - 14;
    p.onGround = true;
    map.spreadLight(column, row, p.armour().light);
  }

  // The world generated down to `row`, as the deepest miner's descent generates it.
  static void generateDownTo(int row) {
    CMapDraw& map = game().map;
    for (int y = 0; y <= row + 40; ++y) map.advanceDepth(y * 32.0, true);
  }

  // A shaft dug straight down column `column` to `row` by a miner with lamp `light`: open and lit
  // along its last `length` rows, the way the miner left it.
  static void digShaft(int column, int row, int length, int light) {
    CMapDraw& map = game().map;
    for (int y = row - length; y <= row; ++y) {
      map.setBlock(column, y, kBlockAir);
      map.spreadLight(column, y, light);
    }
  }

  static void swingHalfway(CPlayer& p) {
    p.timers[kSwingLength] = 12;
    p.timers[kSwingTimer] = 6;
  }

  static void giveArmour(CPlayer& p, int tier) {
    p.armourTier = tier;
    p.maxHp = tierRow(tier).maxHp;
    p.hp = p.maxHp;
  }

  // The layers of a game frame from the map to the HUD.
  static void drawGameFrame(double camY, const std::string& file) {
    // Moves the new players to the live list without running their update.
    client().scenes().scene = Leaderboard;
    game().updateObjects();
    client().scenes().scene = Playing;

    game().map.camX = 0;
    game().map.camY = camY;
    plat::setDrawTarget(plat::kBackBuffer);
    plat::clearTarget(plat::rgb(0, 0, 0));
    drawBackground(game());
    drawMap(game());
    game().drawObjectsWorld();
    drawLight(game());
    game().drawObjectsOverlay();
    ASSERT_EQ(plat::saveBackBufferPng(file.c_str()), 0);
  }

  static std::string root;
  static std::unique_ptr<FreshClientApp> fresh;
};

std::string HudPictures::root;
std::unique_ptr<FreshClientApp> HudPictures::fresh;

}  // namespace

// The HUD is drawn over whatever is behind it: the sky, dirt near the surface, a dark cave.
struct Backdrop {
  const char* name;
  int row;  // the miners' row
};
const Backdrop kBackdrops[] = {{"sky", -1}, {"dirt", 10}, {"cave", 130}};

TEST_F(HudPictures, OneMinerWithExperienceAndBombs) {
  generateDownTo(140);
  for (Backdrop b : kBackdrops) {
    CPlayer& p = miner(0, 12, b.row);
    p.pickTier = 3;
    p.pickExp = 40;
    giveArmour(p, 2);
    p.armourExp = 12;
    p.hp = 100;
    p.bombs = 13;
    p.aim = kAimRight;
    game().map.setBlock(13, b.row, kBlockSilver);
    drawGameFrame(b.row * 32 - 300, std::string("hud_one_miner_") + b.name + ".png");
  }
}

TEST_F(HudPictures, FourLocalMiners) {
  generateDownTo(140);
  for (Backdrop b : kBackdrops) {
    const int row = b.row;
    CPlayer& first = miner(0, 3, row);
    first.pickTier = 6;
    first.pickExp = 300;
    giveArmour(first, 5);
    first.bombs = 11;
    first.aim = kAimDown;

    CPlayer& down = miner(1, 9, row);
    down.defeated = true;
    down.hp = -12;

    CPlayer& frenzied = miner(2, 15, row);
    frenzied.pickTier = 12;
    frenzied.pickExp = 999;
    giveArmour(frenzied, 4);
    frenzied.frenzy = 600;
    frenzied.frenzyLength = 900;
    frenzied.bombs = 4;
    frenzied.aim = kAimLeft;
    game().map.setBlock(14, row, kBlockHardRock);

    CPlayer& low = miner(3, 21, row);
    giveArmour(low, 1);
    low.hp = 24;
    low.hudBlink = 12;
    low.aim = kAimRight;
    game().map.setBlock(22, row, kBlockRevive);

    drawGameFrame(row * 32 - 300, std::string("hud_four_miners_") + b.name + ".png");
  }
}

TEST_F(HudPictures, OnlineEdgeLinesForEightPlayers) {
  client().scenes().online = true;
  game().setOnlineLink(nullptr, 2);
  client().app().overlayVisible = true;
  const char* names[] = {"ほりすけ", "Digger", "ぼく", "Mole_Z", "あかね", "Wait", "Rocky", "ねむい"};
  const int rows[] = {40, 12, 14, 300, 16, 10, 13, 70};
  for (int s = 0; s < kPlayerSlots; ++s) {
    CPlayer& p = game().player(s);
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
  CPlayer& local = game().player(2);
  local.setInputSource(&game().input.sources[0]);
  local.pickExp = 17;
  local.bombs = 7;
  local.aim = kAimRight;
  game().player(4).frenzy = 300;
  game().player(6).defeated = true;
  game().player(6).hp = -40;
  game().player(7).hp = game().player(7).maxHp * 0.2;
  drawGameFrame(14 * 32 - 300, "hud_online_edges.png");
}

// One miner deep in the world, swinging down at the bottom of the shaft it dug, with its
// armour and pickaxe of that depth: what a player sees at 300, 800 and 1,500 m.
TEST_F(HudPictures, MinerDeepInTheWorld) {
  struct Depth {
    int row, pickTier, armourTier;
  };
  for (Depth d : {Depth{300, 6, 5}, Depth{800, 11, 10}, Depth{1500, 16, 15}}) {
    SCOPED_TRACE(d.row);
    newWorldMap(game());
    generateDownTo(d.row);
    CPlayer& p = game().player(0);
    p.setInputSource(&game().input.sources[0]);
    p.joined = true;
    p.nameBounce = 0;
    p.invulnerable = 0;
    p.pickTier = d.pickTier;
    giveArmour(p, d.armourTier);
    p.hp = p.maxHp * 0.7;
    p.bombs = 6;
    p.aim = kAimDown;
    swingHalfway(p);
    digShaft(12, d.row, 14, p.armour().light);
    p.x = 12 * 32 + 16;
    p.y = (d.row + 1) * 32 - 14;
    p.onGround = true;
    drawGameFrame(d.row * 32 - 300, "world_depth_" + std::to_string(d.row) + ".png");
  }
}

// The four aims half-way through a swing: on the surface against the sky, and in a cave lit only
// by a first armour's lamp.
TEST_F(HudPictures, SwingsOnTheSurfaceAndInADarkCave) {
  generateDownTo(140);
  CMapDraw& map = game().map;
  const int caveRow = 130;
  for (int y = caveRow - 6; y <= caveRow + 1; ++y)
    for (int x = 0; x < 25; ++x) map.setBlock(x, y, kBlockStone);
  const int aims[] = {kAimRight, kAimUp, kAimLeft, kAimDown};
  for (int row : {-1, caveRow}) {
    for (int s = 0; s < 4; ++s) {
      CPlayer& p = miner(s, 3 + 6 * s, row);
      giveArmour(p, 0);
      p.aim = aims[s];
      p.facingLeft = aims[s] == kAimLeft;
      swingHalfway(p);
    }
    drawGameFrame(row * 32 - 300, row < 0 ? "world_swings_on_the_surface.png" : "world_swings_in_a_cave.png");
  }
}

// Every ore and item of the world in one lit wall, drawn on the frame the glint is brightest.
TEST_F(HudPictures, OresAtTheGlintPeak) {
  CMapDraw& map = game().map;
  const uint8_t ores[] = {kBlockBauxite, kBlockCopper,   kBlockLead,     kBlockIron,      kBlockSilver,
                          kBlockGold,    kBlockPlatinum, kBlockCobalt,   kBlockMithril,   kBlockTitanium,
                          kBlockOrichalcum, kBlockAdamantite, kBlockRevive, kBlockGunpowder, kBlockDiamond};
  const int top = 20;
  int i = 0;
  for (int y = top; y < top + 19; ++y)
    for (int x = 0; x < 25; ++x) {
      map.setBlock(x, y, ores[i++ % std::size(ores)]);
      map.setLight(x, y, CMap::kMaxLight);
    }
  client().app().loopFrame = 10;  // the shine's middle picture
  drawGameFrame(top * 32, "world_ores_at_glint_peak.png");
}

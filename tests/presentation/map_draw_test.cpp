// The drawing world map: quarter and crack rules, stand-in squares, shine, the light screen,
// dig feedback, and two pictures of the real art for looking at.
#include "client/game/world/map_draw.hpp"

#include <gtest/gtest.h>

#include "client/app/client_app.hpp"
#include "client/base/assets/images.hpp"
#include "client/base/assets/presentation.hpp"
#include "client/base/assets/sound.hpp"
#include "client/base/assets/sprite_sets.hpp"
#include "client/game/game.hpp"
#include "client/game/game_host.hpp"
#include "client/game/world/world_effects.hpp"
#include "common/random.hpp"
#include "platform/draw.hpp"
#include "platform/sound.hpp"
#include "platform/window.hpp"
#include "test_support.hpp"

namespace {

// Reads one pixel of the current draw target and drops its alpha byte; `at` throws rather than
// reading past an empty result.
uint32_t pixel(int x, int y) { return plat::readTargetPixels(x, y, 1, 1).at(0) & 0xFFFFFF; }
// Takes the green channel alone, which stands for the brightness of the grey and white pictures
// these tests check.
int grey(uint32_t p) { return (p >> 8) & 255; }

// The expected index is (qx mod 2) + 2 × (qy mod 2) with both moduli taken as 0 or 1, so (-1, -30)
// gives 1 + 0 = 1 and (-2, -1) gives 0 + 2 = 2.
TEST(MapDrawRules, QuarterIndexTakesNonNegativeModuli) {
  struct Case {
    int qx, qy, q;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 2}, {1, 1, 3}, {-1, -1, 3}, {-2, -1, 2}, {-1, -30, 1}, {-4, -8, 0}};
  for (const Case& c : cases) EXPECT_EQ(CMapDraw::quarterIndex(c.qx, c.qy), c.q) << c.qx << "," << c.qy;
}

// The stages are fixed cases, not a formula: at durability 160 they step by tenths (16 gives 1, 80
// gives 5, 159 gives 9), while tiny durabilities jump to late stages.
TEST(MapDrawRules, CrackStagesAndLightLevels) {
  struct Crack {
    int damage, durability, stage;
  } cracks[] = {{1, 2, 9}, {5, 160, 0}, {16, 160, 1}, {80, 160, 5}, {159, 160, 9}, {3, 4, 9}, {1, 4, 3}, {1, 1, 9}};
  for (const Crack& c : cracks)
    EXPECT_EQ(CMapDraw::crackStage(c.damage, c.durability), c.stage) << c.damage << "/" << c.durability;
  // From light 1 the brightness climbs by about 42 per level and stays at 255 from light 7 up, 127
  // included.
  const int levels[] = {0, 21, 63, 106, 148, 191, 233, 255, 255};
  for (int light = 0; light < 9; ++light) EXPECT_EQ(CMapDraw::lightBrightness(light), levels[light]) << light;
  EXPECT_EQ(CMapDraw::lightBrightness(127), 255);
}

class MapDrawTest : public ::testing::Test {
 protected:
  // The client whose presentation the map draws and sounds with, and whose game hears the digs.
  FreshClientApp client;

  void SetUp() override {
    currentPresentation().resetImageRegistry();
    currentPresentation().resetSounds();
    seedRandom(11);
    map = std::make_unique<CMapDraw>();
    map->setupTable();
    map->newWorld();
    plat::setDrawTarget(plat::kBackBuffer);
    plat::clearTarget(plat::rgb(0, 0, 0));
  }
  void TearDown() override {
    currentPresentation().resetImageRegistry();
    currentPresentation().resetSounds();
    // Closing the output here covers the dig test, which opens it.
    plat::closeSound();
  }
  std::unique_ptr<CMapDraw> map;
};

// A new world and a cleared one both put the camera at -480, whatever it was before.
TEST_F(MapDrawTest, NewAndClearedWorldsPutTheCameraAtTheScrollLine) {
  EXPECT_EQ(map->camY, -480.0);
  map->camY = 1234.0;
  map->clearWorld();
  EXPECT_EQ(map->camY, -480.0);
  EXPECT_TRUE(map->mayGenerate()) << "a map of no game";
  // The host is a stub: the game is always playing, and only `isOnline` changes, which is what
  // `mayGenerate` is checked against.
  struct Host : GameHost {
    GameStage stage() const override { return GameStage::Playing; }
    bool online() const override { return isOnline; }
    void joined() override {}
    void ended(int) override {}
    bool isOnline = false;
  } host;
  map->setHost(&host);
  EXPECT_TRUE(map->mayGenerate());
  host.isOnline = true;
  EXPECT_FALSE(map->mayGenerate());
  // Unhooks the stack-allocated host so the map holds no pointer to it once the test returns.
  map->setHost(nullptr);
}

TEST_F(MapDrawTest, MissingChipsAreGreenSquaresThatStillCrackAndShine) {
  // The crack sheet is ten 32-pixel frames side by side. Only the last, stage 9, is magenta, so a
  // magenta cell shows that stage 9 was chosen.
  std::vector<uint32_t> cracks(320 * 32, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 288; x < 320; ++x) cracks[y * 320 + x] = 0xFFFF00FF;  // stage 9 only
  currentPresentation().imageRegistry().images["breakpend"] = plat::makeImageFromPixels(320, 32, cracks.data());
  // The shine sheet is 64 frames of 32 pixels. Only frame 0 is white, so a glint appears only
  // while that frame is shown.
  std::vector<uint32_t> shine(2048 * 32, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) shine[y * 2048 + x] = 0xFFFFFFFF;  // frame 0 only
  currentPresentation().imageRegistry().images["blockshine01"] = plat::makeImageFromPixels(2048, 32, shine.data());

  // With the camera at the origin, cell (x, y) covers pixels x × 32 to x × 32 + 31, and the same
  // for y.
  map->camX = 0;
  map->camY = 0;
  map->setBlock(3, 1, kBlockDirt);
  map->setDamage(3, 1, 1);
  map->setBlock(4, 1, kBlockDirt);
  map->setDamage(4, 1, 0);
  map->setBlock(6, 1, kBlockGold);
  map->setDamage(6, 1, 0);
  map->drawMap(0);
  EXPECT_EQ(pixel(3 * 32 + 8, 32 + 8), 0xFF00FFu);
  EXPECT_EQ(pixel(3 * 32 + 24, 32 + 24), 0xFF00FFu);
  EXPECT_EQ(pixel(4 * 32 + 8, 32 + 8), 0x32B414u);
  uint32_t glint = pixel(6 * 32 + 16, 32 + 16);
  // The glint's grey is checked against (180 × 255 + 75 × 180) / 255 = 232, within 3 levels.
  EXPECT_NEAR(grey(glint), (180 * 255 + 75 * 180) / 255, 3);

  plat::clearTarget(plat::rgb(0, 0, 0));
  map->drawMap(20);  // shine frame 10: no glint
  EXPECT_EQ(map->shineFrame, 10);
  EXPECT_EQ(pixel(6 * 32 + 16, 32 + 16), 0x32B414u);
}

TEST_F(MapDrawTest, LightScreenDarkensUnlitCellsAndFadesSmoothly) {
  map->camX = 0;
  // This camera puts row 300 at screen y 300, so the lamp cell's centre lies at y 316.
  map->camY = 300 * 32 - 300;
  for (int y = 297; y <= 303; ++y)
    for (int x = 9; x <= 15; ++x) map->setBlock(x, y, kBlockAir);
  map->spreadLight(12, 300, 9);
  map->drawMap(0);
  // A white picture under the overlay leaves only the light's own multiplier to read: 255 at the
  // lamp and 0 in the unlit stone eight rows up.
  plat::clearTarget(plat::rgb(255, 255, 255));
  map->drawLight();
  const int cy = 300 * 32 + 16 - static_cast<int>(map->camY);
  EXPECT_EQ(grey(pixel(12 * 32 + 16, cy)), 255);
  EXPECT_EQ(grey(pixel(2 * 32 + 16, cy - 8 * 32)), 0);
  // Light 9, 8, … away from the lamp: brightness falls cell by cell and between cell centres.
  int previous = 256;
  // The samples run 8 pixels apart, from the lamp's centre out past the pocket's edge. Each must
  // be no brighter than the one before.
  for (int x = 12 * 32 + 16; x < 22 * 32; x += 8) {
    int g = grey(pixel(x, cy));
    EXPECT_LE(g, previous) << "x " << x;
    previous = g;
  }
  // x 544 is the border between cells 16 and 17. Its grey must lie strictly between the two cell
  // centres' greys.
  int mid = grey(pixel(17 * 32, cy));  // halfway between two cells of different light
  EXPECT_GT(mid, grey(pixel(17 * 32 + 16, cy)));
  EXPECT_LT(mid, grey(pixel(16 * 32 + 16, cy)));
}

struct DustCall {
  double x, y;
  int id, result;
  DigMode mode;
};
// Shared by every DigRecorder; the dig test clears it before it starts.
std::vector<DustCall> dustCalls;

// Notes the dust of digs and sounds them as the client's game view does.
struct DigRecorder : GameEvents {
  void dust(const CMap&, double x, double y, int id, int result, DigMode mode) override {
    dustCalls.push_back({x, y, id, result, mode});
  }
  // Sounds go on to the game's world effects, so they land in the presentation's effect instances,
  // where the test reads them.
  void digSound(const std::string& name, double volume, double px, double py) override {
    view->digSound(name, volume, px, py);
  }
  explicit DigRecorder(Game& game) : view(makeWorldEffects(game)) {}
  std::unique_ptr<GameEvents> view;
};

TEST_F(MapDrawTest, DigsSoundAndThrowDust) {
  ASSERT_EQ(plat::openSound(true), 0);
  TempDir dir;
  // Each effect has its own sample rate, so `lastRate` can tell which one the newest instance
  // plays.
  const std::pair<const char*, int> effects[] = {
      {"mine_unable", 11025}, {"mine_stone01", 22050}, {"mine_dirt01", 12000}, {"water01", 16000}};
  for (auto [name, rate] : effects) writeWav(dir.path() / "se" / (std::string(name) + ".wav"), rate, 100, 300);
  ASSERT_TRUE(loadSounds(dir.str()));
  dustCalls.clear();
  DigRecorder events(client->game());
  map->setEvents(&events);
  auto lastRate = [] { return plat::soundFrequency(currentPresentation().effectInstances().back().handle); };

  map->setBlock(5, 50, kBlockObsidian);
  // Obsidian makes no progress yet returns 1. It still plays mine_unable and throws dust from the
  // cell's centre, 5 × 32 + 16.
  EXPECT_EQ(map->dig(5, 50, 0, 5), 1);  // no progress, still a sound and dust
  EXPECT_EQ(lastRate(), 11025);
  ASSERT_EQ(dustCalls.size(), 1u);
  EXPECT_EQ(dustCalls[0].x, 5 * 32 + 16);
  EXPECT_EQ(dustCalls[0].y, 50 * 32 + 16);
  EXPECT_EQ(dustCalls[0].id, kBlockObsidian);

  map->setBlock(6, 50, kBlockDirt);
  map->setDamage(6, 50, 0);
  EXPECT_EQ(map->dig(6, 50, 0, 0), 1);  // amount 0: sound without dust
  EXPECT_EQ(dustCalls.size(), 1u);
  // A dig of 5 on undamaged dirt returns 2 and plays mine_dirt01 at full volume.
  EXPECT_EQ(map->dig(6, 50, 0, 5), 2);
  EXPECT_EQ(lastRate(), 12000);
  EXPECT_EQ(currentPresentation().effectInstances().back().volume, 1.0);
  EXPECT_EQ(dustCalls.back().id, kBlockDirt);
  EXPECT_EQ(dustCalls.back().result, 2);
  EXPECT_EQ(dustCalls.back().mode, DigMode::Normal);

  size_t before = currentPresentation().effectInstances().size();
  // The dirt is gone after result 2, so digging the air again gives 0 with no sound.
  EXPECT_EQ(map->dig(6, 50, 0, 5), 0);  // now air: nothing
  map->setBlock(7, 50, kBlockWater);
  EXPECT_EQ(map->dig(7, 50, 9, 9), 0);  // a fluid outside a blast
  EXPECT_EQ(currentPresentation().effectInstances().size(), before);
  // In explosion mode the water gives way, and its sound is positional at half volume.
  EXPECT_EQ(map->dig(7, 50, 0, 4, DigMode::Explosion), 2);
  EXPECT_EQ(dustCalls.back().mode, DigMode::Explosion);
  EXPECT_EQ(lastRate(), 16000);
  EXPECT_EQ(currentPresentation().effectInstances().back().volume, 0.5);
  EXPECT_TRUE(currentPresentation().effectInstances().back().positional);
}

// Pictures of the real art for a person to look at; written beside the test program.
TEST_F(MapDrawTest, PicturesOfTheSurfaceAndALampLitPocket) {
  std::string root = builtResourceRoot();
  if (root.empty()) GTEST_SKIP() << "the game's resources have not been built";
  loadImages(root);
  makeSpriteSets();

  map->drawBackground();
  map->drawMap(0);
  map->drawLight();
  // The pictures are written to the working directory. The pixel checks guard them against a blank
  // or wrong frame.
  ASSERT_EQ(plat::saveBackBufferPng("fresh_world.png"), 0);
  EXPECT_EQ(pixel(400, 10), 0x32B4FFu);  // open sky at the top

  map->camY = 300 * 32 - 300;
  for (int y = 298; y <= 302; ++y)
    for (int x = 8; x <= 16; ++x) map->setBlock(x, y, kBlockAir);
  map->spreadLight(12, 300, 10);
  // This cracked cell lies just past the pocket's right edge, so the picture shows cracks inside
  // the lamp's light.
  map->setDamage(17, 300, 2);
  plat::clearTarget(plat::rgb(0, 0, 0));
  map->drawBackground();
  map->drawMap(0);
  map->drawLight();
  ASSERT_EQ(plat::saveBackBufferPng("row300_lamp.png"), 0);
  EXPECT_EQ(pixel(20, 20), 0u);  // darkness far from the lamp
}

}  // namespace

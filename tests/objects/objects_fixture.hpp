// A small world for the miner tests: a game of the test's own over a plain map that throws mine
// dust like the client's, the eight players over it, keyboard source 0 for slot 0, and helpers
// to build terrain and to hold keys across frames.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "client/app/client_app.hpp"
#include "client/app/scene_host.hpp"
#include "client/base/app.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/menu_mouse.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/object_list.hpp"
#include "client/game/objects/player.hpp"
#include "client/game/objects/player_hud.hpp"
#include "client/game/world/mine_dust.hpp"
#include "client/screens/scene.hpp"
#include "client/screens/scene_machine.hpp"
#include "common/clock.hpp"
#include "common/random.hpp"

class DustyMap : public CMap {
 public:
  explicit DustyMap(Game& game) : game_(game) {}
  void spawnDust(double px, double py, int blockId, int result, DigMode mode) override {
    spawnMineDust(game_, *this, px, py, blockId, result, mode);
  }

 private:
  Game& game_;
};

class ObjectsTest : public testing::Test {
 protected:
  void SetUp() override {
    game.setHost(makeSceneHost(client->scenes(), client->sceneMachine()));
    client->scenes() = SceneState{};
    client->app() = AppState{};
    game.input = defaultInputState();
    client->menuMouse() = MenuMouseState{};
    game.input.assignDevices(0, false);
    game.input.applyKeyboardLayouts();
    seedRandom(7);
    clock.setUnixBase(1'700'000'000);
    setProcessClock(&clock);
    map = std::make_unique<DustyMap>(game);
    map->setupTable();
    client->scenes().scene = Playing;
    game.createPlayers(map.get(), &camX, &camY);
  }

  void TearDown() override {
    game.deleteAllObjects();
    setProcessClock(nullptr);
  }

  // Cells x0…x1, y0…y1 (inclusive) become id.
  void fill(int x0, int y0, int x1, int y1, uint8_t id) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) map->setBlock(x, y, id);
  }

  // Slot 0 playing, standing on the top of row floorRow at column 6, without the start's
  // invulnerability.
  CPlayer& standingMiner(int floorRow = 5, int slot = 0) {
    CPlayer& p = game.player(slot);
    p.joined = true;
    p.invulnerable = 0;
    p.x = 6 * 32 + 16;
    p.y = floorRow * 32 - 14;
    p.safeX = p.x;
    p.safeY = p.y;
    return p;
  }

  int keyOf(int action) const { return game.input.sources[0].keys[static_cast<size_t>(action)]; }
  void hold(int action) { held.insert(keyOf(action)); }
  void release(int action) {
    held.erase(keyOf(action));
    game.input.keyCounts[static_cast<size_t>(keyOf(action))] = 0;
  }
  // One frame: held keys count up as the input sampling would, then the objects update.
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      for (int code : held) game.input.keyCounts[static_cast<size_t>(code)] += 1;
      game.updateObjects();
    }
  }

  // The test's own client, made before anything built from it; the test's own game over its
  // input, mouse and loop state; its scenes steer the game.
  FreshClientApp client;
  HudScreen hud;
  Game game{client->input(), client->menuMouse(), client->app(), hud};
  ManualClock clock{0};
  std::unique_ptr<DustyMap> map;
  double camX = 0.0;
  double camY = -480.0;
  std::set<int> held;
};

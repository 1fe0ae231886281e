// A whole local game of computer miners played in process, without drawing: the objects' frame
// and the camera as the client runs them, with the computer's decision work timed per miner.
#pragma once
#include <algorithm>
#include <ctime>
#include <memory>

#include "client/app/client_app.hpp"
#include "client/game/computer/computer_miner.hpp"
#include "client/game/game.hpp"
#include "client/game/game_view.hpp"
#include "client/game/objects/player.hpp"
#include "client/game/world/map_draw.hpp"
#include "client/game/world/map_view.hpp"
#include "client/screens/scene.hpp"
#include "client/screens/scene_machine.hpp"
#include "common/random.hpp"

// Times the computer's look, plan and steering of one miner, in processor time: on a loaded
// machine the wall clock would count the frames the process was not running.
class TimedComputer final : public MinerControl {
 public:
  TimedComputer(const CPlayer& miner, double& totalMs, double& worstMs)
      : inner_(miner, true), totalMs_(totalMs), worstMs_(worstMs) {}
  void beginFrame() override {
    const std::clock_t t0 = std::clock();
    inner_.beginFrame();
    const double ms = 1000.0 * static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
    totalMs_ += ms;
    worstMs_ = std::max(worstMs_, ms);
  }
  int held(int action) const override { return inner_.held(action); }
  bool joinPressed() const override { return inner_.joinPressed(); }
  bool computer() const override { return true; }

 private:
  ComputerControl inner_;
  double& totalMs_;
  double& worstMs_;
};

struct ComputerGameResult {
  int result = 0;  // 0 still on at the frame limit, 1 defeated, 2 the world's end
  int deepestMetres = 0;
  int frames = 0;
  double decisionMs = 0.0;  // summed over every miner and frame
  double worstMs = 0.0;
  long long minerFrames = 0;
  const char* endedBy = "frame limit";  // what downed the last miner, or the world's end
};

// What most likely downed a miner in the frame it fell: the hazard it is in, lagging above the
// view, a hard landing, or else the drain of time.
inline const char* downedBy(const Game& game, const CPlayer& p, double vyBefore) {
  const CMap& map = game.map;
  const int kind = map.blockType(map.blockAtPixel(p.x, p.y)).kind;
  if (kind == kKindLava) return "lava";
  if (kind == kKindAcid) return "acid";
  if (game.map.camY >= p.y) return "left above the view";
  if (vyBefore >= 12.0) return "fall";
  return "drain";
}

inline ComputerGameResult playComputerGame(uint32_t seed, int miners, int difficulty, int frameLimit) {
  seedRandom(seed);
  FreshClientApp fresh;
  ClientApp& client = *fresh;
  Game& game = client.game();
  setupWorldMap(game);
  newWorldMap(game);
  game.createPlayers();
  game.map.difficulty = difficulty;
  ComputerGameResult r;
  for (int s = 0; s < miners; ++s) {
    CPlayer& p = game.player(s);
    p.setComputer(std::make_unique<TimedComputer>(p, r.decisionMs, r.worstMs));
  }
  SceneState& scenes = client.scenes();
  client.sceneMachine().change(Lobby);
  for (int f = 0; f < frameLimit; ++f) {
    bool down[kPlayerSlots];
    double vy[kPlayerSlots];
    for (int s = 0; s < miners; ++s) down[s] = game.player(s).defeated, vy[s] = game.player(s).vy;
    game.updateObjects();
    for (int s = 0; s < miners; ++s) {
      const CPlayer& p = game.player(s);
      if (p.joined && p.defeated && !down[s]) r.endedBy = downedBy(game, p, vy[s]);
    }
    game.touchObjects();
    if (scenes.scene == Defeat || scenes.scene == WorldEnd) break;
    if (scenes.scene == Playing && updateGameView(game, scenes.frameCount)) scenes.gameFrames += 1;
    scenes.frameCount += 1;
    for (int s = 0; s < miners; ++s) r.minerFrames += game.player(s).joined ? 1 : 0;
  }
  r.result = scenes.scene == WorldEnd ? 2 : scenes.scene == Defeat ? 1 : 0;
  if (r.result == 2) r.endedBy = "the world's end";
  r.deepestMetres = game.map.deepestRow + 1;
  r.frames = scenes.gameFrames;
  return r;
}

// The game's host over the scene state.
#include "client/app/scene_host.hpp"

#include "client/screens/scene.hpp"
#include "client/screens/scene_machine.hpp"

namespace {
// Answers the game's questions from the live scene state and forwards its join and end events to
// the machine. It holds references, so both must outlive it.
class SceneHost : public GameHost {
 public:
  SceneHost(SceneState& scenes, SceneMachine& machine) : scenes_(scenes), machine_(machine) {}

  // Scenes without a stage of their own report Other.
  GameStage stage() const override {
    switch (scenes_.scene) {
      case MainMenu: return GameStage::Menu;
      case Lobby: return GameStage::Lobby;
      case Playing: return GameStage::Playing;
      case Leaderboard: return GameStage::Records;
      default: return GameStage::Other;
    }
  }

  bool online() const override { return scenes_.online; }

  void joined() override {
    // Only a join arriving from the lobby zeroes the scene frame, and that happens before the
    // machine changes scene.
    if (scenes_.scene == Lobby) scenes_.sceneFrame = 0;
    machine_.change(Playing);
  }

  void ended(int result) override { machine_.finishGame(result); }

 private:
  SceneState& scenes_;
  SceneMachine& machine_;
};
}  // namespace

std::unique_ptr<GameHost> makeSceneHost(SceneState& scenes, SceneMachine& machine) {
  return std::make_unique<SceneHost>(scenes, machine);
}

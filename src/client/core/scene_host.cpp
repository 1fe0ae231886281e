// The game's host over the scene state.
#include "client/core/scene_host.hpp"

#include "client/core/scene.hpp"

namespace {
class SceneHost : public GameHost {
 public:
  GameStage stage() const override {
    // The stage the game sees; scenes without their own stage, such as Defeat or Config, report
    // Other.
    switch (scenes().scene) {
      case MainMenu: return GameStage::Menu;
      case Lobby: return GameStage::Lobby;
      case Playing: return GameStage::Playing;
      case Leaderboard: return GameStage::Records;
      default: return GameStage::Other;
    }
  }

  bool online() const override { return scenes().online; }

  void joined() override {
    SceneState& sc = scenes();
    if (sc.scene == Lobby) sc.sceneFrame = 0;
    // Playing is entered even when it is already current, since change always calls the screen's
    // enter.
    changeScene(Playing);
  }

  // Forwards to the scene machine's finishGame.
  void ended(int result) override { endGame(result); }
};
}  // namespace

std::unique_ptr<GameHost> makeSceneHost() { return std::make_unique<SceneHost>(); }

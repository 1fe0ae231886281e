// The headless game of computer miners.
#include "client/app/computer_run.hpp"

#include "client/app/client_app.hpp"
#include "client/game/computer/computer_seats.hpp"
#include "client/game/game.hpp"
#include "client/game/world/map_draw.hpp"
#include "client/screens/first_game_tips.hpp"
#include "client/screens/scene.hpp"
#include "client/screens/scene_machine.hpp"

namespace {
// The end screen's banner has faded in fully by then.
constexpr int kEndShownFrames = 200;
}  // namespace

void startComputerGame(ClientApp& client, int miners, int difficulty) {
  Game& game = client.game();
  // Only 0 to 3 replace both the map's difficulty and the local one; -1 or any other value leaves
  // them as they were.
  if (difficulty >= 0 && difficulty <= 3) {
    game.map.difficulty = difficulty;
    client.scenes().localDifficulty = difficulty;
  }
  for (int i = 0; i < miners; ++i) addComputerMiner(game, true);
  // Computers alone: nobody to teach.
  client.tips().allowed = false;
  client.sceneMachine().change(Lobby);
}

// The run stops once the scene is Defeat or WorldEnd and its sceneFrame has reached
// kEndShownFrames, so it ends on a fully shown end screen.
bool computerGameOver(ClientApp& client) {
  const SceneState& s = client.scenes();
  return (s.scene == Defeat || s.scene == WorldEnd) && s.sceneFrame >= kEndShownFrames;
}

std::string computerGameLine(ClientApp& client) {
  const SceneState& s = client.scenes();
  // Any scene other than the two end screens reports running, as when --frames stops the loop
  // first. deepestRow counts from 0, so row 41 prints 42.
  const char* result = s.scene == WorldEnd ? "world_end" : s.scene == Defeat ? "defeated" : "running";
  return std::string("game: result=") + result + " deepest_m=" + std::to_string(client.game().map.deepestRow + 1) +
         " frames=" + std::to_string(s.gameFrames);
}

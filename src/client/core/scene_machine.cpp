// The scene machine: running the current screen, changing scenes, fresh worlds.
#include "client/core/scene_machine.hpp"

#include "client/assets/sound.hpp"
#include "client/core/app.hpp"
#include "client/core/client_app.hpp"
#include "client/objects/object_list.hpp"
#include "client/objects/player.hpp"
#include "client/online/online.hpp"
#include "client/records/rankings.hpp"
#include "client/screens/screens.hpp"
#include "client/world/map_draw.hpp"
#include "client/world/map_view.hpp"

SceneMachine::SceneMachine(SceneState& state) : state_(state) {
  for (int s = 0; s < kSceneCount; ++s) screens_[static_cast<size_t>(s)] = makeScreen(static_cast<Scene>(s));
}

SceneMachine::~SceneMachine() = default;

void SceneMachine::update() {
  if (Screen* current = screenOf(state_.scene)) apply(current->update());
}

void SceneMachine::draw() {
  if (Screen* current = screenOf(state_.scene)) current->draw();
}

void SceneMachine::apply(const Transition& transition) {
  switch (transition.kind) {
    case Transition::Kind::Stay: break;
    case Transition::Kind::To: change(transition.scene); break;
    case Transition::Kind::NewWorld: newWorld(transition.toMainMenu); break;
  }
}

void SceneMachine::change(Scene s) {
  const Scene from = state_.scene;
  if (s != from) {
    if (Screen* old = screenOf(from)) old->leave();
    state_.sceneFrame = 0;
  }
  state_.scene = s;
  // Entered again also when the scene stays: an online game restarting on Playing starts anew.
  if (Screen* next = screenOf(s)) next->enter(from);
}

int SceneMachine::finishGame(int result) {
  if (result == 0 || state_.scene != Playing || state_.online) return 0;
  // The end screens go on from the game: nothing is left or entered, the game's start stays.
  state_.sceneFrame = 0;
  state_.scene = result == 2 ? WorldEnd : Defeat;
  return result;
}

void SceneMachine::newWorld(bool toMainMenu) {
  closeOnlineMenuTextBoxes();
  stopMusic();
  resetAllPlayers();
  // Every way out of a game lands here, so the next game is recorded whatever way this one ended.
  clientApp().rankings().clearRecordGuard();
  if (state_.online) {
    clearWorldMap();
    restartOnlineGame();
    change(Playing);
    state_.gameFrames = 0;
  } else {
    newWorldMap();
    if (state_.serverDifficultyTaken) {
      worldMap().difficulty = state_.localDifficulty;
      state_.serverDifficultyTaken = false;
    }
    state_.gameFrames = 0;
    state_.presenceStart = 0;
    change(toMainMenu ? MainMenu : Lobby);
  }
}

void SceneMachine::escapeToTitle() {
  // A connection still waiting for its answer is abandoned too, or the answer would start a game.
  leaveSession();
  state_.online = false;
  deactivateTextBoxes();
  clientApp().app().textInputActive = false;
  newWorld(false);
  change(MainMenu);
}

void changeScene(Scene s) { clientApp().sceneMachine().change(s); }
void applyTransition(const Transition& transition) { clientApp().sceneMachine().apply(transition); }
int endGame(int result) { return clientApp().sceneMachine().finishGame(result); }
void resetGame(bool toMainMenu) { clientApp().sceneMachine().newWorld(toMainMenu); }

// The scene machine: running the current screen, changing scenes, fresh worlds.
#include "client/screens/scene_machine.hpp"

#include "client/base/app.hpp"
#include "client/base/assets/sound.hpp"
#include "client/base/records/rankings.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/object_list.hpp"
#include "client/game/objects/player.hpp"
#include "client/game/world/map_draw.hpp"
#include "client/game/world/map_view.hpp"
#include "client/online/online_client.hpp"
#include "client/screens/client_parts.hpp"
#include "client/screens/screens.hpp"

SceneMachine::SceneMachine(ClientParts& client) : client_(client), state_(client.scenes()) {
  for (int s = 0; s < kSceneCount; ++s) screens_[static_cast<size_t>(s)] = makeScreen(static_cast<Scene>(s), client);
}

SceneMachine::~SceneMachine() = default;

Screen* SceneMachine::running() { return pages_.empty() ? screenOf(state_.scene) : pages_.back().screen.get(); }

void SceneMachine::update() {
  if (Screen* current = running()) apply(current->update());
}

void SceneMachine::draw() {
  if (Screen* current = running()) current->draw();
}

std::optional<Page> SceneMachine::topPage() const {
  if (pages_.empty()) return std::nullopt;
  return pages_.back().page;
}

void SceneMachine::apply(const Transition& transition) {
  switch (transition.kind) {
    case Transition::Kind::Stay: break;
    case Transition::Kind::To: change(transition.scene); break;
    case Transition::Kind::NewWorld: newWorld(transition.toMainMenu); break;
    case Transition::Kind::Push: pages_.push_back({transition.page, makePage(transition.page, client_)}); break;
    case Transition::Kind::Pop:
      if (!pages_.empty()) pages_.pop_back();
      break;
  }
}

void SceneMachine::change(Scene s) {
  const Scene from = state_.scene;
  if (s != from) {
    pages_.clear();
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
  client_.online().closeMenuTextBoxes();
  stopMusic();
  client_.game().resetAllPlayers();
  // Every way out of a game lands here, so the next game is recorded whatever way this one ended.
  client_.rankings().clearRecordGuard();
  if (state_.online) {
    clearWorldMap(client_.game());
    client_.online().restartGame();
    change(Playing);
    state_.gameFrames = 0;
  } else {
    newWorldMap(client_.game());
    if (state_.serverDifficultyTaken) {
      client_.game().map.difficulty = state_.localDifficulty;
      state_.serverDifficultyTaken = false;
    }
    state_.gameFrames = 0;
    state_.presenceStart = 0;
    change(toMainMenu ? MainMenu : Lobby);
  }
}

void SceneMachine::escapeToTitle() {
  // A connection still waiting for its answer is abandoned too, or the answer would start a game.
  client_.online().leaveSession();
  state_.online = false;
  client_.online().deactivateTextBoxes();
  client_.app().textInputActive = false;
  newWorld(false);
  change(MainMenu);
}

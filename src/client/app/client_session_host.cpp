// The online session's host in this client: it reaches the game, the scenes and the input
// through the client that owns them.
#include "client/app/client_session_host.hpp"

#include "client/app/client_app.hpp"
#include "client/base/app.hpp"
#include "client/base/input/input.hpp"
#include "client/game/game.hpp"
#include "client/game/world/map_draw.hpp"
#include "client/screens/scene.hpp"
#include "client/screens/scene_machine.hpp"
#include "protocol/messages.hpp"

int ClientSessionHost::frame() const { return app_.app().loopFrame; }

void ClientSessionHost::startOnlineGame(OnlineLink& link, int slot, int difficulty) {
  Game& game = app_.game();
  app_.scenes().online = true;
  if (difficulty < 4) game.map.difficulty = difficulty;
  game.link = &link;
  game.localSlot = slot;
  game.view = GameViewState{};
  app_.sceneMachine().newWorld(false);  // online: the players reset, an empty world, Playing
}

void ClientSessionHost::endOnlineGame() {
  Game& game = app_.game();
  game.link = nullptr;
  game.localSlot = -1;
}

void ClientSessionHost::followServerScene(int heartbeatCode) {
  SceneState& s = app_.scenes();
  Scene wanted;
  switch (heartbeatCode) {
    case kHeartbeatPlaying: wanted = Playing; break;
    case kHeartbeatGameOver: wanted = Defeat; break;
    case kHeartbeatGameClear: wanted = WorldEnd; break;
    case kHeartbeatResetPending: wanted = Restart; break;
    default: wanted = s.scene; break;
  }
  // A reset waiting for its frame leads into the game anyway; the next Heartbeat must not skip it.
  if (s.scene == Restart && wanted == Playing) wanted = Restart;
  if (wanted != s.scene) {
    // Out of an ended game the next one starts afresh: a new world and reset miners.
    if ((s.scene == Defeat || s.scene == WorldEnd) && wanted == Playing) wanted = Restart;
    app_.sceneMachine().change(wanted);
    // The end screens skip their first second: the server has already waited for it.
    if (wanted == Defeat || wanted == WorldEnd) s.sceneFrame = 59;
  }
}

void ClientSessionHost::resumeGame() { app_.scenes().pauseState = 0; }

const InputSource* ClientSessionHost::digPressed() {
  const InputSource* chosen = nullptr;
  for (const InputSource& src : app_.input().sources)
    if (app_.input().actionCount(src, kActionDig, app_.app().textInputActive) == 1) chosen = &src;
  return chosen;
}

void ClientSessionHost::countSent(int length) { app_.scenes().countSent(length); }
void ClientSessionHost::countReceived(int length) { app_.scenes().countReceived(length); }

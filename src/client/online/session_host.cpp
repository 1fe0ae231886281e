// The online session's host in this client: it reaches the game, the scenes and the input
// through their accessors.
#include "client/online/session_host.hpp"

#include "client/core/app.hpp"
#include "client/core/client_app.hpp"
#include "client/core/game_view.hpp"
#include "client/core/scene.hpp"
#include "client/input/input.hpp"
#include "client/objects/object_list.hpp"
#include "client/objects/online_link.hpp"
#include "client/objects/player.hpp"
#include "client/world/map_draw.hpp"
#include "protocol/messages.hpp"

int ClientSessionHost::frame() const { return clientApp().app().loopFrame; }

CMapDraw& ClientSessionHost::map() { return worldMap(); }

CPlayer* ClientSessionHost::player(int slot) { return playersCreated() ? &::player(slot) : nullptr; }

void ClientSessionHost::startOnlineGame(OnlineLink& link, int slot, int difficulty) {
  SceneState& s = scenes();
  CMapDraw& map = worldMap();
  s.online = true;
  if (difficulty < 4) map.difficulty = difficulty;
  setOnlineLink(&link, slot);
  resetGameView();
  resetGame(false);  // online: the players reset, an empty world, Playing
}

void ClientSessionHost::endOnlineGame() { setOnlineLink(nullptr, -1); }

void ClientSessionHost::followServerScene(int heartbeatCode) {
  SceneState& s = scenes();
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
    changeScene(wanted);
    // The end screens skip their first second: the server has already waited for it.
    if (wanted == Defeat || wanted == WorldEnd) s.sceneFrame = 59;
  }
}

const InputSource* ClientSessionHost::digPressed() {
  const InputSource* chosen = nullptr;
  for (const InputSource& src : clientApp().input().sources)
    if (clientApp().input().actionCount(src, kActionDig, clientApp().app().textInputActive) == 1) chosen = &src;
  return chosen;
}

void ClientSessionHost::countSent(int length) { countSentBytes(length); }
void ClientSessionHost::countReceived(int length) { countReceivedBytes(length); }

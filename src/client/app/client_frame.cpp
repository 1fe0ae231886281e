// The client's frame: the list of steps one main-loop iteration runs, in order, and the layers
// it draws.
#include "client/app/client_app.hpp"
#include "client/app/presence.hpp"
#include "client/app/status_overlay.hpp"
#include "client/base/app.hpp"
#include "client/base/assets/sound.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/key_hints.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/object_list.hpp"
#include "client/game/world/map_draw.hpp"
#include "client/game/world/map_view.hpp"
#include "client/online/online_client.hpp"
#include "client/screens/scene.hpp"
#include "client/screens/scene_machine.hpp"
#include "platform/draw.hpp"

// Objects move only if the previous frame was unpaused, so a pause set during this frame takes
// effect on the next one.
void ClientApp::frame() {
  SceneState& state = scenes();
  if (state.prevPauseState == 0) {
    game_->updateObjects();
    game_->touchObjects();
  }

  sceneMachine().update();

  // While online, the server's difficulty counts as taken, and votes, chat and the text-input flag
  // are brought up to date.
  if (state.online) {
    state.serverDifficultyTaken = true;
    // Playing sends from its own update; the end screens keep the miner's state flowing.
    if (state.scene == Defeat || state.scene == WorldEnd) online().sendFrame();
    online().updateVotes();
    online().updateChat();
    app().textInputActive = online().chatBoxOpen();
  }

  // Datagrams are received every frame, even when not online.
  online().receiveDatagrams();

  // Every 60 frames, the byte counts gathered since the last copy become the shown rates, and the
  // counters start again.
  if (++state.trafficFrame >= 60) {
    state.trafficFrame = 0;
    state.recvPerSecond = state.recvBytes;
    state.sentPerSecond = state.sentBytes;
    state.recvBytes = state.sentBytes = 0;
  }

  online().checkTimeouts();
  // Once the time-out check has dropped the session, the client leaves to the online menu, paused,
  // and stops counting as online.
  if (state.online && !online().joined()) {
    online().openMenuAfterCut();
    online().closeChatBox();
    app().textInputActive = false;
    sceneMachine().change(OnlineMenu);
    state.pauseState = 1;
    state.online = false;
  }

  // Drawing is skipped while lateCount is nonzero; every other step of the frame still runs.
  if (state.lateCount == 0) drawFrame();

  refreshPresence(*this);
  updateSounds(game().map.camX, game().map.camY);
  stepMusicFade();

  state.frameCount += 1;
  state.sceneFrame += 1;
  // Saved last, so the object step of the next frame sees this frame's pause.
  state.prevPauseState = state.pauseState;

  // Fires only when the hold count equals kHoldToTitle exactly, so once per hold, and never while
  // text is being typed.
  if (!app().textInputActive && input().keyCount(input().hotKeys.superend) == kHoldToTitle)
    sceneMachine().escapeToTitle();
}

// Layers from back to front: background, map, world objects, light over them, then overlay
// objects. Screen and online layers draw with bilinear filtering, and the filter is set back to
// nearest after each.
void ClientApp::drawFrame() {
  const SceneState& state = scenes();
  drawBackground(*game_);
  drawMap(*game_);
  game_->drawObjectsWorld();
  drawLight(*game_);
  game_->drawObjectsOverlay();

  plat::setFilter(plat::Filter::Bilinear);
  sceneMachine().draw();
  plat::setFilter(plat::Filter::Nearest);

  if (state.online) {
    plat::setFilter(plat::Filter::Bilinear);
    online().drawChat();
    online().drawVotes();
    online().drawConnectionNotice();
    plat::setFilter(plat::Filter::Nearest);
  }
  if (!app().textInputActive) drawHoldToTitle(input(), input().keyCount(input().hotKeys.superend));
  if (app().overlayVisible) drawStatusOverlay(app(), state);
}

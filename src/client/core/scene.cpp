#include "client/core/scene.hpp"

#include "client/assets/sound.hpp"
#include "client/assets/text.hpp"
#include "client/core/app.hpp"
#include "client/core/client_app.hpp"
#include "client/core/game_flow.hpp"
#include "client/core/key_hints.hpp"
#include "client/core/presence.hpp"
#include "client/core/status_overlay.hpp"
#include "client/core/title_scene.hpp"
#include "client/input/config_screen.hpp"
#include "client/input/input.hpp"
#include "client/input/menu_mouse.hpp"
#include "client/objects/object_list.hpp"
#include "client/objects/player.hpp"
#include "client/online/online.hpp"
#include "client/records/rankings.hpp"
#include "client/records/records_screen.hpp"
#include "client/world/map_draw.hpp"
#include "client/world/map_view.hpp"
#include "common/clock.hpp"
#include "platform/draw.hpp"

namespace {

void updateScene() {
  SceneState& state = scenes();
  switch (state.scene) {
    case MainMenu: updateMainMenu(); break;
    case Lobby: updateLobby(); break;
    case Playing: updatePlaying(); break;
    case Defeat: updateEndScreen(1); break;
    case WorldEnd: updateEndScreen(2); break;
    case Leaderboard:
      updateRecordsScreen();
      if (state.sceneFrame > 30 && (anyStartPressed() || menuKeyCount(kActionNg) == 1)) {
        state.sceneFrame = 0;
        // After any game, counted frames or not, the way on passes through a fresh world: a game
        // nobody descended in still left its miners joined, defeated and lying on the grass.
        if (gamePlayedInWorld())
          changeScene(Restart);
        else
          changeScene(app().exhibitionMode ? Lobby : MainMenu);
      }
      break;
    case Config:
      if (updateConfigScreen()) changeScene(MainMenu);
      break;
    case OnlineMenu:
      if (updateOnlineMenu()) {
        if (state.online) {
          changeScene(Playing);
        } else {
          resetGame(true);
          changeScene(MainMenu);
        }
      }
      break;
    case Restart: resetGame(false); break;
  }
}

void drawScene() {
  const SceneState& state = scenes();
  switch (state.scene) {
    case MainMenu: drawMainMenu(); break;
    case Lobby: drawLobby(); break;
    case Playing: drawPlaying(); break;
    case Defeat: drawEndScreen(1); break;
    case WorldEnd: drawEndScreen(2); break;
    case Leaderboard:
      drawRecordsScreen();
      drawVersionLabel();
      break;
    case Config: drawConfigScreen(); break;
    case OnlineMenu: drawOnlineMenu(); break;
    case Restart: break;
  }
}

void drawFrame() {
  const SceneState& state = scenes();
  drawBackground();
  drawMap();
  drawObjectsWorld();
  drawLight();
  drawObjectsOverlay();

  plat::setFilter(plat::Filter::Bilinear);
  drawScene();
  plat::setFilter(plat::Filter::Nearest);

  if (state.online) {
    plat::setFilter(plat::Filter::Bilinear);
    drawChat();
    drawVotes();
    drawConnectionNotice();
    plat::setFilter(plat::Filter::Nearest);
  }
  if (!app().textInputActive) drawHoldToTitle(keyCount(input().hotKeys.superend));
  if (app().overlayVisible) drawStatusOverlay();
}

void escapeToTitle() {
  SceneState& state = scenes();
  // A connection still waiting for its answer is abandoned too, or the answer would start a game.
  leaveSession();
  state.online = false;
  deactivateTextBoxes();
  app().textInputActive = false;
  resetGame(false);
  changeScene(MainMenu);
}
}  // namespace

SceneState& scenes() { return clientApp().scenes(); }
void resetSceneState() { scenes() = SceneState{}; }

bool gamePlayedInWorld() { return scenes().gameFrames > 0 || joinedCount() > 0; }

void changeScene(Scene s) {
  SceneState& state = scenes();
  // A local game starts when the first miner joins in the lobby: from here on a finished game
  // is recorded afresh, and the mark of the game recorded before no longer means "just played".
  if (s == Playing && state.scene == Lobby && !state.online) {
    clearRecordGuard();
    rankings().lastRecordedDifficulty = -1;
  }
  if (s != state.scene) state.sceneFrame = 0;
  state.scene = s;
  if (s == Playing) {
    state.presenceStart = processClock().unixSeconds();
  } else if (s != Defeat && s != WorldEnd) {
    state.presenceStart = 0;
  }
}

int endGame(int result) {
  SceneState& state = scenes();
  if (result == 0 || state.scene != Playing || state.online) return 0;
  state.sceneFrame = 0;
  state.scene = result == 2 ? WorldEnd : Defeat;
  return result;
}

void resetGame(bool toMainMenu) {
  SceneState& state = scenes();
  closeOnlineMenuTextBoxes();
  stopMusic();
  resetAllPlayers();
  // Every way out of a game lands here, so the next game is recorded whatever way this one ended.
  clearRecordGuard();
  if (state.online) {
    clearWorldMap();
    restartOnlineGame();
    changeScene(Playing);
    state.gameFrames = 0;
  } else {
    newWorldMap();
    if (state.serverDifficultyTaken) {
      worldMap().difficulty = state.localDifficulty;
      state.serverDifficultyTaken = false;
    }
    state.gameFrames = 0;
    state.presenceStart = 0;
    changeScene(toMainMenu ? MainMenu : Lobby);
  }
}

bool anyStartPressed() {
  if (menuKeyCount(kActionOk) == 1 || menuMouse().clicked) return true;
  for (int slot = 0; slot < 8; ++slot) {
    const InputSource& src = playerInputSource(slot);
    for (int action : {kActionDig, kActionBomb, kActionJump}) {
      if (actionCount(src, action) == 1) return true;
    }
  }
  return false;
}

void countSentBytes(int length) { scenes().sentBytes += length + 28; }
void countReceivedBytes(int length) { scenes().recvBytes += length + 28; }

void runFrame() {
  SceneState& state = scenes();
  if (state.prevPauseState == 0) {
    updateObjects();
    touchObjects();
  }

  updateScene();

  if (state.online) {
    state.serverDifficultyTaken = true;
    // Playing sends from its own update; the end screens keep the miner's state flowing.
    if (state.scene == Defeat || state.scene == WorldEnd) sendOnlineFrame();
    updateVotes();
    updateChat();
    app().textInputActive = chatBoxOpen();
  }

  receiveDatagrams();

  if (++state.trafficFrame >= 60) {
    state.trafficFrame = 0;
    state.recvPerSecond = state.recvBytes;
    state.sentPerSecond = state.sentBytes;
    state.recvBytes = state.sentBytes = 0;
  }

  checkSessionTimeouts();
  if (state.online && !sessionJoined()) {
    openOnlineMenuWithReason();
    closeChatBox();
    app().textInputActive = false;
    changeScene(OnlineMenu);
    state.pauseState = 1;
    state.online = false;
  }

  if (state.lateCount == 0) drawFrame();

  refreshPresence();
  updateSounds();
  stepMusicFade();

  state.frameCount += 1;
  state.sceneFrame += 1;
  state.prevPauseState = state.pauseState;

  if (!app().textInputActive && keyCount(input().hotKeys.superend) == kHoldToTitle) escapeToTitle();
}

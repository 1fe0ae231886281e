// Playing, Defeat and WorldEnd: pausing, recording the finished game, the jingles, the way to the
// leaderboard, and what is drawn over the world during a game.
#include "client/core/game_flow.hpp"

#include <algorithm>
#include <cmath>

#include "client/assets/sound.hpp"
#include "client/assets/text.hpp"
#include "client/core/app.hpp"
#include "client/core/client_app.hpp"
#include "client/core/game_record.hpp"
#include "client/core/game_view.hpp"
#include "client/core/key_hints.hpp"
#include "client/core/scene.hpp"
#include "client/core/title_scene.hpp"
#include "client/input/input.hpp"
#include "client/lang/texts.hpp"
#include "client/objects/online_link.hpp"
#include "client/objects/player.hpp"
#include "client/online/online.hpp"
#include "client/records/rankings.hpp"
#include "client/world/map_draw.hpp"
#include "common/number_text.hpp"
#include "platform/draw.hpp"
#include "platform/window.hpp"

namespace {

constexpr plat::Color kWhite = plat::rgb(255, 255, 255);

// Counts only the first frame of a press; text input is passed along.
bool pausePressed() {
  return clientApp().input().menuActionCount(kActionPause, clientApp().app().textInputActive) == 1;
}

// A game worth ranking is recorded; one that is not still opens the leaderboard on its own
// difficulty, as a recorded game would.
void recordOrShowDifficulty() {
  const CMapDraw& map = worldMap();
  // A deepest row of -1 means no row was reached, and such a game is not ranked.
  if (worthRecording(map.deepestRow)) {
    recordGame(clientApp().rankings());
  } else if (map.difficulty >= 0 && map.difficulty <= 3) {
    // A difficulty outside 0–3 leaves the shown table as it was.
    clientApp().rankings().shownDifficulty = map.difficulty;
  }
}

// Presses before this frame of an end screen are ignored.
constexpr int kEndScreenWaitFrames = 90;
// Hints sit above the depth label at the bottom.
constexpr int kGameHintY = 548;
// How long a local game shows its keys after it starts.
constexpr int kControlsHintFrames = 600;

// A row of -1 shows as 0 m.
void drawMetres(int row) { drawText(400, 580, kWhite, fontHandle(1), 0, 0.75, 0.75, formatInt(row + 1, 1) + " m"); }

}  // namespace

// State 2 is set when the window is not active, and 1 when pause is pressed; a press wins when
// both happen in the same frame. Nothing changes while the window stays inactive. Once it is
// active again, state 2 resumes by itself, while state 1 needs another press.
int nextPauseState(int prevPauseState, int pauseState, bool windowActive, bool pausePressed) {
  if (prevPauseState == 0) {
    if (!windowActive) pauseState = 2;
    if (pausePressed) pauseState = 1;
    return pauseState;
  }
  if (!windowActive) return pauseState;
  if (pauseState == 2) return 0;
  if (pauseState == 1 && pausePressed) return 0;
  return pauseState;
}

bool worthRecording(int deepestRow) { return deepestRow >= 0; }

// Transparent until frame 60, 80 at frame 100, and fully opaque from frame 188.
int endScreenFade(int sceneFrame) { return std::clamp(2 * sceneFrame - 120, 0, 255); }

void updatePlaying() {
  SceneState& s = scenes();
  // The world moves only while the game was running last frame. An online game sends its frame and
  // returns here, so it never reaches the pause step.
  if (s.prevPauseState == 0) {
    updateGameView();
    if (s.online) {
      sendOnlineFrame();
      return;
    }
  }
  s.pauseState = nextPauseState(s.prevPauseState, s.pauseState, plat::windowActive(), pausePressed());
}

Transition stepEndScreen(int kind) {
  SceneState& s = scenes();
  s.pauseState = 0;
  updateGameView();
  // Only on the first frame of a local end screen; the rankings keep their own once-per-game guard
  // as well.
  if (s.sceneFrame == 1 && !s.online) recordOrShowDifficulty();
  // Played when the fade starts; kind 2 is the end of the world, any other kind is a defeat.
  if (s.sceneFrame == 60) {
    if (kind == 2)
      playSound("gameclear01", 1.5, 1.0, 0);
    else
      playSound("gameover01", 1.0, 1.0, 0);
  }
  // Online end screens never leave from here.
  if (s.sceneFrame > kEndScreenWaitFrames && !s.online && anyStartPressed()) return Transition::to(Leaderboard);
  return Transition::stay();
}

void updateEndScreen(int kind) { applyTransition(stepEndScreen(kind)); }

void drawPlaying() {
  drawDepthLabels();
  if (scenes().online) {
    int local = onlineLocalSlot();
    // Shown while the local slot is invalid or its player has not joined.
    if (local < 0 || local >= kPlayerSlots || !player(local).joined) {
      drawText(400, 240, kWhite, fontHandle(1), 0, 0.7, 0.7, pressDigToStartText());
    }
  }
  if (scenes().prevPauseState != 0) {
    // The alpha pulses between 150 and 250.
    int strength = static_cast<int>(std::floor(std::sin(clientApp().app().loopFrame * 0.25) * 50.0 + 200.0));
    plat::setBlend(plat::Blend::Alpha, strength);
    drawText(400, 300, kWhite, fontHandle(2), 0, 1.2, 1.2, tr(TextId::Paused));
    plat::setBlend(plat::Blend::None, 255);
    drawKeyHintsAt(360, {tr(TextId::HintResume, {shortKeyName(clientApp().input().layouts[0][kActionPause])}),
                         tr(TextId::HoldToTitle, {shortKeyName(clientApp().input().hotKeys.superend)})});
  } else if (!scenes().online && scenes().sceneFrame < kControlsHintFrames) {
    drawKeyHintsAt(kGameHintY, {controlsHint(clientApp().input())});
  }
}

void drawEndScreen(int kind) {
  plat::setBlend(plat::Blend::Alpha, endScreenFade(scenes().sceneFrame));
  if (kind == 2) {
    const plat::Color green = plat::rgb(100, 255, 100);
    drawText(400, 220, green, fontHandle(4), 0, 1.0, 1.0, "You have reached");
    drawText(400, 300, green, fontHandle(2), 0, 1.2, 1.2, "End  Of  World");
  } else {
    drawText(400, 300, plat::rgb(255, 0, 0), fontHandle(2), 0, 1.2, 1.2, tr(TextId::Defeated));
  }
  if (!scenes().online && !worthRecording(worldMap().deepestRow))
    drawText(400, 380, kWhite, fontHandle(1), 0, 0.6, 0.6, tr(TextId::EndNotRecorded));
  plat::setBlend(plat::Blend::None, 255);
  drawDepthLabels();
  if (!scenes().online && scenes().sceneFrame > kEndScreenWaitFrames)
    drawKeyHintsAt(kGameHintY, {tr(TextId::HintNext, {clientApp().input().menuKeyHint(kActionOk)})});
}

void drawDepthLabels() {
  const CMapDraw& map = worldMap();
  if (scenes().online) {
    int watched = gameView().watchedSlot;
    // With no watched slot, the row is -1 (shown as 0 m); otherwise the player's cell is clamped
    // to -1 … endRow−1.
    int row = watched >= 0 ? std::clamp(CMap::pixelToCell(player(watched).y), -1, map.endRow - 1) : -1;
    drawMetres(row);
    drawText(500, 586, kWhite, fontHandle(0), -1, 0.9, 0.9, "Max: " + formatInt(map.deepestRow + 1, 1) + " m");
  } else {
    drawMetres(map.deepestRow);
  }
  plat::setBlend(plat::Blend::Alpha, 180);
  drawText(794, 586, kWhite, fontHandle(0), 1, 0.9, 0.9, difficultyName(map.difficulty));
  plat::setBlend(plat::Blend::None, 255);
}

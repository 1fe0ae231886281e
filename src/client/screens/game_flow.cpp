// Playing, Defeat and WorldEnd: pausing, recording the finished game, the jingles, the way to the
// leaderboard, and what is drawn over the world during a game.
#include "client/screens/game_flow.hpp"

#include <algorithm>
#include <cmath>

#include "client/base/app.hpp"
#include "client/base/assets/sound.hpp"
#include "client/base/assets/text.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/key_hints.hpp"
#include "client/base/lang/texts.hpp"
#include "client/base/records/rankings.hpp"
#include "client/game/game.hpp"
#include "client/game/game_view.hpp"
#include "client/game/objects/online_link.hpp"
#include "client/game/objects/player.hpp"
#include "client/game/world/map_draw.hpp"
#include "client/online/online_client.hpp"
#include "client/screens/client_parts.hpp"
#include "client/screens/first_game_tips.hpp"
#include "client/screens/game_record.hpp"
#include "client/screens/scene.hpp"
#include "client/screens/title_scene.hpp"
#include "common/number_text.hpp"
#include "platform/draw.hpp"
#include "platform/window.hpp"

namespace {

constexpr plat::Color kWhite = plat::rgb(255, 255, 255);

// Only a count of exactly 1 is a press; any higher count is not.
bool pausePressed(ClientParts& client) {
  return client.input().menuActionCount(kActionPause, client.app().textInputActive) == 1;
}

// A game worth ranking is recorded; one that is not still opens the leaderboard on its own
// difficulty, as a recorded game would.
void recordOrShowDifficulty(ClientParts& client) {
  const CMapDraw& map = client.game().map;
  // Both a depth below the surface and no computer miner are needed for a game to be ranked.
  if (worthRecording(map.deepestRow) && peopleAlone(client.game())) {
    recordGame(client.game(), client.scenes(), client.rankings());
  } else if (map.difficulty >= 0 && map.difficulty <= 3) {
    client.rankings().shownDifficulty = map.difficulty;
  }
}

// Presses before this frame of an end screen are ignored.
constexpr int kEndScreenWaitFrames = 90;
// Hints sit above the depth label at the bottom.
constexpr int kGameHintY = 548;
// How long a local game shows its keys after it starts.
constexpr int kControlsHintFrames = 600;

// Rows count from 0, so row 0 reads "1 m" and −1, no depth yet, reads "0 m".
void drawMetres(int row) { drawText(400, 580, kWhite, fontHandle(1), 0, 0.75, 0.75, formatInt(row + 1, 1) + " m"); }

}  // namespace

bool localMinerJoined(const Game& game) {
  const int local = game.localSlot;
  // The slot is checked for range before player() is indexed; a slot of −1 gives false.
  return local >= 0 && local < kPlayerSlots && game.playersCreated() && game.player(local).joined;
}

SourceList joinedSources(const Game& game) {
  SourceList sources;
  if (!game.playersCreated()) return sources;
  // Null seats, remote miners and miners without an input source are skipped.
  for (const CPlayer* p : game.players) {
    if (p != nullptr && p->joined && !p->remote && p->input != nullptr) sources.push_back(p->input);
  }
  return sources;
}

// 0 is running, 1 paused by the Pause action, 2 paused by lost focus. From running, lost focus
// with a press in the same frame gives 1, as the press is applied last. While the window is
// inactive a paused state never changes. Focus back on state 2 gives 0 even without a press.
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

// Frame 60 gives 0, frame 61 gives 2, and from frame 188 (256) it is held at 255.
int endScreenFade(int sceneFrame) { return std::clamp(2 * sceneFrame - 120, 0, 255); }

void updatePlaying(ClientParts& client) {
  SceneState& s = client.scenes();
  // Last frame's pause state decides, so the world steps only if it was running then.
  if (s.prevPauseState == 0) {
    if (updateGameView(client.game(), s.frameCount)) s.gameFrames += 1;
    // Online the frame is sent and the pause rules and tips are never reached: an online game does
    // not pause here.
    if (s.online) {
      client.online().sendFrame();
      return;
    }
  }
  s.pauseState = nextPauseState(s.prevPauseState, s.pauseState, plat::windowActive(), pausePressed(client));
  if (s.prevPauseState == 0) updateFirstGameTips(client);
}

Transition stepEndScreen(ClientParts& client, int kind) {
  SceneState& s = client.scenes();
  // Cleared so no pause state carries into the end screen.
  s.pauseState = 0;
  if (updateGameView(client.game(), s.frameCount)) s.gameFrames += 1;
  // Frame 1 only, so the game is recorded once; online games are never recorded here.
  if (s.sceneFrame == 1 && !s.online) recordOrShowDifficulty(client);
  // The jingle plays at frame 60, the frame the text starts to fade in.
  if (s.sceneFrame == 60) {
    if (kind == 2)
      playSound("gameclear01", 1.5, 1.0, 0);
    else
      playSound("gameover01", 1.0, 1.0, 0);
  }
  // Presses are ignored until frame 91, and online the end screen never leads to the leaderboard.
  if (s.sceneFrame > kEndScreenWaitFrames && !s.online && anyStartPressed(client.game(), client.menuMouse()))
    return Transition::to(Leaderboard);
  return Transition::stay();
}

void updateEndScreen(ClientParts& client, int kind) { client.sceneMachine().apply(stepEndScreen(client, kind)); }

void drawPlaying(ClientParts& client) {
  const SceneState& s = client.scenes();
  drawDepthLabels(client);
  if (s.online && !localMinerJoined(client.game()))
    drawText(400, 240, kWhite, fontHandle(1), 0, 0.7, 0.7, pressDigToStartText(client.app(), client.input()));
  if (s.prevPauseState != 0) {
    // The strength swings between 150 and 250 with the loop frame, one cycle every 2π / 0.25,
    // about 25 frames.
    int strength = static_cast<int>(std::floor(std::sin(client.app().loopFrame * 0.25) * 50.0 + 200.0));
    plat::setBlend(plat::Blend::Alpha, strength);
    drawText(400, 300, kWhite, fontHandle(2), 0, 1.2, 1.2, tr(TextId::Paused));
    plat::setBlend(plat::Blend::None, 255);
    const InputState& input = client.input();
    drawKeyHintsAt(360, {resumeHint(input, joinedSources(client.game())),
                         tr(TextId::HoldToTitle, {shortKeyName(input.hotKeys.superend)})});
  } else if (!s.online) {
    // The keys show only in the first 600 frames; tips appear only in an unpaused local game.
    if (s.sceneFrame < kControlsHintFrames)
      drawKeyHintsAt(kGameHintY, {controlsHint(client.input(), joinedSources(client.game()))});
    drawFirstGameTips(client);
  }
}

void drawEndScreen(ClientParts& client, int kind) {
  const SceneState& s = client.scenes();
  // Online, a player who is connected but has not joined this game was never defeated: the
  // game ending around them leaves them where they were, asked to join the next one.
  if (s.online && !localMinerJoined(client.game())) {
    drawDepthLabels(client);
    drawText(400, 240, kWhite, fontHandle(1), 0, 0.7, 0.7, pressDigToStartText(client.app(), client.input()));
    return;
  }
  // The fade covers the title and the note; the depth labels come after the reset and stay at full
  // strength.
  plat::setBlend(plat::Blend::Alpha, endScreenFade(s.sceneFrame));
  if (kind == 2) {
    const plat::Color green = plat::rgb(100, 255, 100);
    drawText(400, 220, green, fontHandle(4), 0, 1.0, 1.0, "You have reached");
    drawText(400, 300, green, fontHandle(2), 0, 1.2, 1.2, "End  Of  World");
  } else {
    drawText(400, 300, plat::rgb(255, 0, 0), fontHandle(2), 0, 1.2, 1.2, tr(TextId::Defeated));
  }
  // The note gives the first reason that applies: no depth first, then a computer miner.
  if (!s.online && !worthRecording(client.game().map.deepestRow))
    drawText(400, 380, kWhite, fontHandle(1), 0, 0.6, 0.6, tr(TextId::EndNotRecorded));
  else if (!s.online && !peopleAlone(client.game()))
    drawText(400, 380, kWhite, fontHandle(1), 0, 0.6, 0.6, tr(TextId::EndComputerNotRecorded));
  plat::setBlend(plat::Blend::None, 255);
  drawDepthLabels(client);
  if (!s.online && s.sceneFrame > kEndScreenWaitFrames)
    drawKeyHintsAt(kGameHintY, {tr(TextId::HintNext, {startKeys(client.input(), joinedSources(client.game()))})});
}

void drawDepthLabels(ClientParts& client) {
  const Game& game = client.game();
  const CMapDraw& map = game.map;
  if (client.scenes().online) {
    int watched = game.view.watchedSlot;
    // Online shows the watched miner's current row, clamped to −1 … endRow − 1; with no watched
    // slot it reads "0 m".
    int row = watched >= 0 ? std::clamp(CMap::pixelToCell(game.player(watched).y), -1, map.endRow - 1) : -1;
    drawMetres(row);
    drawText(500, 586, kWhite, fontHandle(0), -1, 0.9, 0.9, "Max: " + formatInt(map.deepestRow + 1, 1) + " m");
  } else {
    drawMetres(map.deepestRow);
  }
  // The difficulty name is drawn at a fixed 180 strength, under the depth labels.
  plat::setBlend(plat::Blend::Alpha, 180);
  drawText(794, 586, kWhite, fontHandle(0), 1, 0.9, 0.9, difficultyName(map.difficulty));
  plat::setBlend(plat::Blend::None, 255);
}

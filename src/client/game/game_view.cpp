// The game camera, local and online, the watched player of an online game, and the depth music.
#include "client/game/game_view.hpp"

#include <algorithm>

#include "client/base/app.hpp"
#include "client/base/assets/sound.hpp"
#include "client/base/input/input.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/player.hpp"
#include "client/game/world/map_draw.hpp"
#include "world/map.hpp"

namespace {

// The deepest point stays this far below the top of the screen (12 rows).
constexpr double kLocalLead = 384.0;

// The double modulo keeps negative steps in range: with eight slots, -1 becomes ((-1 % 8) + 8) % 8
// = 7.
int wrapSlot(int slot) { return ((slot % kPlayerSlots) + kPlayerSlots) % kPlayerSlots; }

// True only on a count of exactly 1, so holding the key does not keep cycling the watched player.
bool pressed(const Game& game, int action) { return game.input.menuActionCount(action, game.app.textInputActive) == 1; }

// Returns whether the watched player changed (a cut) this frame, and in counted whether the
// camera ran.
bool updateOnlineView(Game& game, bool& counted) {
  CMapDraw& map = game.map;
  GameViewState& state = game.view;
  // With no deepest row or no players nobody is watched, the camera is not stepped and counted
  // stays false.
  if (map.deepestRow < 0 || !game.playersCreated()) {
    state.watchedSlot = -1;
    return false;
  }
  std::array<bool, kPlayerSlots> joined{};
  for (int s = 0; s < kPlayerSlots; ++s) joined[s] = game.player(s).joined;
  int local = game.localSlot;
  bool localPlaying = false;
  if (local >= 0 && local < kPlayerSlots) {
    const CPlayer& p = game.player(local);
    localPlaying = p.joined && !p.defeated && !p.reachedEnd;
  }
  int direction = pressed(game, kActionRight) ? 1 : pressed(game, kActionLeft) ? -1 : 0;
  int previous = state.watchedSlot;
  state.watchedSlot = chooseWatchedSlot(previous, local, localPlaying, direction, joined);

  const CPlayer& watched = game.player(state.watchedSlot);
  double focus = onlineFocusY(map.deepestY, watched.y, watched.maxDepthY);
  // Only a change from a valid earlier slot is a cut; the first pick after -1 eases in.
  bool cut = previous >= 0 && previous != state.watchedSlot;
  stepOnlineCamera(map, map.camX, map.camY, focus, cut);
  counted = true;
  return cut;
}

}  // namespace

bool stepLocalCamera(CMap& map, double& camX, double& camY, bool exhibition) {
  if (map.deepestRow < 0) return false;
  double& scroll = map.scrollLine;
  // The exhibition camera sinks 1.8 rows a second, one more for every 3000 rows of depth.
  if (exhibition) scroll += (scroll / 32.0 / 3000.0 + 1.8) * 32.0 / 60.0;
  // The scroll only moves down, closing a fifteenth of the gap a frame: deepestY 1000 gives a goal
  // of 616, so from scroll 16 it gains 40.
  if (map.deepestY - kLocalLead > scroll) scroll += (map.deepestY - kLocalLead - scroll) / 15.0;
  camX = 0.0;
  // The camera covers a tenth of the way to the scroll line each frame, smoothing the scroll's own
  // easing.
  camY = scroll * 0.1 + camY * 0.9;
  return true;
}

int stepWatchedSlot(int from, int step, const std::array<bool, kPlayerSlots>& joined) {
  int slot = wrapSlot(from);
  if (step == 0) return slot;
  // At most eight steps, one full lap: when no slot has joined, it ends back on the slot it
  // started from.
  for (int i = 0; i < kPlayerSlots; ++i) {
    slot = wrapSlot(slot + step);
    if (joined[slot]) break;
  }
  return slot;
}

int chooseWatchedSlot(int previous, int localSlot, bool localPlaying, int direction,
                      const std::array<bool, kPlayerSlots>& joined) {
  int local = localSlot >= 0 && localSlot < kPlayerSlots ? localSlot : 0;
  if (localPlaying) return local;
  int from = previous >= 0 && previous < kPlayerSlots ? previous : local;
  // With no key pressed, a watched player who is still joined stays; otherwise it steps forward to
  // the next joined one.
  int step = direction > 0 ? 1 : direction < 0 ? -1 : joined[from] ? 0 : 1;
  return stepWatchedSlot(from, step, joined);
}

double onlineFocusY(double deepestY, double playerY, double playerMaxDepthY) {
  // The focus is the higher of the miner's position and its deepest point, kept no more than 12800
  // pixels (400 rows) above the deepest row reached.
  return std::max(deepestY - 12800.0, std::min(playerY, playerMaxDepthY));
}

void stepOnlineCamera(CMap& map, double& camX, double& camY, double focusY, bool cut) {
  double& scroll = map.scrollLine;
  camX = 0.0;
  if (cut) {
    // A cut snaps both scroll and camera so the new miner sits 288 pixels below the top, with no
    // easing.
    scroll = focusY - 288.0;
    camY = scroll;
    return;
  }
  // The watched miner stays between 192 and 384 pixels below the top of the screen.
  if (scroll < focusY - 384.0) {
    scroll += (focusY - 384.0 - scroll) / 15.0;
  } else if (scroll > focusY - 192.0) {
    scroll -= (scroll - (focusY - 192.0)) / 15.0;
  }
  camY = scroll * 0.1 + camY * 0.9;
}

const char* depthTrack(double camY) {
  // The row is taken 300 pixels below the camera top, the middle of a 600-pixel view.
  int row = CMap::pixelToCell(300.0 + camY);
  if (row < 50) return "forest01";
  if (row < 800) return "cave01";
  return "cave02";
}

bool updateGameView(Game& game, int frameCount) {
  CMapDraw& map = game.map;
  bool counted = false;
  bool crossFade = true;
  if (game.online()) {
    crossFade = !updateOnlineView(game, counted);
  } else {
    counted = stepLocalCamera(map, map.camX, map.camY, game.app.exhibitionMode);
  }
  // The track is checked once every 128 frames, when the low seven bits of the frame count are all
  // set; a cut plays it without the cross-fade.
  if ((frameCount & 127) == 127) playMusic(depthTrack(map.camY), crossFade);
  return counted;
}

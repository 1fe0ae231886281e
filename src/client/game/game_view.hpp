// The camera of a game and the music that follows its depth. A local game's camera only ever
// sinks, following the deepest miner; an online game's camera follows one watched player.
#pragma once
#include <array>

#include "client/game/objects/object_list.hpp"

class CMap;
class Game;

struct GameViewState {
  int watchedSlot = -1;  // online: the player the camera follows, −1 for none
};

// One frame of the local camera on the map's scroll line and the camera corner. Does nothing
// and returns false until a miner has reported a depth.
bool stepLocalCamera(CMap& map, double& camX, double& camY, bool exhibition);

// Steps from slot `from` by `step` (−1, 0, +1), wrapping over the eight slots, until a joined
// slot is met; at most eight steps.
int stepWatchedSlot(int from, int step, const std::array<bool, kPlayerSlots>& joined);
// The slot an online camera follows this frame. direction: +1 Right pressed, −1 Left pressed.
int chooseWatchedSlot(int previous, int localSlot, bool localPlaying, int direction,
                      const std::array<bool, kPlayerSlots>& joined);
// The y the online camera keeps in view: the watched miner, but never more than 400 rows above
// the deepest point reached.
double onlineFocusY(double deepestY, double playerY, double playerMaxDepthY);
// One frame of the online camera around focusY; cut jumps straight to it.
void stepOnlineCamera(CMap& map, double& camX, double& camY, double focusY, bool cut);

// The music for the row in the middle of the screen.
const char* depthTrack(double camY);

// Camera and depth music of the game, local or online, on the loop's frameCount. True when the
// camera ran this frame: the frame counts as one of the game's.
bool updateGameView(Game& game, int frameCount);

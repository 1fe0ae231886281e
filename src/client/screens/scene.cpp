// The scene state and what the rest of the client reads of it.
#include "client/screens/scene.hpp"

#include "client/base/app.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/menu_mouse.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/object_list.hpp"

// A game counts as played when frames were counted or a miner joined, so a lobby game that ended
// before any frame was counted still counts whenever a miner is joined.
bool gamePlayedInWorld(const SceneState& scenes, int joinedMiners) { return scenes.gameFrames > 0 || joinedMiners > 0; }

// A count of 1 means the first frame of a press, so a key held from an earlier screen starts
// nothing; sources of slots 0 to 7 are read.
bool anyStartPressed(Game& game, const MenuMouseState& menuMouse) {
  if (game.input.menuKeyCount(kActionOk, game.app.textInputActive) == 1 || menuMouse.mouse.clicked) return true;
  for (int slot = 0; slot < 8; ++slot) {
    const InputSource& src = game.playerInputSource(slot);
    for (int action : {kActionDig, kActionBomb, kActionJump}) {
      if (game.input.actionCount(src, action, game.app.textInputActive) == 1) return true;
    }
  }
  return false;
}

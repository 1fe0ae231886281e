// The scene state and what the rest of the client reads of it.
#include "client/core/scene.hpp"

#include "client/core/app.hpp"
#include "client/core/client_app.hpp"
#include "client/input/input.hpp"
#include "client/input/menu_mouse.hpp"
#include "client/objects/object_list.hpp"
#include "client/objects/player.hpp"

SceneState& scenes() { return clientApp().scenes(); }
void resetSceneState() { scenes() = SceneState{}; }

// A world counts as played once a game frame has run or any player has joined, even before its
// first frame.
bool gamePlayedInWorld() { return scenes().gameFrames > 0 || joinedCount() > 0; }

bool anyStartPressed() {
  // A start is the OK key or a mouse click counted once, or a dig, bomb or jump action whose count
  // is exactly 1 on any of the eight player slots.
  if (clientApp().input().menuKeyCount(kActionOk, clientApp().app().textInputActive) == 1 ||
      clientApp().menuMouse().mouse.clicked)
    return true;
  for (int slot = 0; slot < 8; ++slot) {
    const InputSource& src = playerInputSource(slot);
    for (int action : {kActionDig, kActionBomb, kActionJump}) {
      if (clientApp().input().actionCount(src, action, clientApp().app().textInputActive) == 1) return true;
    }
  }
  return false;
}

// Adds 28 to each length, so a 100-byte message counts as 128. Received bytes are counted the same
// way.
void countSentBytes(int length) { scenes().sentBytes += length + 28; }
void countReceivedBytes(int length) { scenes().recvBytes += length + 28; }

void runFrame() { clientApp().frame(); }

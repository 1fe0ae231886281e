// The seat's and the remote peer's controls.
#include "client/game/objects/miner_control.hpp"

#include "client/base/app.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/menu_mouse.hpp"
#include "client/game/computer/computer_seats.hpp"
#include "client/game/game.hpp"
#include "platform/input.hpp"
#include "protocol/constants.hpp"

// source_ refers to the seat's pointer itself, so swapping the seat's source takes effect here
// without a new control.
int SeatControl::held(int action) const { return game_.input.actionCount(*source_, action, game_.app.textInputActive); }

bool SeatControl::joinPressed() const {
  // In the lobby a click joins the first layout source's seat, unless it lands on the computer
  // buttons.
  const bool lobbyClick = game_.host().stage() == GameStage::Lobby && game_.input.firstLayoutSource(*source_) &&
                          game_.menuMouse.mouse.clicked && !overComputerButtons(game_.menuMouse.mouse);
  // Only a count of exactly 1, the first frame of the press, joins.
  return game_.input.joinCount(*source_, game_.app.textInputActive) == 1 || lobbyClick;
}

void SeatControl::vibrate(int strength, int ms) const {
  if (source_->deviceType == kDevicePad) plat::vibratePad(source_->padIndex, strength, ms);
}

bool RemoteControl::down(int action) const {
  // Actions with no button bit, such as the bomb, read as up.
  switch (action) {
    case kActionLeft: return buttons_ & kButtonLeft;
    case kActionRight: return buttons_ & kButtonRight;
    case kActionUp: return buttons_ & kButtonUp;
    case kActionDown: return buttons_ & kButtonDown;
    case kActionJump: return buttons_ & kButtonJump;
    case kActionDig: return buttons_ & kButtonDig;
  }
  return false;
}

// The mouse in menus, as players of other games expect it: the item under the pointer lights up
// when the pointer moves onto it, a click on an item chooses it, and the wheel scrolls lists.
#pragma once
#include <vector>

namespace plat {
struct MouseState;
}

// The pointer as menus read it in this frame.
struct MenuMouse {
  int x = -1, y = -1;    // picture pixels; −1 off the picture
  bool moved = false;    // the pointer moved this frame
  bool clicked = false;  // the left button went down this frame
  int wheel = 0;         // steps this frame, positive away from the player
};

// A menu item's box: centred on (x, y), half its width and height.
struct ItemBox {
  int x, y, halfWidth, halfHeight;
};

// The pointer of this frame and whether the left button was down in the last one.
struct MenuMouseState {
  MenuMouse mouse;
  bool wasDown = false;

  // Counts one frame of the mouse (called by updateInput with the state just read); while a
  // text box has the keyboard (typing) the pointer neither chooses nor scrolls.
  void count(const plat::MouseState& state, bool typing);
  // The item under the pointer, or −1.
  int itemUnderPointer(const std::vector<ItemBox>& items) const;
  // Moves *cursor to the item the pointer moved onto; true when the item under the pointer was
  // clicked this frame (the cursor is then on it).
  bool pointAndClick(int* cursor, const std::vector<ItemBox>& items) const;
};
// The rows of a vertical menu: count items from y0, step apart, each of the given half sizes.
std::vector<ItemBox> menuColumn(int x, int y0, int step, int count, int halfWidth, int halfHeight);

#include "client/base/input/menu_mouse.hpp"

#include <cstddef>

#include "platform/mouse.hpp"

void MenuMouseState::count(const plat::MouseState& state, bool typing) {
  mouse.moved = state.x != mouse.x || state.y != mouse.y;
  mouse.x = state.x;
  mouse.y = state.y;
  // A text box owns the frame's input; the pointer neither chooses nor scrolls under it.
  // A press let go again before this frame (a quick click, a touchpad tap) still clicks once.
  const bool pressed = state.presses > 0 || (state.left && !wasDown);
  mouse.clicked = pressed && state.x >= 0 && !typing;
  mouse.wheel = typing ? 0 : state.wheel;
  wasDown = state.left;
}

int MenuMouseState::itemUnderPointer(const std::vector<ItemBox>& items) const {
  if (mouse.x < 0 || mouse.y < 0) return -1;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ItemBox& b = items[i];
    if (mouse.x >= b.x - b.halfWidth && mouse.x <= b.x + b.halfWidth && mouse.y >= b.y - b.halfHeight &&
        mouse.y <= b.y + b.halfHeight)
      return static_cast<int>(i);
  }
  return -1;
}

bool MenuMouseState::pointAndClick(int* cursor, const std::vector<ItemBox>& items) const {
  const int under = itemUnderPointer(items);
  if (under < 0) return false;
  if (mouse.moved || mouse.clicked) *cursor = under;
  return mouse.clicked;
}

std::vector<ItemBox> menuColumn(int x, int y0, int step, int count, int halfWidth, int halfHeight) {
  std::vector<ItemBox> items;
  for (int i = 0; i < count; ++i) items.push_back({x, y0 + step * i, halfWidth, halfHeight});
  return items;
}

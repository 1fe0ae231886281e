/*
 * Keeps a process-wide list of event listeners that dispatchEvent calls in the order they were
 * added, plus a one-shot full-screen request flag that takeFullScreenToggle reads and resets.
 */
#include "platform/events.hpp"

#include <vector>

namespace plat::detail {
namespace {
std::vector<std::function<void(const SDL_Event&)>>& listeners() {
  static std::vector<std::function<void(const SDL_Event&)>> l;
  return l;
}
}  // namespace

void addEventListener(std::function<void(const SDL_Event&)> listener) { listeners().push_back(std::move(listener)); }

void dispatchEvent(const SDL_Event& e) {
  for (auto& l : listeners()) l(e);
}

namespace {
bool toggleRequested = false;
}

void requestFullScreenToggle() { toggleRequested = true; }

// Reports a request once; later calls return false until the next request.
bool takeFullScreenToggle() {
  bool r = toggleRequested;
  toggleRequested = false;
  return r;
}

bool isFullScreenKey(const SDL_KeyboardEvent& key) {
  if (key.keysym.scancode == SDL_SCANCODE_F11) return true;
  bool enter = key.keysym.scancode == SDL_SCANCODE_RETURN || key.keysym.scancode == SDL_SCANCODE_KP_ENTER;
  // Enter on either the main keys or the keypad counts only while either Alt key is held.
  return enter && (key.keysym.mod & KMOD_ALT);
}
}  // namespace plat::detail

// Internal to the platform layer: modules that care about window events (input, text box)
// register a listener; processMessages hands every event to each of them.
#pragma once
#include <SDL.h>

#include <functional>

namespace plat::detail {
void addEventListener(std::function<void(const SDL_Event&)> listener);
void dispatchEvent(const SDL_Event& e);
// F11 or Alt+Enter went down (from the keyboard or a script); taken once by the window.
void requestFullScreenToggle();
bool takeFullScreenToggle();
// Whether a key event is the window's own full-screen key (never passed on to a text box).
bool isFullScreenKey(const SDL_KeyboardEvent& key);
}  // namespace plat::detail

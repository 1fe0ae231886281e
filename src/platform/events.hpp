// Internal to the platform layer: modules that care about window events (input, text box)
// register a listener; processMessages hands every event to each of them.
#pragma once
#include <SDL.h>

#include <functional>

namespace plat::detail {
void addEventListener(std::function<void(const SDL_Event&)> listener);
void dispatchEvent(const SDL_Event& e);
}  // namespace plat::detail

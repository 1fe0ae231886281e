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
}  // namespace plat::detail

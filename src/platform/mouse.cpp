/*
 * Reads the mouse in picture pixels, with left presses and wheel steps counted from window events
 * by a listener added on the first real read; each read hands over those counts and zeroes them.
 * In scripted mode readMouse returns the state the script functions build, clearing its wheel and
 * presses the same way.
 */
#include "platform/mouse.hpp"

#include <SDL.h>

#include <algorithm>

#include "platform/events.hpp"
#include "platform/sdl_video.hpp"
#include "platform/system.hpp"

namespace plat {
namespace {

MouseState scripted;
int realWheel = 0;
int realPresses = 0;
bool listening = false;

void onEvent(const SDL_Event& e) {
  if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT &&
      e.button.windowID == SDL_GetWindowID(detail::video().window)) {
    ++realPresses;
    return;
  }
  if (e.type != SDL_MOUSEWHEEL) return;
  // A flipped wheel is negated so positive steps keep one direction.
  const int steps = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
  realWheel += steps;
}

// Window pixels to picture pixels: the inverse of how the picture is scaled and centred on present.
bool toPicture(int wx, int wy, int* px, int* py) {
  auto& v = detail::video();
  if (!v.window || !v.renderer) return false;
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(v.window, &ww, &wh);
  if (SDL_GetRendererOutputSize(v.renderer, &ow, &oh) != 0 || ww <= 0 || wh <= 0) return false;
  // Window size and renderer output can differ (high-DPI), so the position is first scaled into
  // output pixels.
  const double ox = static_cast<double>(wx) * ow / ww, oy = static_cast<double>(wy) * oh / wh;
  const double scale = std::min(static_cast<double>(ow) / v.width, static_cast<double>(oh) / v.height);
  if (scale <= 0) return false;
  // Letterbox offsets: output 1600×900, picture 800×600 gives scale 1.5, dx 200, dy 0, so output x
  // 200 maps to picture x 0.
  const double dx = (ow - v.width * scale) / 2, dy = (oh - v.height * scale) / 2;
  const int x = static_cast<int>((ox - dx) / scale), y = static_cast<int>((oy - dy) / scale);
  if (x < 0 || y < 0 || x >= v.width || y >= v.height) return false;
  *px = x;
  *py = y;
  return true;
}

}  // namespace

int readMouse(MouseState* out) {
  if (options().scripted) {
    *out = scripted;
    scripted.wheel = 0;
    scripted.presses = 0;
    return 0;
  }
  // Events before the first real read are never counted.
  if (!listening) {
    detail::addEventListener(onEvent);
    listening = true;
  }
  *out = MouseState{};
  int wx = 0, wy = 0;
  const Uint32 buttons = SDL_GetMouseState(&wx, &wy);
  // Only a pointer over our own window counts.
  if (SDL_GetMouseFocus() == detail::video().window) {
    // A pointer over the letterbox bars reports −1.
    if (!toPicture(wx, wy, &out->x, &out->y)) out->x = out->y = -1;
    out->left = (buttons & SDL_BUTTON_LMASK) != 0;
  }
  out->wheel = realWheel;
  out->presses = realPresses;
  realWheel = 0;
  realPresses = 0;
  return 0;
}

void scriptMouseMove(int x, int y) {
  scripted.x = x;
  scripted.y = y;
}
void scriptMouseButton(bool down) {
  // Only an up-to-down change counts, so repeated down calls add one press.
  if (down && !scripted.left) ++scripted.presses;
  scripted.left = down;
}
void scriptMouseWheel(int steps) { scripted.wheel += steps; }

}  // namespace plat

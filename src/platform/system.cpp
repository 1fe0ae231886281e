/*
 * Starts and stops SDL for the platform, keeps the run options for later queries, and routes
 * diagnostics. init stores the options before anything else, so options() reflects the last call
 * even when SDL fails to start. shutdown and videoDriver only touch SDL after init succeeded. Each
 * diagnostic goes to stderr ending in exactly one newline and is also kept, trimmed, as the last
 * diagnostic.
 */
#include "platform/system.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/sdl_video.hpp"

namespace plat {
namespace {
RunOptions runOptions;
bool started = false;
}  // namespace

int init(const RunOptions& opts) {
  runOptions = opts;
  if (opts.headless) {
    // The last argument 0 means a variable already set in the environment wins over these
    // defaults.
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_setenv("SDL_RENDER_DRIVER", "software", 0);
    SDL_setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
  }
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  Uint32 flags = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
  // Headless runs leave the controller, joystick and haptic subsystems down, so no input devices
  // are opened.
  if (!opts.headless) flags |= SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC;
  if (SDL_Init(flags) != 0) {
    diagLog(std::string("SDL_Init failed: ") + SDL_GetError());
    return -1;
  }
  started = true;
  return 0;
}

void shutdown() {
  if (!started) return;
  SDL_Quit();
  started = false;
}

const RunOptions& options() { return runOptions; }

void messageBox(const std::string& caption, const std::string& text, bool ownedByWindow) {
  // Unattended runs never block on a box nobody can close.
  if (runOptions.headless || runOptions.scripted) return;
  // A box not owned by a window is shown without a parent.
  SDL_Window* owner = ownedByWindow ? detail::video().window : nullptr;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), owner);
}

namespace {
std::string lastDiagLine;
}  // namespace

const std::string& lastDiagnostic() { return lastDiagLine; }

std::string videoDriver() {
  const char* name = started ? SDL_GetCurrentVideoDriver() : nullptr;
  return name ? name : "";
}

// The stored copy loses every trailing newline, while stderr gets one added only when the line
// lacks it; an empty line prints a bare newline and stores "".
void diagLog(const std::string& line) {
  lastDiagLine = line;
  while (!lastDiagLine.empty() && lastDiagLine.back() == '\n') lastDiagLine.pop_back();
  std::fputs(line.c_str(), stderr);
  if (line.empty() || line.back() != '\n') std::fputc('\n', stderr);
}

}  // namespace plat

// The floor a frame of any SDL game pays: one 800 × 600 picture copied to the window and
// presented, N times, with whatever renderer SDL_RENDER_DRIVER names (SDL's choice without).
// Built and run by bench/frame_cpu.sh and bench/frame_cpu_window.sh beside the game.
//   blit_floor FRAMES [--headless]
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
  const bool headless = argc > 2 && std::strcmp(argv[2], "--headless") == 0;
  if (headless) {
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_setenv("SDL_RENDER_DRIVER", "software", 0);
    SDL_setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("floor", 0, 0, 800, 600, 0);
  SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, 0) : nullptr;
  SDL_Texture* t = r ? SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 800, 600) : nullptr;
  if (!t) return 1;
  std::vector<Uint32> px(800 * 600);
  for (size_t i = 0; i < px.size(); ++i) px[i] = 0xff000000u | static_cast<Uint32>(i * 2654435761u >> 8);
  SDL_UpdateTexture(t, nullptr, px.data(), 800 * 4);
  for (int f = 0; f < frames; ++f) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_RenderCopy(r, t, nullptr, nullptr);
    SDL_RenderPresent(r);
  }
  SDL_Quit();
  return 0;
}

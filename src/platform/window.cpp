/*
 * Opens the SDL window and renderer and owns the back buffer: a render-target texture at the
 * picture size, which all drawing goes into. present scales that buffer into the window, keeping
 * its aspect. The window, renderer, sizes and current target live in the shared video() state, so
 * openWindow must succeed before drawing. Each function that switches the render target to the
 * back buffer or the window restores detail::currentTargetTexture() afterwards, so other drawing
 * keeps its target. processMessages pumps SDL events, keeps the fullscreen keys for itself and
 * hands every other event on to the registered listeners.
 */
#include "platform/window.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/draw.hpp"
#include "platform/events.hpp"
#include "platform/sdl_video.hpp"
#include "platform/system.hpp"

namespace plat {
using detail::video;

namespace {

// The name OpenGL gives its renderer ("llvmpipe (LLVM 15.0.6, 256 bits)", "AMD Radeon …"), when
// the renderer draws with OpenGL; empty otherwise.
std::string glRendererName(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  // strncmp over six characters also accepts renderer names that only begin with "opengl".
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return "";
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  // glGetString is looked up through SDL, and it is called only when a GL context is current.
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const GLubyte* name = getString && SDL_GL_GetCurrentContext() ? getString(GL_RENDERER) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

// Whether OpenGL is drawn by the processor (Mesa's llvmpipe, softpipe or swrast, Windows' GDI
// Generic): then SDL's own software renderer draws the same pictures for less.
bool drawnByProcessor(const std::string& glName) {
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "GDI Generic"})
    if (glName.find(soft) != std::string::npos) return true;
  return false;
}

// A driver the player set through SDL_HINT_RENDER_DRIVER is kept as it is. Otherwise a
// processor-drawn OpenGL renderer is replaced by the software one, and note receives the first
// word of its name, e.g. "llvmpipe". Both renderers are asked for target-texture support because
// drawing goes into the back buffer texture.
SDL_Renderer* createRenderer(SDL_Window* window, std::string* note) {
  const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool playerChose = chosen && *chosen;
  Uint32 rflags = options().headless ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
  SDL_Renderer* r = SDL_CreateRenderer(window, -1, rflags | SDL_RENDERER_TARGETTEXTURE);
  if (r && !playerChose) {
    const std::string gl = glRendererName(r);
    if (drawnByProcessor(gl)) {
      SDL_DestroyRenderer(r);
      r = nullptr;
      *note = gl.substr(0, gl.find(' '));
      // The window's own buffer, not a texture drawn by that same OpenGL.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
  }
  // Reached when the accelerated renderer failed or was replaced.
  if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  return r;
}

// The back buffer's format: the window's own for the software renderer, so showing it is a
// plain copy; ARGB otherwise.
Uint32 backBufferFormat(SDL_Window* window, SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  // Any renderer other than "software" gets ARGB.
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strcmp(info.name, "software") != 0)
    return SDL_PIXELFORMAT_ARGB8888;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  // Only the same channel layout with or without alpha: blending then gives the same colours.
  const bool same = surface && surface->format->format == SDL_PIXELFORMAT_RGB888;
  return same ? static_cast<Uint32>(SDL_PIXELFORMAT_RGB888) : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
}

}  // namespace

int openWindow(const WindowConfig& config) {
  auto& v = video();
  v.width = config.width;
  v.height = config.height;
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (config.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // The window defaults to the picture size and is raised to the minimum size. The minimum itself
  // defaults to a quarter of the picture, e.g. 160×120 for 640×480.
  int ww = config.windowWidth > 0 ? config.windowWidth : config.width;
  int wh = config.windowHeight > 0 ? config.windowHeight : config.height;
  v.window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              std::max(ww, config.minWidth), std::max(wh, config.minHeight), flags);
  if (!v.window) {
    diagLog(std::string("SDL_CreateWindow failed: ") + SDL_GetError());
    return -1;
  }
  SDL_SetWindowMinimumSize(v.window, config.minWidth > 0 ? config.minWidth : config.width / 4,
                           config.minHeight > 0 ? config.minHeight : config.height / 4);
  std::string replaced;
  v.renderer = createRenderer(v.window, &replaced);
  // A last try without target-texture support.
  if (!v.renderer) v.renderer = SDL_CreateRenderer(v.window, -1, SDL_RENDERER_SOFTWARE);
  if (!v.renderer) {
    diagLog(std::string("SDL_CreateRenderer failed: ") + SDL_GetError());
    return -1;
  }
  SDL_RendererInfo info{};
  v.rendererName = SDL_GetRendererInfo(v.renderer, &info) == 0 ? info.name : "?";
  v.avoidedGl = replaced;
  // The back buffer keeps the picture size whatever size the window is.
  v.backBuffer = SDL_CreateTexture(v.renderer, backBufferFormat(v.window, v.renderer), SDL_TEXTUREACCESS_TARGET,
                                   config.width, config.height);
  if (!v.backBuffer) {
    diagLog(std::string("back buffer failed: ") + SDL_GetError());
    return -1;
  }
  // No blending, so present copies it opaque; linear scaling smooths the scaled picture.
  SDL_SetTextureBlendMode(v.backBuffer, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(v.backBuffer, SDL_ScaleModeLinear);
  SDL_SetRenderTarget(v.renderer, v.backBuffer);
  v.target = kBackBuffer;
  clearBackBuffer();
  return 0;
}

// Only textures that a used slot owns are destroyed, and the list is cut to one empty slot. The
// null pointers make later calls see no window.
void closeWindow() {
  auto& v = video();
  for (auto& img : v.images) {
    if (img.used && img.owner && img.texture) SDL_DestroyTexture(img.texture);
    img = detail::Image{};
  }
  v.images.resize(1);
  if (v.backBuffer) SDL_DestroyTexture(v.backBuffer);
  if (v.renderer) SDL_DestroyRenderer(v.renderer);
  if (v.window) SDL_DestroyWindow(v.window);
  v.backBuffer = nullptr;
  v.renderer = nullptr;
  v.window = nullptr;
}

void setWindowTitle(const std::string& title) {
  if (video().window) SDL_SetWindowTitle(video().window, title.c_str());
}

// Desktop full screen keeps the desktop resolution; present scales the picture to it.
int setFullScreen(bool on) {
  auto& v = video();
  if (!v.window) return -1;
  if (SDL_SetWindowFullscreen(v.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    diagLog(std::string("full screen switch failed: ") + SDL_GetError());
    return -1;
  }
  return 0;
}

bool takeFullScreenRequest() { return detail::takeFullScreenToggle(); }

bool fullScreen() {
  auto& v = video();
  // The whole mask is compared because the desktop flag includes the plain full-screen bit, so
  // exclusive full screen alone does not match.
  return v.window && (SDL_GetWindowFlags(v.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void windowSize(int* width, int* height) {
  *width = 0;
  *height = 0;
  if (video().window) SDL_GetWindowSize(video().window, width, height);
}

void present() {
  auto& v = video();
  if (!v.renderer) return;
  // A null target draws to the window itself, at its output size in pixels.
  SDL_SetRenderTarget(v.renderer, nullptr);
  int ow = v.width, oh = v.height;
  SDL_GetRendererOutputSize(v.renderer, &ow, &oh);
  // Scale the picture to the window, keeping its aspect; the rest stays black.
  double scale = std::min(static_cast<double>(ow) / v.width, static_cast<double>(oh) / v.height);
  SDL_Rect dst;
  dst.w = static_cast<int>(v.width * scale);
  dst.h = static_cast<int>(v.height * scale);
  dst.x = (ow - dst.w) / 2;
  dst.y = (oh - dst.h) / 2;
  // The window is cleared only when black bars remain.
  if (dst.w < ow || dst.h < oh) {
    SDL_SetRenderDrawBlendMode(v.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(v.renderer, 0, 0, 0, 255);
    SDL_RenderClear(v.renderer);
  }
  SDL_RenderCopy(v.renderer, v.backBuffer, nullptr, &dst);
  SDL_RenderPresent(v.renderer);
  SDL_SetRenderTarget(v.renderer, detail::currentTargetTexture());
}

void clearBackBuffer() {
  auto& v = video();
  if (!v.renderer) return;
  SDL_SetRenderTarget(v.renderer, v.backBuffer);
  // No blending, so the black and its full alpha are written as they are.
  SDL_SetRenderDrawBlendMode(v.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(v.renderer, 0, 0, 0, 255);
  SDL_RenderClear(v.renderer);
  SDL_SetRenderTarget(v.renderer, detail::currentTargetTexture());
}

int processMessages() {
  // Static, so once the window was closed every later call keeps returning −1.
  static bool closed = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) closed = true;
    if (e.type == SDL_WINDOWEVENT) {
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) video().active = true;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) video().active = false;
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed = true;
    }
    // F11 and Alt+Enter belong to the window, whatever has the keyboard: a text box must not
    // take Alt+Enter as "confirm". A scripted run reads only its script.
    if (e.type == SDL_KEYDOWN && detail::isFullScreenKey(e.key)) {
      // Repeats are ignored, so holding the key toggles once; continue keeps the key from any
      // listener.
      if (!e.key.repeat && !options().scripted) detail::requestFullScreenToggle();
      continue;
    }
    detail::dispatchEvent(e);
  }
  return closed ? -1 : 0;
}

const std::string& rendererName() { return video().rendererName; }
const std::string& avoidedGlRenderer() { return video().avoidedGl; }

// Scripted and headless runs always count as active.
bool windowActive() { return options().scripted || options().headless || video().active; }

int saveBackBufferPng(const std::string& path) {
  auto& v = video();
  if (!v.renderer) return -1;
  SDL_SetRenderTarget(v.renderer, v.backBuffer);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, v.width, v.height, 32, SDL_PIXELFORMAT_ARGB8888);
  int rc = -1;
  if (s && SDL_RenderReadPixels(v.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0) {
    // The picture is opaque; force alpha so viewers do not show a transparent image.
    auto* px = static_cast<Uint32*>(s->pixels);
    // Each pixel of the picture gets alpha 255.
    for (int i = 0; i < v.width * v.height; ++i) px[i] |= 0xff000000u;
    rc = IMG_SavePNG(s, path.c_str()) == 0 ? 0 : -1;
  }
  if (s) SDL_FreeSurface(s);
  SDL_SetRenderTarget(v.renderer, detail::currentTargetTexture());
  return rc;
}

// The new buffer is made before the old one is destroyed, so a failure keeps the old picture. The
// target moves to the window first because the old buffer may be the current target. An unchanged
// size returns 0 without clearing.
int setPictureSize(int width, int height) {
  auto& v = video();
  if (!v.renderer || width <= 0 || height <= 0) return -1;
  if (width == v.width && height == v.height) return 0;
  SDL_Texture* buffer = SDL_CreateTexture(v.renderer, backBufferFormat(v.window, v.renderer),
                                          SDL_TEXTUREACCESS_TARGET, width, height);
  if (!buffer) {
    diagLog(std::string("back buffer failed: ") + SDL_GetError());
    return -1;
  }
  SDL_SetTextureBlendMode(buffer, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(buffer, SDL_ScaleModeLinear);
  SDL_SetRenderTarget(v.renderer, nullptr);
  if (v.backBuffer) SDL_DestroyTexture(v.backBuffer);
  v.backBuffer = buffer;
  v.width = width;
  v.height = height;
  v.target = kBackBuffer;
  clearBackBuffer();
  return 0;
}

}  // namespace plat

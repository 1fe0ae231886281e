// Internal to the platform layer: the SDL objects shared by the window, drawing and text code.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::detail {

// The alpha of every pixel of a loaded texture, kept so images cut from it know whether they
// are opaque.
struct AlphaPlane {
  int width = 0, height = 0;
  std::vector<uint8_t> alpha;
};

struct Image {
  SDL_Texture* texture = nullptr;  // shared by derived images
  SDL_Rect rect{};                 // the part of the texture this image shows
  bool owner = false;              // deletes the texture when deleted
  bool target = false;             // can be a draw target
  bool streaming = false;          // pixels can be replaced
  bool used = false;
  // Every pixel of rect has alpha 255, so drawing it with blending is the same as copying.
  bool opaque = false;
  std::shared_ptr<const AlphaPlane> alpha;  // of the texture, when known
};

struct Video {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* backBuffer = nullptr;  // the logical picture everything is drawn into
  int width = 800, height = 600;
  std::string rendererName;
  std::string avoidedGl;  // the processor-drawn OpenGL renderer left for the software one
  int target = -2;
  std::vector<Image> images{Image{}};  // index 0 is never valid
  // draw state
  int blend = 0;  // plat::Blend
  int strength = 255;
  Uint8 brightR = 255, brightG = 255, brightB = 255;
  bool bilinear = false;
  bool active = true;
};

Video& video();
Image* image(int handle);
int addImage(const Image& img);
SDL_Texture* currentTargetTexture();
// Applies the current blend, strength and brightness to a texture about to be drawn.
void prepareTexture(SDL_Texture* tex, bool trans);
// The same for an image: an opaque one drawn with plain blending is copied instead.
void prepareImage(const Image& img, bool trans);
// Applies the current filter to a texture (flushing the batch when it changes).
void applyFilter(SDL_Texture* tex);

}  // namespace plat::detail

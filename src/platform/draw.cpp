/*
 * Keeps every image as a slot in one table inside Video, reached by an integer handle, and draws
 * those images with the SDL renderer. Loading, deriving, making and fading all add slots through
 * addImage. Several slots can share one texture; the slot marked owner destroys that texture on
 * delete and clears every slot that shares it. Each draw looks its handle up with image(), sets
 * the texture's blend, alpha, colour and scale mode from the shared blend, strength, brightness
 * and filter settings, then copies the image's rect. A per-image alpha plane tells derived parts
 * whether they are fully opaque, so plain draws of opaque parts can skip blending.
 */
#include "platform/draw.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/sdl_video.hpp"
#include "platform/system.hpp"

namespace plat {
namespace detail {

// One Video for the process, created on first use; every function here reads and writes the same
// renderer, image table and draw settings.
Video& video() {
  static Video v;
  return v;
}

// Slot 0 is never handed out, so 0, any negative handle (kBackBuffer included), a handle past the
// table and a freed slot all give nullptr.
Image* image(int handle) {
  auto& imgs = video().images;
  if (handle <= 0 || handle >= static_cast<int>(imgs.size()) || !imgs[handle].used) return nullptr;
  return &imgs[handle];
}

// Reuses the lowest freed slot from 1 upward before growing the table. For example, after handle 3
// of five is deleted, the next image gets 3 again.
int addImage(const Image& img) {
  auto& imgs = video().images;
  for (size_t i = 1; i < imgs.size(); ++i) {
    if (!imgs[i].used) {
      imgs[i] = img;
      imgs[i].used = true;
      return static_cast<int>(i);
    }
  }
  imgs.push_back(img);
  imgs.back().used = true;
  return static_cast<int>(imgs.size() - 1);
}

// If the target image has been deleted since it was chosen, drawing falls back to the back buffer
// rather than to a dangling texture.
SDL_Texture* currentTargetTexture() {
  auto& v = video();
  if (v.target == kBackBuffer) return v.backBuffer;
  Image* img = image(v.target);
  return img ? img->texture : v.backBuffer;
}

// Blend::None with trans blends by the texture's own alpha, and without trans copies the pixels as
// they are. Alpha and Add carry the strength as alpha modulation. Multiply keeps alpha at 255.
// Brightness always becomes the colour modulation.
void prepareTexture(SDL_Texture* tex, bool trans) {
  auto& v = video();
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  Uint8 alpha = 255;
  switch (static_cast<Blend>(v.blend)) {
    case Blend::None: mode = trans ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE; break;
    case Blend::Alpha: alpha = static_cast<Uint8>(v.strength); break;
    case Blend::Add: mode = SDL_BLENDMODE_ADD; alpha = static_cast<Uint8>(v.strength); break;
    case Blend::Multiply: mode = SDL_BLENDMODE_MOD; break;
  }
  SDL_SetTextureBlendMode(tex, mode);
  SDL_SetTextureAlphaMod(tex, alpha);
  SDL_SetTextureColorMod(tex, v.brightR, v.brightG, v.brightB);
  applyFilter(tex);
}

// Called only for unrotated draws; rotation leaves transparent corners, so drawRotatedPivot calls
// prepareTexture directly.
void prepareImage(const Image& img, bool trans) {
  prepareTexture(img.texture, trans);
  auto& v = video();
  const bool plain = v.blend == static_cast<int>(Blend::None) ||
                     (v.blend == static_cast<int>(Blend::Alpha) && v.strength == 255);
  // Blending an opaque pixel gives the pixel itself: skip the per-pixel blend.
  if (plain && img.opaque) SDL_SetTextureBlendMode(img.texture, SDL_BLENDMODE_NONE);
}

// Shared textures hold one scale mode, so it is set again on every draw from the current filter
// setting.
void applyFilter(SDL_Texture* tex) {
  SDL_ScaleMode want = video().bilinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
  SDL_ScaleMode have;
  // The flush and the change happen only when the mode actually differs, so repeated draws under
  // one filter add no flushes.
  if (SDL_GetTextureScaleMode(tex, &have) == 0 && have != want) {
    // A texture's scale mode applies to its whole pending batch.
    SDL_RenderFlush(video().renderer);
    SDL_SetTextureScaleMode(tex, want);
  }
}

}  // namespace detail

using detail::Image;
using detail::video;

namespace {

// Converts to ARGB8888 first, so every loaded texture has the same pixel layout as the images made
// from pixels.
SDL_Texture* textureFromSurface(SDL_Surface* s) {
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!conv) return nullptr;
  SDL_Texture* t = SDL_CreateTextureFromSurface(video().renderer, conv);
  SDL_FreeSurface(conv);
  return t;
}

// Keeps each pixel's top byte after the ARGB8888 conversion, row by row through the surface pitch,
// in a plane shared by the image and every part derived from it.
std::shared_ptr<const detail::AlphaPlane> alphaOf(SDL_Surface* s) {
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!conv) return nullptr;
  auto plane = std::make_shared<detail::AlphaPlane>();
  plane->width = conv->w;
  plane->height = conv->h;
  plane->alpha.resize(static_cast<size_t>(conv->w) * conv->h);
  for (int y = 0; y < conv->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(conv->pixels) + y * conv->pitch);
    for (int x = 0; x < conv->w; ++x) plane->alpha[static_cast<size_t>(y) * conv->w + x] = row[x] >> 24;
  }
  SDL_FreeSurface(conv);
  return plane;
}

// An image without a plane, such as a draw target or one whose pixels were replaced, is never
// reported opaque; one pixel below 255 in r is enough to return false.
bool opaqueIn(const detail::AlphaPlane* plane, const SDL_Rect& r) {
  if (!plane) return false;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x)
      if (plane->alpha[static_cast<size_t>(y) * plane->width + x] != 255) return false;
  return true;
}

SDL_Surface* loadSurface(const std::string& path) {
  SDL_Surface* s = IMG_Load(path.c_str());
  if (!s) diagLog("image load failed: " + path + " (" + IMG_GetError() + ")");
  return s;
}

// Line, rectangle and point colours have no texture modulation, so brightness is multiplied in
// here. For example, red 200 under brightR 128 becomes 200 * 128 / 255 = 100.
void setDrawColor(Color c) {
  auto& v = video();
  int r, g, b;
  splitColor(c, &r, &g, &b);
  r = r * v.brightR / 255;
  g = g * v.brightG / 255;
  b = b * v.brightB / 255;
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  int a = 255;
  switch (static_cast<Blend>(v.blend)) {
    case Blend::None: break;
    case Blend::Alpha: mode = SDL_BLENDMODE_BLEND; a = v.strength; break;
    case Blend::Add: mode = SDL_BLENDMODE_ADD; a = v.strength; break;
    case Blend::Multiply: mode = SDL_BLENDMODE_MOD; break;
  }
  SDL_SetRenderDrawBlendMode(v.renderer, mode);
  SDL_SetRenderDrawColor(v.renderer, static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b),
                         static_cast<Uint8>(a));
}

}  // namespace

// Returns −1 when there is no renderer yet, when the file cannot be read, or when no texture can
// be made. The surface is freed in every case after use.
int loadImage(const std::string& path) {
  if (!video().renderer) return -1;
  SDL_Surface* s = loadSurface(path);
  if (!s) return -1;
  Image img;
  img.texture = textureFromSurface(s);
  img.rect = SDL_Rect{0, 0, s->w, s->h};
  img.alpha = alphaOf(s);
  img.opaque = opaqueIn(img.alpha.get(), img.rect);
  SDL_FreeSurface(s);
  if (!img.texture) return -1;
  img.owner = true;
  return detail::addImage(img);
}

// yCount only bounds the rows. With count 10 and xCount 4, (10 + 3) / 4 = 3 rows are needed, so
// yCount must be at least 3, 4 × w must fit the width and 3 × h the height.
int loadDividedImage(const std::string& path, int count, int xCount, int yCount, int w, int h, int* out) {
  if (count <= 0 || xCount <= 0 || w <= 0 || h <= 0) return -1;
  int whole = loadImage(path);
  if (whole < 0) return -1;
  Image* base = detail::image(whole);
  if ((count + xCount - 1) / xCount > yCount || xCount * w > base->rect.w ||
      ((count + xCount - 1) / xCount) * h > base->rect.h) {
    deleteImage(whole);
    return -1;
  }
  // Tile i sits at column i % xCount, row i / xCount; tile 5 of 4 across starts at (w, h).
  for (int i = 0; i < count; ++i) {
    out[i] = deriveImage((i % xCount) * w, (i / xCount) * h, w, h, whole);
  }
  // The whole image's handle is dropped; its texture lives on through the tiles, and the
  // first tile owns it.
  Image* b = detail::image(whole);
  *b = Image{};
  // Ownership moves to the first tile, so deleting that tile destroys the texture and clears all
  // its sibling tiles.
  Image* first = detail::image(out[0]);
  if (first) first->owner = true;
  return 0;
}

// x and y are relative to src's own rect, so a part of a part lands inside the original. The new
// slot is not an owner, so deleting it leaves the texture alone.
int deriveImage(int x, int y, int w, int h, int src) {
  Image* s = detail::image(src);
  if (!s || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > s->rect.w || y + h > s->rect.h) return -1;
  Image img;
  img.texture = s->texture;
  img.rect = SDL_Rect{s->rect.x + x, s->rect.y + y, w, h};
  img.alpha = s->alpha;
  img.opaque = opaqueIn(img.alpha.get(), img.rect);
  return detail::addImage(img);
}

// The limit is the whole texture, not the image's rect. A 32 × 32 tile at x = 32 of a
// 128-pixel-wide strip accepts w = 64, since 32 + 64 ≤ 128.
int deriveFromCorner(int image, int w, int h) {
  Image* s = detail::image(image);
  int tw = 0, th = 0;
  if (!s || w <= 0 || h <= 0 || SDL_QueryTexture(s->texture, nullptr, nullptr, &tw, &th) != 0) return -1;
  if (s->rect.x + w > tw || s->rect.y + h > th) return -1;
  Image img;
  img.texture = s->texture;
  img.rect = SDL_Rect{s->rect.x, s->rect.y, w, h};
  img.alpha = s->alpha;
  img.opaque = opaqueIn(img.alpha.get(), img.rect);
  return detail::addImage(img);
}

// Cleared to black, with alpha 0 when withAlpha and 255 otherwise. The current target is saved and
// restored around the clear, so callers keep drawing where they were.
int makeScreen(int w, int h, bool withAlpha) {
  if (!video().renderer || w <= 0 || h <= 0) return -1;
  Image img;
  img.texture = SDL_CreateTexture(video().renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!img.texture) return -1;
  img.rect = SDL_Rect{0, 0, w, h};
  img.owner = true;
  img.target = true;
  int handle = detail::addImage(img);
  int prev = drawTarget();
  setDrawTarget(handle);
  clearTarget(0, withAlpha ? 0 : 255);
  setDrawTarget(prev);
  return handle;
}

// Streaming access lets updateImagePixels rewrite the texture later; a null argb leaves the pixels
// as the renderer created them.
int makeImageFromPixels(int w, int h, const uint32_t* argb) {
  if (!video().renderer || w <= 0 || h <= 0) return -1;
  Image img;
  img.texture = SDL_CreateTexture(video().renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
  if (!img.texture) return -1;
  img.rect = SDL_Rect{0, 0, w, h};
  img.owner = true;
  img.streaming = true;
  int handle = detail::addImage(img);
  if (argb) updateImagePixels(handle, argb);
  return handle;
}

// Only owners may be rewritten, since a derived slot's rect covers only part of a shared texture.
// The pixel buffer must hold w × h values of the image's full rect.
int updateImagePixels(int handle, const uint32_t* argb) {
  Image* img = detail::image(handle);
  if (!img || !argb || !img->owner) return -1;
  // Draws already queued from this texture are carried out before its pixels change.
  SDL_RenderFlush(video().renderer);
  // Replaced pixels are not kept: opacity is all that drawing needs to know.
  const size_t n = static_cast<size_t>(img->rect.w) * img->rect.h;
  img->alpha.reset();
  img->opaque = true;
  // Stops at the first pixel whose alpha is below 255.
  for (size_t i = 0; i < n && img->opaque; ++i) img->opaque = (argb[i] >> 24) == 255;
  return SDL_UpdateTexture(img->texture, nullptr, argb, img->rect.w * 4) == 0 ? 0 : -1;
}

// Strength is clamped to 0–255. A pixel with alpha 200 at strength 128 keeps its colour and gets
// alpha 200 * 128 / 255 = 100.
int makeFadedImage(int handle, int strength) {
  Image* src = detail::image(handle);
  if (!src || !video().renderer) return -1;
  const int w = src->rect.w, h = src->rect.h;
  SDL_Texture* scratch = SDL_CreateTexture(video().renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!scratch) return -1;
  // The pixels as they are: copied, not blended, onto a scratch target and read back.
  SDL_SetRenderTarget(video().renderer, scratch);
  SDL_SetTextureBlendMode(src->texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureAlphaMod(src->texture, 255);
  SDL_SetTextureColorMod(src->texture, 255, 255, 255);
  SDL_Rect whole{0, 0, w, h};
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  const bool read = SDL_RenderCopy(video().renderer, src->texture, &src->rect, &whole) == 0 &&
                    SDL_RenderReadPixels(video().renderer, &whole, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4) == 0;
  // Returns to the chosen target before anything else is drawn, whether or not the read succeeded.
  SDL_SetRenderTarget(video().renderer, detail::currentTargetTexture());
  SDL_DestroyTexture(scratch);
  if (!read) return -1;
  const uint32_t s = static_cast<uint32_t>(std::clamp(strength, 0, 255));
  // The same whole-number weighing the renderer applies to an alpha under a strength.
  for (uint32_t& p : px) p = (p & 0x00ffffffu) | (((p >> 24) * s / 255) << 24);
  return makeImageFromPixels(w, h, px.data());
}

// Deleting an owner clears every slot using its texture, including its own; deleting a shared part
// clears only its slot. Either way the freed slots are reused by addImage.
int deleteImage(int handle) {
  Image* img = detail::image(handle);
  if (!img) return -1;
  if (img->owner && img->texture) {
    // Derived images share the texture: forget them too.
    SDL_Texture* tex = img->texture;
    for (auto& other : video().images) {
      if (other.used && other.texture == tex) other = Image{};
    }
    SDL_DestroyTexture(tex);
  } else {
    *img = Image{};
  }
  return 0;
}

int imageSize(int handle, int* w, int* h) {
  Image* img = detail::image(handle);
  if (!img) return -1;
  if (w) *w = img->rect.w;
  if (h) *h = img->rect.h;
  return 0;
}

// Accepts kBackBuffer or a live image made by makeScreen; anything else returns −1 and leaves the
// target unchanged.
int setDrawTarget(int handle) {
  auto& v = video();
  if (!v.renderer) return -1;
  if (handle != kBackBuffer) {
    Image* img = detail::image(handle);
    if (!img || !img->target) return -1;
  }
  v.target = handle;
  SDL_SetRenderTarget(v.renderer, detail::currentTargetTexture());
  return 0;
}

int drawTarget() { return video().target; }

// Blending is off, so the colour and alpha are written as given; brightness and the blend setting
// do not apply.
void clearTarget(Color c, int alpha) {
  auto& v = video();
  if (!v.renderer) return;
  int r, g, b;
  splitColor(c, &r, &g, &b);
  SDL_SetRenderDrawBlendMode(v.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(v.renderer, static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b),
                         static_cast<Uint8>(alpha));
  SDL_RenderClear(v.renderer);
}

void clearRect(int x1, int y1, int x2, int y2, Color c, int alpha) {
  auto& v = video();
  SDL_Rect r{x1, y1, x2 - x1, y2 - y1};
  if (!v.renderer || r.w <= 0 || r.h <= 0) return;
  int red, green, blue;
  splitColor(c, &red, &green, &blue);
  SDL_SetRenderDrawBlendMode(v.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(v.renderer, static_cast<Uint8>(red), static_cast<Uint8>(green), static_cast<Uint8>(blue),
                         static_cast<Uint8>(alpha));
  SDL_RenderFillRect(v.renderer, &r);
}

bool imageOpaque(int handle) {
  Image* img = detail::image(handle);
  return img && img->opaque;
}

// Strength is clamped, so 300 is stored as 255 and −5 as 0.
void setBlend(Blend mode, int strength) {
  video().blend = static_cast<int>(mode);
  video().strength = strength < 0 ? 0 : strength > 255 ? 255 : strength;
}

void setBrightness(int r, int g, int b) {
  auto clamp = [](int x) { return static_cast<Uint8>(x < 0 ? 0 : x > 255 ? 255 : x); };
  video().brightR = clamp(r);
  video().brightG = clamp(g);
  video().brightB = clamp(b);
}

void setFilter(Filter f) { video().bilinear = f == Filter::Bilinear; }

// Integer positions go through the fractional path, so both draw identically.
int drawImage(int x, int y, int handle, bool trans) {
  return drawImageF(static_cast<float>(x), static_cast<float>(y), handle, trans);
}

int drawImageF(float x, float y, int handle, bool trans) {
  Image* img = detail::image(handle);
  if (!img || !video().renderer) return -1;
  detail::prepareImage(*img, trans);
  SDL_FRect dst{x, y, static_cast<float>(img->rect.w), static_cast<float>(img->rect.h)};
  return SDL_RenderCopyF(video().renderer, img->texture, &img->rect, &dst) == 0 ? 0 : -1;
}

// Reversed corners mirror the image. With x1 = 100 and x2 = 50 the corners swap, the destination
// is 50 wide from x = 50, and the picture is flipped horizontally.
int drawStretched(int x1, int y1, int x2, int y2, int handle, bool trans) {
  Image* img = detail::image(handle);
  if (!img || !video().renderer) return -1;
  detail::prepareImage(*img, trans);
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  if (x2 < x1) { std::swap(x1, x2); flip = static_cast<SDL_RendererFlip>(flip | SDL_FLIP_HORIZONTAL); }
  if (y2 < y1) { std::swap(y1, y2); flip = static_cast<SDL_RendererFlip>(flip | SDL_FLIP_VERTICAL); }
  SDL_Rect dst{x1, y1, x2 - x1, y2 - y1};
  return SDL_RenderCopyEx(video().renderer, img->texture, &img->rect, &dst, 0, nullptr, flip) == 0 ? 0 : -1;
}

// The pivot is the image's centre, so (cx, cy) is where that centre lands; one scale applies to
// both axes.
int drawRotated(double cx, double cy, double scale, double angle, int handle, bool trans, bool flipX) {
  Image* img = detail::image(handle);
  if (!img) return -1;
  return drawRotatedPivot(cx, cy, img->rect.w / 2.0, img->rect.h / 2.0, scale, scale, angle, handle, trans, flipX);
}

int drawRotatedPivot(double x, double y, double px, double py, double sx, double sy, double angle, int handle,
                     bool trans, bool flipX) {
  Image* img = detail::image(handle);
  if (!img || !video().renderer) return -1;
  // A rotated picture has transparent corners even when the image is opaque: always blend.
  detail::prepareTexture(img->texture, trans);
  double w = img->rect.w * sx, h = img->rect.h * sy;
  // Mirroring moves the pivot to the other side: px 10 on a 32-wide image becomes 22 before
  // scaling.
  double pivotX = (flipX ? img->rect.w - px : px) * sx;
  double pivotY = py * sy;
  SDL_FRect dst{static_cast<float>(x - pivotX), static_cast<float>(y - pivotY), static_cast<float>(w),
                static_cast<float>(h)};
  SDL_FPoint centre{static_cast<float>(pivotX), static_cast<float>(pivotY)};
  // SDL takes degrees clockwise; the angle arrives in radians.
  return SDL_RenderCopyExF(video().renderer, img->texture, &img->rect, &dst, angle * 180.0 / M_PI, &centre,
                           flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE) == 0
             ? 0
             : -1;
}

// An integer part drawn at its own size goes through the stretched path, with the destination as
// large as the part.
int drawPart(int x, int y, int sx, int sy, int w, int h, int handle, bool trans) {
  return drawPartStretched(x, y, x + w, y + h, sx, sy, w, h, handle, trans);
}

int drawPartF(float x, float y, int sx, int sy, int w, int h, int handle, bool trans) {
  Image* img = detail::image(handle);
  if (!img || !video().renderer) return -1;
  // Clip the part to the image, keeping its pixels where they would have been.
  int x2 = std::min(sx + w, img->rect.w), y2 = std::min(sy + h, img->rect.h);
  int cx = std::max(sx, 0), cy = std::max(sy, 0);
  // A part entirely outside the image draws nothing but still counts as success.
  if (x2 <= cx || y2 <= cy) return 0;
  detail::prepareImage(*img, trans);
  SDL_Rect src{img->rect.x + cx, img->rect.y + cy, x2 - cx, y2 - cy};
  SDL_FRect dst{x + (cx - sx), y + (cy - sy), static_cast<float>(x2 - cx), static_cast<float>(y2 - cy)};
  return SDL_RenderCopyF(video().renderer, img->texture, &src, &dst) == 0 ? 0 : -1;
}

int drawPartStretched(int x1, int y1, int x2, int y2, double sx, double sy, double sw, double sh, int handle,
                      bool trans) {
  Image* img = detail::image(handle);
  if (!img || !video().renderer || sw <= 0 || sh <= 0) return -1;
  // Clip the source part to the image, moving the destination edges in proportion.
  double fx1 = x1, fy1 = y1, fx2 = x2, fy2 = y2;
  // kx and ky are destination pixels per source pixel. Clipping sx = −1 when x1 = 0, x2 = 20 and
  // sw = 10 gives kx = 2, moves fx1 to 2 and leaves sw = 9.
  double kx = (fx2 - fx1) / sw, ky = (fy2 - fy1) / sh;
  if (sx < 0) { fx1 -= sx * kx; sw += sx; sx = 0; }
  if (sy < 0) { fy1 -= sy * ky; sh += sy; sy = 0; }
  if (sx + sw > img->rect.w) { fx2 -= (sx + sw - img->rect.w) * kx; sw = img->rect.w - sx; }
  if (sy + sh > img->rect.h) { fy2 -= (sy + sh - img->rect.h) * ky; sh = img->rect.h - sy; }
  if (sw <= 0 || sh <= 0) return 0;
  detail::prepareImage(*img, trans);
  // Integer source rectangles only: round outward and adjust the destination to match.
  int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
  // sx = 0.5 with sw = 2 becomes source columns 0 to 3; the destination grows by 0.5 × kx on each
  // side, so the visible half-pixels stay where they were asked for.
  int ix2 = static_cast<int>(std::ceil(sx + sw)), iy2 = static_cast<int>(std::ceil(sy + sh));
  fx1 -= (sx - ix) * kx;
  fy1 -= (sy - iy) * ky;
  fx2 += (ix2 - (sx + sw)) * kx;
  fy2 += (iy2 - (sy + sh)) * ky;
  SDL_Rect src{img->rect.x + ix, img->rect.y + iy, ix2 - ix, iy2 - iy};
  SDL_FRect dst{static_cast<float>(fx1), static_cast<float>(fy1), static_cast<float>(fx2 - fx1),
                static_cast<float>(fy2 - fy1)};
  return SDL_RenderCopyF(video().renderer, img->texture, &src, &dst) == 0 ? 0 : -1;
}

// The colour is set even for an empty rectangle, which returns 0 without drawing.
int fillRect(int x1, int y1, int x2, int y2, Color c) {
  if (!video().renderer) return -1;
  setDrawColor(c);
  SDL_Rect r{x1, y1, x2 - x1, y2 - y1};
  if (r.w <= 0 || r.h <= 0) return 0;
  return SDL_RenderFillRect(video().renderer, &r) == 0 ? 0 : -1;
}

int drawRectOutline(int x1, int y1, int x2, int y2, Color c) {
  if (!video().renderer) return -1;
  setDrawColor(c);
  SDL_Rect r{x1, y1, x2 - x1, y2 - y1};
  return SDL_RenderDrawRect(video().renderer, &r) == 0 ? 0 : -1;
}

int drawPixel(int x, int y, Color c) {
  if (!video().renderer) return -1;
  setDrawColor(c);
  return SDL_RenderDrawPoint(video().renderer, x, y) == 0 ? 0 : -1;
}

int drawLine(int x1, int y1, int x2, int y2, Color c) {
  if (!video().renderer) return -1;
  setDrawColor(c);
  return SDL_RenderDrawLine(video().renderer, x1, y1, x2, y2) == 0 ? 0 : -1;
}

// Reads from whichever target is current. On failure or without a renderer the vector comes back
// empty, not zero-filled.
std::vector<uint32_t> readTargetPixels(int x, int y, int w, int h) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  SDL_Rect r{x, y, w, h};
  if (!video().renderer ||
      SDL_RenderReadPixels(video().renderer, &r, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4) != 0)
    px.clear();
  return px;
}

}  // namespace plat

// Images and drawing. Images are integer handles (0 is never valid, −1 reports failure); a draw
// with an invalid handle draws nothing and returns −1.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

using Color = uint32_t;  // 0x00RRGGBB
constexpr Color rgb(int r, int g, int b) {
  return (static_cast<Color>(r & 255) << 16) | (static_cast<Color>(g & 255) << 8) | static_cast<Color>(b & 255);
}
inline void splitColor(Color c, int* r, int* g, int* b) {
  *r = (c >> 16) & 255;
  *g = (c >> 8) & 255;
  *b = c & 255;
}

// The draw target meaning "the back buffer" (the 800 × 600 picture).
constexpr int kBackBuffer = -2;

enum class Blend { None, Alpha, Add, Multiply };
enum class Filter { Nearest, Bilinear };

int loadImage(const std::string& path);
// Loads path and cuts it into count tiles of w × h, xCount across, row by row. Writes count
// handles into out. 0 or −1.
int loadDividedImage(const std::string& path, int count, int xCount, int yCount, int w, int h, int* out);
// A new handle for the rectangle (x, y, w, h) of src, sharing its pixels.
int deriveImage(int x, int y, int w, int h, int src);
// A new handle for the w × h rectangle of the texture behind image, starting at the image's own
// top-left corner (so several tiles cut side by side can be drawn as one). −1 when it does
// not fit.
int deriveFromCorner(int image, int w, int h);
// An off-screen image that can be drawn to and drawn from.
int makeScreen(int w, int h, bool withAlpha);
// Makes an image from 32-bit ARGB pixels (row-major, w × h).
int makeImageFromPixels(int w, int h, const uint32_t* argb);
// Replaces the pixels of an image made by makeImageFromPixels or makeScreen.
int updateImagePixels(int handle, const uint32_t* argb);
// A new image of the handle's pixels with their alpha scaled by strength/255, as drawing the
// image under Blend::Alpha at that strength would weigh them; drawn plainly it looks the same
// for less. −1 on failure.
int makeFadedImage(int handle, int strength);
int deleteImage(int handle);
int imageSize(int handle, int* w, int* h);

int setDrawTarget(int handle);  // kBackBuffer or an image from makeScreen
int drawTarget();
// Fills the current target with a colour (alpha 0–255 for off-screen images).
void clearTarget(Color c, int alpha = 255);
// The same for the rectangle (x1, y1) inclusive to (x2, y2) exclusive, ignoring blend mode.
void clearRect(int x1, int y1, int x2, int y2, Color c, int alpha = 255);
// Whether every pixel of the image has alpha 255 (known for loaded images and images made
// from pixels; never for draw targets).
bool imageOpaque(int handle);

void setBlend(Blend mode, int strength);
void setBrightness(int r, int g, int b);
void setFilter(Filter f);

// trans: use the image's transparency; without it the image's alpha is ignored.
int drawImage(int x, int y, int handle, bool trans = true);
int drawImageF(float x, float y, int handle, bool trans = true);
int drawStretched(int x1, int y1, int x2, int y2, int handle, bool trans = true);
// Centre at (cx, cy), scaled and rotated (radians, clockwise on screen), optionally mirrored.
int drawRotated(double cx, double cy, double scale, double angle, int handle, bool trans = true, bool flipX = false);
// The image's own point (px, py) is put at (x, y); scaled by sx, sy and rotated about that point.
int drawRotatedPivot(double x, double y, double px, double py, double sx, double sy, double angle, int handle,
                     bool trans = true, bool flipX = false);
// A part (sx, sy, w, h) of the image drawn at (x, y).
int drawPart(int x, int y, int sx, int sy, int w, int h, int handle, bool trans = true);
// The same at a fractional position.
int drawPartF(float x, float y, int sx, int sy, int w, int h, int handle, bool trans = true);
// A part of the image stretched onto (x1, y1)–(x2, y2); the part may use fractional source edges.
int drawPartStretched(int x1, int y1, int x2, int y2, double sx, double sy, double sw, double sh, int handle,
                      bool trans = true);
// Rectangle (x1, y1) inclusive to (x2, y2) exclusive.
int fillRect(int x1, int y1, int x2, int y2, Color c);
int drawRectOutline(int x1, int y1, int x2, int y2, Color c);
int drawPixel(int x, int y, Color c);
int drawLine(int x1, int y1, int x2, int y2, Color c);

// Reads the pixels of the current target (ARGB), for tests and screenshots.
std::vector<uint32_t> readTargetPixels(int x, int y, int w, int h);

}  // namespace plat

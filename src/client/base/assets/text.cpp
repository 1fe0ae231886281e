// Font registration and the outlined text drawing.
#include "client/base/assets/text.hpp"

#include <cmath>

#include "client/base/assets/asset_names.hpp"
#include "client/base/assets/presentation.hpp"
#include "common/version.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"

namespace {
// Size and thickness passed to plat::createFont for one font key.
struct FontSpec {
  int size;
  int thickness;
};

// The index is the key fontHandle takes. For example, key 0 is size 16 (the version label's font),
// and key 5 is size 13 with the heavier thickness 9.
constexpr FontSpec kFontSpecs[kFontCount] = {{16, 6}, {32, 6}, {48, 6}, {13, 6}, {20, 6}, {13, 9}};

FontTable& fontTable() { return currentPresentation().fontTable(); }
}  // namespace

bool registerFonts(const std::string& root) {
  std::string path = root + "/" + kFontAssetPath;
  if (plat::addFontFile(path, kGameFaceName) == 0) return false;
  std::string folder = path.substr(0, path.rfind('/'));
  for (const plat::DirEntry& e : plat::listDirectory(folder, "*.ttf")) {
    std::string other = folder + "/" + e.name;
    if (!e.isDirectory && other != path) plat::addFallbackFontFile(kGameFaceName, other);
  }
  plat::setDefaultFont(kGameFaceName, 16);
  FontTable& fonts = fontTable();
  for (int key = 0; key < kFontCount; ++key) {
    fonts[key] = plat::createFont(kGameFaceName, kFontSpecs[key].size, kFontSpecs[key].thickness);
  }
  return true;
}

// std::map's [] inserts 0 for a key never created, so a missing font yields 0 and adds an entry.
int fontHandle(int key) { return fontTable()[key]; }

// Integer division per component: (255, 128, 10) becomes (85, 42, 3).
plat::Color outlineColour(plat::Color colour) {
  int r, g, b;
  plat::splitColor(colour, &r, &g, &b);
  return plat::rgb(r / 3, g / 3, b / 3);
}

int drawOutlinedText(int x, int y, plat::Color colour, int font, double scaleX, double scaleY,
                     const std::string& text) {
  // The outline at the four diagonals under the text, drawn as one cached label.
  return plat::drawOutlinedText(static_cast<float>(x), static_cast<float>(y), scaleX, scaleY, text, colour,
                                outlineColour(colour), font);
}

// The width is scaled by scaleX and the height of "AA" by scaleY, then halved, and both are
// truncated. Example: a right-aligned text 100 wide at scale 0.9 gives dx 90.
void textOffsets(int font, int align, double scaleX, double scaleY, const std::string& text, int* dx, int* dy) {
  double w = plat::textWidth(text, font) * scaleX;
  double h = plat::textHeightVertical("AA", font);
  *dy = static_cast<int>(h * scaleY * 0.5);
  *dx = align < 0 ? 0 : align > 0 ? static_cast<int>(w) : static_cast<int>(w * 0.5);
}

int drawText(int x, int y, plat::Color colour, int font, int align, double scaleX, double scaleY,
             const std::string& text) {
  int dx, dy;
  textOffsets(font, align, scaleX, scaleY, text, &dx, &dy);
  return drawOutlinedText(x - dx, y - dy, colour, font, scaleX, scaleY, text);
}

// Truncates first, so the range test applies to the values actually converted. Out-of-range
// positions return 0 without drawing.
int drawTextInWorld(double worldX, double worldY, double camX, double camY, plat::Color colour, int font, int align,
                    double scaleX, double scaleY, const std::string& text) {
  // Far off-screen positions must not overflow the conversion.
  double sx = std::trunc(worldX - camX), sy = std::trunc(worldY - camY);
  if (!(std::fabs(sx) < 1e8 && std::fabs(sy) < 1e8)) return 0;
  return drawText(static_cast<int>(sx), static_cast<int>(sy), colour, font, align, scaleX, scaleY, text);
}

int drawDefaultText(int x, int y, const std::string& text, plat::Color colour) {
  return plat::drawDefaultText(x, y, text, colour);
}

// Right-aligned at x 794 and drawn translucent. The blend is set back to none afterwards so later
// drawing is opaque.
void drawVersionLabel() {
  plat::setBlend(plat::Blend::Alpha, 180);
  drawText(794, 570, plat::rgb(255, 255, 255), fontHandle(0), 1, 0.9, 0.9, versionText());
  plat::setBlend(plat::Blend::None, 255);
}

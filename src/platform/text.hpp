// Text: TrueType faces registered for this process, fonts by size and thickness as integer
// handles (0 never valid, −1 failure), scaled drawing in a colour, and measuring. Strings are
// UTF-8. Rendered strings are kept in a cache keyed by (font, text), and finished outlined
// labels in one of their own, so redrawing the same label costs one texture copy.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw.hpp"

namespace plat {

// Registers a font file privately under a face name. Returns the number of faces added
// (0 when the file cannot be read as a font).
int addFontFile(const std::string& path, const std::string& faceName);
// Faces from the system's font packages that cover the game's texts, best first.
const std::vector<std::string>& systemFontFiles();
// A face consulted, run by run, for characters the fonts of faceName do not have.
int addFallbackFontFile(const std::string& faceName, const std::string& path);

// A font of a registered face: size in pixels, thickness 0–9 (7 and above are drawn bold).
int createFont(const std::string& faceName, int size, int thickness);
int deleteFont(int handle);
// Forgets every face, font and cached string (tests).
void resetFonts();

// The face and size used by drawDefaultText; without one the platform's own face is used.
void setDefaultFont(const std::string& faceName, int size);

// Draws text with its top-left corner at (x, y), scaled, in colour c, under the current blend
// mode, brightness and filter. 0, or −1 for an invalid font.
int drawTextScaled(float x, float y, double scaleX, double scaleY, const std::string& text, Color c, int font);
int drawDefaultText(int x, int y, const std::string& text, Color c);
// Text outlined one pixel on the four diagonals: the picture of drawing it in edge at
// (x ± 1, y ± 1) and then in c at (x, y), all scaled alike. Under plain or alpha blending the
// finished label is cached (keyed by font, text, colours, scaled size, strength and filter)
// and drawn as one unscaled copy. 0, or −1 for an invalid font.
int drawOutlinedText(float x, float y, double scaleX, double scaleY, const std::string& text, Color c, Color edge,
                     int font);

// The horizontal advance of text in pixels, −1 for an invalid font.
int textWidth(const std::string& text, int font);
// The advance of text written vertically: a full line per wide character, half a line per
// narrow one (so two narrow letters measure one line).
int textHeightVertical(const std::string& text, int font);
int fontLineHeight(int font);

// The characters of text that neither the font's face nor its fallbacks can draw.
std::vector<char32_t> missingGlyphs(int font, const std::string& text);

size_t textCacheSize();
size_t labelCacheSize();

}  // namespace plat

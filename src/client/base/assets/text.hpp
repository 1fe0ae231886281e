// The game font in six sizes and the outlined, aligned text drawing every screen uses.
#pragma once
#include <map>
#include <string>

#include "platform/draw.hpp"

// The face name the game's font file is registered under.
inline constexpr const char* kGameFaceName = "ぺろら-P";
inline constexpr int kFontCount = 6;

using FontTable = std::map<int, int>;

// Registers ./res/font/pelora-P.ttf (any other .ttf beside it serves as a fallback face for
// characters it lacks), sets the default font and creates the six fonts. False when the file
// could not be registered: then no font exists and font lookups yield 0.
bool registerFonts(const std::string& root = "./res");
int fontHandle(int key);

// The outline of a text colour: each component divided by 3.
plat::Color outlineColour(plat::Color colour);
// Text with its top-left at (x, y), scaled, outlined one pixel diagonally.
int drawOutlinedText(int x, int y, plat::Color colour, int font, double scaleX, double scaleY,
                     const std::string& text);
// The offsets drawText subtracts from (x, y): by align (<0 left, 0 centre, >0 right) and the
// half height of "AA" so the text is centred vertically on y.
void textOffsets(int font, int align, double scaleX, double scaleY, const std::string& text, int* dx, int* dy);
int drawText(int x, int y, plat::Color colour, int font, int align, double scaleX, double scaleY,
             const std::string& text);
// drawText at a world position, relative to the camera whose top-left corner is (camX, camY).
int drawTextInWorld(double worldX, double worldY, double camX, double camY, plat::Color colour, int font, int align,
                    double scaleX, double scaleY, const std::string& text);
// Text in the default font (the status overlay).
int drawDefaultText(int x, int y, const std::string& text, plat::Color colour);

// "1.2.1.0" at the bottom right of the menus.
void drawVersionLabel();

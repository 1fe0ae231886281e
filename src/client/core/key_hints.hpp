// The line of keys at the bottom of every menu and the bar that fills while Escape is held on
// the way back to the title, so a player always sees what to press.
#pragma once
#include <string>
#include <vector>

// "Z / Enter : OK", "↑ ↓ : Choose" …: one hint per entry, in the current language.
std::string keyHintsLine(const std::vector<std::string>& hints);
// Draws the line centred at the bottom of the screen, over a dark backing so it reads on any
// background.
void drawKeyHints(const std::vector<std::string>& hints);
void drawKeyHintsAt(int y, const std::vector<std::string>& hints);

// The first keyboard layout's Up and Down, and Left and Right: "↑ ↓", "← →".
std::string upDownKeys();
std::string leftRightKeys();
// The first layout's dig key and Space when it digs too: "Z / Space".
std::string digKeys();
// Common hints.
std::string chooseHint();
std::string okHint();
std::string backHint();
std::string changeHint();
// Back by the OK keys: screens that any confirming press leaves.
std::string okBackHint();
// The four keys of play for the first keyboard layout, shown at the start of a local game.
std::string controlsHint();

// Frames the exit key has been held before the bar shows (a short press goes back a menu) and
// the hold that returns to the title.
inline constexpr int kHoldBarFrom = 12;
inline constexpr int kHoldToTitle = 90;
// The bar's fill 0–1 for a hold count, or a negative value while it is not shown.
double holdToTitleFill(int holdCount);
void drawHoldToTitle(int holdCount);

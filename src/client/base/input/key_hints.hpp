// The line of keys at the bottom of every menu and the bar that fills while Escape is held on
// the way back to the title, so a player always sees what to press.
#pragma once
#include <string>
#include <vector>

struct InputState;
struct InputSource;

// "Z / Enter : OK", "↑ ↓ : Choose" …: one hint per entry, in the current language.
std::string keyHintsLine(const std::vector<std::string>& hints);
// Draws the line centred at the bottom of the screen, over a dark backing so it reads on any
// background.
void drawKeyHints(const std::vector<std::string>& hints);
void drawKeyHintsAt(int y, const std::vector<std::string>& hints);

// The first keyboard layout's Up and Down, and Left and Right: "↑ ↓", "← →".
std::string upDownKeys(const InputState& input);
std::string leftRightKeys(const InputState& input);
// The first layout's dig key and Space when it digs too: "Z / Space".
std::string digKeys(const InputState& input);
// Common hints.
std::string chooseHint(const InputState& input);
std::string okHint(const InputState& input);
std::string backHint(const InputState& input);
std::string changeHint(const InputState& input);
// Back by the OK keys: screens that any confirming press leaves.
std::string okBackHint(const InputState& input);
// The four keys of play for the first keyboard layout, shown at the start of a local game.
std::string controlsHint(const InputState& input);

// Hints for the miners that have joined a game: each names the keys or pad buttons of the given
// sources, each once ("Q / Num 0 / Pad 1 Start"). With no source they name the first layout.
using SourceList = std::vector<const InputSource*>;
// "Q", "Num 0", "Pad 1 Start": what a source presses for an action.
std::string sourceKeyName(const InputState& input, const InputSource& source, int action);
std::string sourcesKeys(const InputState& input, const SourceList& sources, int action);
std::string controlsHint(const InputState& input, const SourceList& sources);
// Resume from the pause, and the way on from an end screen (Dig, or Enter on the keyboard).
std::string resumeHint(const InputState& input, const SourceList& sources);
std::string startKeys(const InputState& input, const SourceList& sources);

// Frames the exit key has been held before the bar shows (a short press goes back a menu) and
// the hold that returns to the title.
inline constexpr int kHoldBarFrom = 12;
inline constexpr int kHoldToTitle = 90;
// The bar's fill 0–1 for a hold count, or a negative value while it is not shown.
double holdToTitleFill(int holdCount);
// The bar with the name of the input's exit key.
void drawHoldToTitle(const InputState& input, int holdCount);

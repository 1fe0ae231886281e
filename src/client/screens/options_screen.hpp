// The options screen: music and effect volumes and full screen, opened from the configuration
// screen's top menu by one key as a page over it. It owns its state; the configuration screen
// only asks for it to be opened.
#pragma once
#include <string>
#include <vector>

#include "platform/draw.hpp"

// The key (kit key code) that opens the screen from the configuration menu, and the line that
// names it there.
constexpr int kOptionsScreenKey = 15;  // Tab
// Shown under the configuration menu's items.
struct OptionsHint {
  std::string text;
  int x, y;
};
OptionsHint optionsScreenHint();

struct OptionsScreenState {
  bool open = false;
  int row = 0;
};

class ClientParts;

// One frame of the client's screen while it is open; it closes itself when the player backs out.
void updateOptionsScreen(ClientParts& client);
void drawOptionsScreen(ClientParts& client);

// One text of the screen, centred on (x, y), drawn at scale × scale with font fontKey.
struct OptionsLabel {
  std::string text;
  int x, y;
  int fontKey;
  double scale;
  plat::Color colour;
};
// Everything the screen shows this frame, in drawing order.
std::vector<OptionsLabel> optionsScreenLabels(ClientParts& client);

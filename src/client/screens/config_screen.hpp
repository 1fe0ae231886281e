// The configuration scene: rebinding the eight actions per keyboard layout or per input
// source's pad buttons. Changes take effect at once and are saved with the key configuration.
#pragma once
#include <string>
#include <vector>

#include "client/screens/scene_machine.hpp"
#include "platform/draw.hpp"

// On the top menu this key switches between Japanese and English at once (saved in the options).
inline constexpr int kLanguageSwitchKey = 38;  // L

struct ConfigScreenState {
  int menuIndex = 0;    // 0 keyboard, 1 controller, 2 options page, 3 back
  int step = 0;         // 0 top menu, 1 choosing an action, 2 waiting for the new key or button
  int actionIndex = 0;  // 0–7 the actions, 8 the back row
  int target = 0;       // keyboard layout 0–1 or input source 0–3
  bool leave = false;
};

class ClientParts;

// What the main menu does when it opens the screen: every value back to 0, not left, and the
// options screen closed.
void resetConfigScreen(ClientParts& client);

// Runs one frame of the client's screen: back to the title once the player has left it, the
// options page opened over it by its key.
Transition updateConfigScreen(ClientParts& client);
void drawConfigScreen(ClientParts& client);

// One text of the screen, centred on (x, y), drawn at scale × scale with font fontKey.
struct ConfigLabel {
  std::string text;
  int x, y;
  int fontKey;
  double scale;
  plat::Color colour;
};
// Everything the screen shows this frame, in drawing order.
std::vector<ConfigLabel> configScreenLabels(ClientParts& client);
// How a pad button reads on the screen ("UP", "Button 1", …).
std::string buttonName(int button);
// The key hints under the screen for its current step.
std::vector<std::string> configScreenHints(ClientParts& client);

// Joypads. Until the controller code lands, only scripted pads exist.
#include "platform/input.hpp"
#include "platform/system.hpp"

namespace plat {
int scriptedPadCount();
bool scriptedPad(int pad, PadState* out);

int padCount() { return options().scripted ? scriptedPadCount() : 0; }

int readPad(int pad, PadState* out) {
  if (!out) return -1;
  if (options().scripted) return scriptedPad(pad, out) ? 0 : -1;
  return -1;
}

void vibratePad(int pad, int strength, int ms) {}
}  // namespace plat

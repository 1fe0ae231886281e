// Raw input devices: the keyboard as 256 key states in the kit's key codes (1 Escape, 28 Enter,
// 200 up arrow …, by physical key position), up to 16 joypads, vibration, and scripted input that
// stands in for the devices in headless and test runs.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

constexpr int kKeyCount = 256;
constexpr int kMaxPads = 16;

// Fills down[code] with 1 for every key held now. Returns 0, or −1 when it cannot be read.
int readKeyboard(uint8_t down[kKeyCount]);

struct PadState {
  uint32_t buttons = 0;  // bit b = button b (bits 0–3 are down, left, right, up)
  int hat = -1;          // first hat in hundredths of a degree clockwise from up; −1 centred
  int stickX = 0;        // left stick, −1000 … 1000, y downward
  int stickY = 0;
};

int padCount();
int readPad(int pad, PadState* out);  // 0 or −1
// Rumble at strength 0–1000 for ms milliseconds (−1: until stopped; 0 strength stops).
void vibratePad(int pad, int strength, int ms);

// Scripted input. While scripted mode is on (RunOptions::scripted) the real devices are ignored
// and these calls set the state the readers above report.
void scriptKey(int code, bool down);
void scriptPadButton(int pad, int button, bool down);
void setScriptedPadCount(int count);

}  // namespace plat

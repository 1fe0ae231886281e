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
// Fills pressed[code] with 1 for every key that went down (not a repeat) since the last call, so
// a key pressed and released between two reads still counts once. Returns 0, or −1 when the
// keyboard cannot be read.
int readKeyPresses(uint8_t pressed[kKeyCount]);

// The key code a physical key (USB HID usage number, as SDL numbers scancodes) reports; 0 for
// keys the game does not know.
int keyCodeForScancode(int scancode);

// Pad button bits. The directions come from the hat and the stick, so bits 0–3 stay clear for
// real pads. Pads with a known layout (SDL's controller database) report their buttons on fixed
// bits, laid out so the game's default buttons (jump 6, dig 7, bomb 4, pause 12) sit where a
// player expects them; other pads report raw button i on bit 4 + i.
enum PadBit {
  kPadBitB = 4,
  kPadBitY = 5,
  kPadBitA = 6,  // jump
  kPadBitX = 7,  // dig
  kPadBitLeftShoulder = 8,
  kPadBitRightShoulder = 9,
  kPadBitLeftTrigger = 10,
  kPadBitRightTrigger = 11,
  kPadBitStart = 12,  // pause; held with Back it is the exhibition exit
  kPadBitBack = 13,
  kPadBitLeftStick = 14,
  kPadBitRightStick = 15,
  kPadBitGuide = 16,
  kPadBitMisc = 17,
  kPadBitPaddle1 = 18,  // … paddle 4 on bit 21
  kPadBitTouchpad = 22,
};

struct PadState {
  uint32_t buttons = 0;  // bit b = button b (bits 0–3 are down, left, right, up)
  int hat = -1;          // first hat in hundredths of a degree clockwise from up; −1 centred
  int stickX = 0;        // left stick, −1000 … 1000, y downward
  int stickY = 0;
};

// Pads connected now. Pads plugged in or out while running are picked up; the remaining pads
// keep their order of connection.
int padCount();
int readPad(int pad, PadState* out);  // 0 or −1
// Rumble at strength 0–1000 for ms milliseconds (−1: until stopped; strength 0 stops).
void vibratePad(int pad, int strength, int ms);

// Scripted input. While scripted mode is on (RunOptions::scripted) the real devices are ignored
// and these calls set the state the readers above report.
void scriptKey(int code, bool down);
void scriptPadButton(int pad, int button, bool down);
void setScriptedPadCount(int count);

}  // namespace plat

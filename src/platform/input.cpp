// The keyboard in the kit's key codes and the scripted keys and pads of headless runs.
//
// Key codes follow the game's reference keyboard, the Japanese 106/109-key layout, and are
// chosen by physical key position (SDL scancodes), never by the character a layout prints, so a
// binding means the same key on every keyboard. The keys that differ from a US board therefore
// carry the Japanese codes: the key right of "-" is 144 "^", the key right of P is 145 "@", the
// next one 26 "[", the key right of ";" is 146 ":", the key beside Enter 27 "]", the key left of
// right Shift 43 (ろ / backslash) and the key left of BackSpace 125 (yen / backslash).
#include "platform/input.hpp"

#include <SDL.h>

#include <array>

#include "platform/events.hpp"
#include "platform/system.hpp"
#include "platform/textbox.hpp"

namespace plat {
namespace {

std::array<uint8_t, SDL_NUM_SCANCODES> buildScancodeTable() {
  std::array<uint8_t, SDL_NUM_SCANCODES> t{};
  const SDL_Scancode top[] = {SDL_SCANCODE_Q, SDL_SCANCODE_W, SDL_SCANCODE_E, SDL_SCANCODE_R, SDL_SCANCODE_T,
                              SDL_SCANCODE_Y, SDL_SCANCODE_U, SDL_SCANCODE_I, SDL_SCANCODE_O, SDL_SCANCODE_P};
  for (int i = 0; i < 10; ++i) t[top[i]] = static_cast<uint8_t>(16 + i);
  const SDL_Scancode home[] = {SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D, SDL_SCANCODE_F, SDL_SCANCODE_G,
                               SDL_SCANCODE_H, SDL_SCANCODE_J, SDL_SCANCODE_K, SDL_SCANCODE_L};
  for (int i = 0; i < 9; ++i) t[home[i]] = static_cast<uint8_t>(30 + i);
  const SDL_Scancode bottom[] = {SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_C, SDL_SCANCODE_V,
                                 SDL_SCANCODE_B, SDL_SCANCODE_N, SDL_SCANCODE_M};
  for (int i = 0; i < 7; ++i) t[bottom[i]] = static_cast<uint8_t>(44 + i);
  // SDL numbers the digit row 1 … 9, 0, as the kit does (2 … 11).
  for (int i = 0; i < 10; ++i) t[SDL_SCANCODE_1 + i] = static_cast<uint8_t>(2 + i);
  for (int i = 0; i < 10; ++i) t[SDL_SCANCODE_F1 + i] = static_cast<uint8_t>(59 + i);
  struct Pair {
    SDL_Scancode sc;
    uint8_t code;
  };
  const Pair pairs[] = {
      {SDL_SCANCODE_ESCAPE, 1},
      {SDL_SCANCODE_MINUS, 12},
      {SDL_SCANCODE_EQUALS, 144},          // ^
      {SDL_SCANCODE_INTERNATIONAL3, 125},  // yen
      {SDL_SCANCODE_BACKSPACE, 14},
      {SDL_SCANCODE_TAB, 15},
      {SDL_SCANCODE_LEFTBRACKET, 145},  // @
      {SDL_SCANCODE_RIGHTBRACKET, 26},  // [
      {SDL_SCANCODE_RETURN, 28},
      {SDL_SCANCODE_GRAVE, 148},  // hankaku / zenkaku
      {SDL_SCANCODE_LANG5, 148},
      {SDL_SCANCODE_CAPSLOCK, 58},
      {SDL_SCANCODE_SEMICOLON, 39},
      {SDL_SCANCODE_APOSTROPHE, 146},  // :
      {SDL_SCANCODE_BACKSLASH, 27},    // ] (ANSI boards put backslash here)
      {SDL_SCANCODE_NONUSHASH, 27},    // ] (ISO and Japanese boards)
      {SDL_SCANCODE_LCTRL, 29},
      {SDL_SCANCODE_LSHIFT, 42},
      {SDL_SCANCODE_NONUSBACKSLASH, 86},
      {SDL_SCANCODE_COMMA, 51},
      {SDL_SCANCODE_PERIOD, 52},
      {SDL_SCANCODE_SLASH, 53},
      {SDL_SCANCODE_INTERNATIONAL1, 43},  // ろ
      {SDL_SCANCODE_RSHIFT, 54},
      {SDL_SCANCODE_LALT, 56},
      {SDL_SCANCODE_INTERNATIONAL5, 123},  // muhenkan
      {SDL_SCANCODE_SPACE, 57},
      {SDL_SCANCODE_INTERNATIONAL4, 121},  // henkan
      {SDL_SCANCODE_INTERNATIONAL2, 112},  // kana
      {SDL_SCANCODE_LANG3, 112},
      {SDL_SCANCODE_RALT, 184},
      {SDL_SCANCODE_RCTRL, 157},
      {SDL_SCANCODE_LGUI, 219},
      {SDL_SCANCODE_RGUI, 220},
      {SDL_SCANCODE_APPLICATION, 221},
      {SDL_SCANCODE_F11, 87},
      {SDL_SCANCODE_F12, 88},
      {SDL_SCANCODE_PRINTSCREEN, 183},
      {SDL_SCANCODE_SCROLLLOCK, 70},
      {SDL_SCANCODE_PAUSE, 197},
      {SDL_SCANCODE_INSERT, 210},
      {SDL_SCANCODE_HOME, 199},
      {SDL_SCANCODE_PAGEUP, 201},
      {SDL_SCANCODE_DELETE, 211},
      {SDL_SCANCODE_END, 207},
      {SDL_SCANCODE_PAGEDOWN, 209},
      {SDL_SCANCODE_UP, 200},
      {SDL_SCANCODE_LEFT, 203},
      {SDL_SCANCODE_DOWN, 208},
      {SDL_SCANCODE_RIGHT, 205},
      {SDL_SCANCODE_NUMLOCKCLEAR, 69},
      {SDL_SCANCODE_KP_DIVIDE, 181},
      {SDL_SCANCODE_KP_MULTIPLY, 55},
      {SDL_SCANCODE_KP_MINUS, 74},
      {SDL_SCANCODE_KP_PLUS, 78},
      {SDL_SCANCODE_KP_ENTER, 156},
      {SDL_SCANCODE_KP_7, 71},
      {SDL_SCANCODE_KP_8, 72},
      {SDL_SCANCODE_KP_9, 73},
      {SDL_SCANCODE_KP_4, 75},
      {SDL_SCANCODE_KP_5, 76},
      {SDL_SCANCODE_KP_6, 77},
      {SDL_SCANCODE_KP_1, 79},
      {SDL_SCANCODE_KP_2, 80},
      {SDL_SCANCODE_KP_3, 81},
      {SDL_SCANCODE_KP_0, 82},
      {SDL_SCANCODE_KP_PERIOD, 83},
      {SDL_SCANCODE_KP_EQUALS, 141},
      {SDL_SCANCODE_KP_COMMA, 179},
  };
  for (const auto& p : pairs) t[p.sc] = p.code;
  return t;
}

const std::array<uint8_t, SDL_NUM_SCANCODES>& scancodeTable() {
  static const auto table = buildScancodeTable();
  return table;
}

struct ScriptState {
  uint8_t keys[kKeyCount] = {};
  uint8_t presses[kKeyCount] = {};
  uint32_t padButtons[kMaxPads] = {};
  int padCount = 0;
};
ScriptState script;

constexpr int kKeyEnter = 28;
constexpr int kKeyPadEnter = 156;
constexpr int kKeyLeftAlt = 56;
constexpr int kKeyRightAlt = 184;
constexpr int kKeyF11 = 87;

// Alt+Enter is the window's full-screen key: the game never sees that Enter (no chat opens).
void hideAltEnter(uint8_t down[kKeyCount], const uint8_t held[kKeyCount]) {
  if (held[kKeyLeftAlt] || held[kKeyRightAlt]) down[kKeyEnter] = down[kKeyPadEnter] = 0;
}

// Keys that went down since the last read, from the window's key events.
uint8_t realPresses[kKeyCount] = {};
bool listening = false;

void onKeyEvent(const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN || e.key.repeat) return;
  const int code = keyCodeForScancode(e.key.keysym.scancode);
  if (code > 0) realPresses[code] = 1;
}

}  // namespace

int keyCodeForScancode(int scancode) {
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return scancodeTable()[scancode];
}

int readKeyboard(uint8_t down[kKeyCount]) {
  if (options().scripted) {
    for (int i = 0; i < kKeyCount; ++i) down[i] = script.keys[i];
    hideAltEnter(down, down);
    return 0;
  }
  if (!listening) {
    detail::addEventListener(onKeyEvent);
    listening = true;
  }
  int n = 0;
  const Uint8* state = SDL_GetKeyboardState(&n);
  if (!state) return -1;
  for (int i = 0; i < kKeyCount; ++i) down[i] = 0;
  const auto& table = scancodeTable();
  for (int sc = 0; sc < n && sc < SDL_NUM_SCANCODES; ++sc) {
    if (state[sc] && table[sc]) down[table[sc]] = 1;
  }
  hideAltEnter(down, down);
  return 0;
}

int readKeyPresses(uint8_t pressed[kKeyCount]) {
  uint8_t* source = options().scripted ? script.presses : realPresses;
  uint8_t held[kKeyCount];
  if (readKeyboard(held) != 0) return -1;
  for (int i = 0; i < kKeyCount; ++i) {
    pressed[i] = source[i];
    source[i] = 0;
  }
  hideAltEnter(pressed, held);
  return 0;
}

void scriptKey(int code, bool down) {
  if (code < 0 || code >= kKeyCount) return;
  // A scripted press reaches the active text box the way a real key event does, before the
  // frame that samples it (so the press that opens a box never acts on it).
  // F11 and Alt+Enter are the window's full-screen keys, never the box's "confirm".
  bool altHeld = script.keys[kKeyLeftAlt] || script.keys[kKeyRightAlt];
  bool windowKey = code == kKeyF11 || (altHeld && (code == kKeyEnter || code == kKeyPadEnter));
  if (down && !script.keys[code]) {
    if (windowKey)
      detail::requestFullScreenToggle();
    else
      pressKeyInActiveBox(code);
    script.presses[code] = 1;
  }
  script.keys[code] = down ? 1 : 0;
}

void scriptPadButton(int pad, int button, bool down) {
  if (pad < 0 || pad >= kMaxPads || button < 0 || button > 31) return;
  uint32_t bit = 1u << button;
  script.padButtons[pad] = down ? (script.padButtons[pad] | bit) : (script.padButtons[pad] & ~bit);
}

void setScriptedPadCount(int count) { script.padCount = count < 0 ? 0 : count > kMaxPads ? kMaxPads : count; }

namespace detail {
int scriptedPadCount() { return script.padCount; }

bool scriptedPad(int pad, PadState* out) {
  if (pad < 0 || pad >= script.padCount) return false;
  *out = PadState{};
  out->buttons = script.padButtons[pad];
  return true;
}
}  // namespace detail

}  // namespace plat

// Hold counters for keys and pad buttons, the four input sources with their eight actions, the
// two keyboard layouts and the global hot keys. Game and menu code only ask how long an action
// or a hot key has been held.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace plat {
struct PadState;
}

struct MenuMouseState;

enum Action {
  kActionUp = 0,
  kActionDown = 1,
  kActionLeft = 2,
  kActionRight = 3,
  kActionJump = 4,
  kActionDig = 5,
  kActionBomb = 6,
  kActionPause = 7,
  kActionCount = 8,
  kActionOk = 9,   // menus: reads Dig
  kActionNg = 10,  // menus: the longer held of Bomb and Jump
};

enum DeviceType { kDeviceNone = 0, kDeviceKeyboard = 1, kDevicePad = 2 };

constexpr int kKeyCodes = 256;
constexpr int kPads = 16;
constexpr int kPadButtons = 32;
constexpr int kInputSources = 4;
constexpr int kKeyboardLayouts = 2;

struct InputSource {
  std::array<int, kActionCount> keys{};
  std::array<int, kActionCount> buttons{};
  int deviceSlot = -1;  // the source's number 0–3; −1 for the empty source
  int deviceType = kDeviceNone;
  int padIndex = 0;
};

struct HotKeys {
  int superend = 1;  // Escape
  int info = 61;     // F3
  int chat = 28;     // Enter
  int voteok = 59;   // F1
  int voteng = 60;   // F2
};

// Keys every menu understands besides the bound ones: Enter and Space confirm, Escape goes back.
// A key a keyboard layout binds keeps that meaning instead. The configuration file never holds
// them.
constexpr int kKeyEscape = 1;
constexpr int kKeyEnter = 28;
constexpr int kKeySpace = 57;

// The counters, sources, layouts and hot keys of one client. What reads the keyboard is told
// whether a text box has it (typing): then no key counts for an action or a menu.
struct InputState {
  std::array<int, kKeyCodes> keyCounts{};
  std::array<std::array<int, kPadButtons>, kPads> padCounts{};
  int padCount = 0;
  bool exhibitionMode = false;  // as at device assignment; pads plugged in later follow it
  std::array<InputSource, kInputSources> sources{};
  InputSource emptySource{};
  std::array<std::array<int, kActionCount>, kKeyboardLayouts> layouts{};
  HotKeys hotKeys{};

  // Creates the four sources and the empty one with the default pad buttons and gives them
  // devices by pad count: pads first, then (outside exhibition mode) the two keyboard layouts.
  void assignDevices(int padCount, bool exhibitionMode);
  // Gives the sources their devices for a pad count, keeping their buttons.
  void giveDevices(int padCount, bool exhibitionMode);
  // Copies layout s − padCount into each source whose number s is padCount or padCount + 1.
  void applyKeyboardLayouts();

  // The counting steps of updateInput on device states already read. A key that went down since
  // the last frame (pressed) starts its count at 1 even when it is already up again, so a tap
  // shorter than a frame counts once.
  void countKeys(const uint8_t down[kKeyCodes], bool windowActive, const uint8_t* pressed = nullptr);
  void countPad(int pad, const plat::PadState& state);

  int keyCount(int code) const;
  int padButtonCount(int pad, int button) const;
  // Hold count of an action 0–7 or of the menu pseudo-actions kActionOk and kActionNg.
  int actionCount(const InputSource& source, int action, bool typing) const;
  bool boundInLayouts(int code) const;
  // Hold count of the menu keys standing for kActionOk (Enter, Space) or kActionNg (Escape); 0
  // for other actions and while a text box has the keyboard.
  int menuKeyCount(int action, bool typing) const;
  // The largest hold count of the action over the four sources and the menu keys: what menus
  // read.
  int menuActionCount(int action, bool typing) const;
  // The source steered by the first keyboard layout: Space digs for it too, Enter and a click
  // in the lobby join it, so a newcomer who reaches for them is not stuck.
  bool firstLayoutSource(const InputSource& source) const;
  // What joins a local game from a source: its Dig, and for the first keyboard layout also
  // Enter.
  int joinCount(const InputSource& source, bool typing) const;
  // Menus: the action went down this frame, or is held and repeats every `every` frames.
  bool menuPressed(int action, bool typing) const;
  bool menuRepeating(int action, int every, bool typing) const;
  const InputSource& sourceForSlot(int slot) const;

  // "Z / Enter": the first layout's key for a menu action with the menu key that does the same.
  std::string menuKeyHint(int action) const;
  // The name of the key an action is bound to in a keyboard layout (0 or 1), for on-screen
  // hints.
  std::string layoutKeyName(int layout, int action) const;

 private:
  int unboundKeyCount(int code) const;
};

// The layouts, pad buttons and hot keys of a fresh start, before devices are assigned and the
// key configuration is read.
InputState defaultInputState();

extern const std::array<int, kActionCount> kDefaultLayout0;
extern const std::array<int, kActionCount> kDefaultLayout1;
extern const std::array<int, kActionCount> kDefaultPadButtons;

// Samples the devices once per frame into the input and the menu mouse. −1 when the keyboard
// cannot be read (counters unchanged). When the number of pads has changed since the last
// frame, the sources get their devices anew for that number, keeping their buttons.
int updateInput(InputState& input, MenuMouseState& menuMouse, bool typing);

std::string keyName(int code);
// A short name for on-screen hints: arrows as ← → ↑ ↓, "Enter", "Esc", "Shift" …
std::string shortKeyName(int code);
std::string actionLabel(int action);
// The key code for a key name of keyName's table, or −1.
int keyCodeByName(const std::string& name);

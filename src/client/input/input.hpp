// Hold counters for keys and pad buttons, the four input sources with their eight actions, the
// two keyboard layouts and the global hot keys. Game and menu code only ask how long an action
// or a hot key has been held.
#pragma once
#include <array>
#include <string>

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
  kActionOk = 9,  // menus: reads Dig
  kActionNg = 10, // menus: the longer held of Bomb and Jump
};

enum DeviceType { kDeviceNone = 0, kDeviceKeyboard = 1, kDevicePad = 2 };

struct InputSource {
  std::array<int, kActionCount> keys{};
  std::array<int, kActionCount> buttons{};
  int deviceSlot = -1;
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

struct InputState {
  std::array<int, 256> keyCounts{};
  std::array<std::array<int, 32>, 16> padCounts{};
  int padCount = 0;
  std::array<InputSource, 4> sources{};
  InputSource emptySource{};
  std::array<std::array<int, kActionCount>, 2> layouts{};
  HotKeys hotKeys{};
};

InputState& input();
// Back to the defaults of a fresh start (no pads, default layouts and buttons).
void resetInput();

extern const std::array<int, kActionCount> kDefaultLayout0;
extern const std::array<int, kActionCount> kDefaultLayout1;
extern const std::array<int, kActionCount> kDefaultPadButtons;

// Creates the four sources and the empty one and gives them devices by pad count.
void assignDevices(int padCount, bool exhibitionMode);
void applyKeyboardLayouts();

// Samples the devices once per frame. −1 when the keyboard cannot be read (counters unchanged).
int updateInput();

int keyCount(int code);
int padButtonCount(int pad, int button);
int actionCount(const InputSource& source, int action);
// The largest hold count of the action over the four sources: what menus read.
int menuActionCount(int action);
const InputSource& sourceForSlot(int slot);

std::string keyName(int code);
std::string actionLabel(int action);
// The key code for a key name of keyName's table, or −1.
int keyCodeByName(const std::string& name);

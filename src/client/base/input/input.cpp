// Hold counters, input sources, device assignment and the actions read by game and menus.
#include "client/base/input/input.hpp"

#include <algorithm>
#include <cmath>

#include "client/base/input/menu_mouse.hpp"
#include "client/base/lang/texts.hpp"
#include "platform/input.hpp"
#include "platform/mouse.hpp"
#include "platform/window.hpp"

// Entries follow the Action order. In layout 0 the first four codes are the ones shortKeyName
// shows as arrows.
const std::array<int, kActionCount> kDefaultLayout0 = {200, 208, 203, 205, 45, 44, 42, 16};
const std::array<int, kActionCount> kDefaultLayout1 = {72, 76, 75, 77, 156, 78, 74, 82};
// Entries 0–3, for Up, Down, Left and Right, are button numbers 3, 0, 1 and 2. These are the same
// numbers countPad also drives from the stick or hat through inSector.
const std::array<int, kActionCount> kDefaultPadButtons = {3, 0, 1, 2, 6, 7, 4, 12};

// Source i gets number i and the default pad buttons; each device stays none until giveDevices
// runs.
InputState defaultInputState() {
  InputState s;
  s.layouts[0] = kDefaultLayout0;
  s.layouts[1] = kDefaultLayout1;
  for (int i = 0; i < kInputSources; ++i) {
    s.sources[i].deviceSlot = i;
    s.sources[i].buttons = kDefaultPadButtons;
  }
  s.emptySource.deviceSlot = -1;
  s.emptySource.buttons = kDefaultPadButtons;
  return s;
}

// Example: one pad outside exhibition mode gives source 0 pad 0, sources 1 and 2 the keyboard, and
// source 3 nothing. applyKeyboardLayouts then gives source 1 layout 0 and source 2 layout 1.
void InputState::giveDevices(int padCount, bool exhibitionMode) {
  InputState& state = *this;
  state.padCount = padCount;
  state.exhibitionMode = exhibitionMode;
  for (int i = 0; i < kInputSources; ++i) {
    InputSource& s = state.sources[i];
    // Non-pad sources keep padIndex 0; actionCount reads it only for pads.
    s.padIndex = 0;
    if (i < padCount) {
      s.deviceType = kDevicePad;
      s.padIndex = i;
    } else if (!exhibitionMode && i < padCount + 2) {
      s.deviceType = kDeviceKeyboard;
    } else {
      s.deviceType = kDeviceNone;
    }
  }
  applyKeyboardLayouts();
}

namespace {
// Direction angle in hundredths of a degree counter-clockwise from right, or −1 for none.
int directionAngle(const plat::PadState& pad) {
  // A negative hat means the stick is read instead. A stick within about 100 units of centre gives
  // no direction. The y axis is flipped, so stick (0, −1000) gives 9000, which is up.
  if (pad.hat < 0) {
    long long x = pad.stickX, y = pad.stickY;
    if (x * x + y * y < 10001) return -1;
    int a = static_cast<int>(
        std::floor(std::atan2(static_cast<double>(y), static_cast<double>(x)) * (-180.0 / M_PI) * 100.0));
    if (a < 0) a += 36000;
    return a;
  }
  // Example: hat 0 gives 9000 (up). Hat 18000 gives −9000, so 45000 − 18000 = 27000 (down).
  int a = 9000 - pad.hat;
  if (a < 0) a = 45000 - pad.hat;
  return a;
}

// Each direction spans 135°, so a diagonal holds two of them.
bool inSector(int button, int a) {
  // Each range is 13500 wide, and right wraps through 0. An angle of 4500 (up-right) falls in both
  // up and right.
  switch (button) {
    case 0: return a >= 20250 && a <= 33750;  // down
    case 1: return a >= 11250 && a <= 24750;  // left
    case 2: return a < 6751 || a > 29249;     // right
    case 3: return a >= 2250 && a <= 15750;   // up
  }
  return false;
}
}  // namespace

// Keeps layouts, hot keys and counters, but resets every source's pad buttons to the defaults. The
// pad count is clamped to 0–16.
void InputState::assignDevices(int padCount, bool exhibitionMode) {
  InputState& state = *this;
  InputState fresh = defaultInputState();
  fresh.layouts = state.layouts;
  fresh.hotKeys = state.hotKeys;
  fresh.keyCounts = state.keyCounts;
  fresh.padCounts = state.padCounts;
  state = fresh;
  giveDevices(std::clamp(padCount, 0, kPads), exhibitionMode);
}

// Sources numbered below padCount get a negative layout index and are skipped. In exhibition mode
// keys are still copied, but actionCount ignores them for a source without a device.
void InputState::applyKeyboardLayouts() {
  InputState& state = *this;
  for (auto& s : state.sources) {
    int layout = s.deviceSlot - state.padCount;
    if (layout >= 0 && layout < kKeyboardLayouts) s.keys = state.layouts[layout];
  }
}

// A count is the number of frames held: 5 after five frames down, 0 on the frame the key is up. An
// inactive window zeroes every key.
void InputState::countKeys(const uint8_t down[kKeyCodes], bool windowActive, const uint8_t* pressed) {
  InputState& state = *this;
  for (int k = 0; k < kKeyCodes; ++k) {
    int& count = state.keyCounts[k];
    if (!windowActive)
      count = 0;
    else if (pressed && pressed[k])
      count = 1;
    else
      count = down[k] ? count + 1 : 0;
  }
}

// An out-of-range pad is ignored. Buttons 0–3, when not pressed, keep counting while the stick or
// hat points into their sector. Any other unpressed button, and these four with no direction,
// drops to 0.
void InputState::countPad(int pad, const plat::PadState& padState) {
  InputState& state = *this;
  if (pad < 0 || pad >= kPads) return;
  int a = directionAngle(padState);
  auto& counts = state.padCounts[pad];
  for (int b = 0; b < kPadButtons; ++b) {
    if (padState.buttons & (1u << b)) {
      counts[b] += 1;
    } else if (b <= 3 && a >= 0) {
      counts[b] = inSector(b, a) ? counts[b] + 1 : 0;
    } else {
      counts[b] = 0;
    }
  }
}

// Returns −1 before touching any counter if either keyboard read fails. A pad that cannot be read
// is counted as a default PadState, and an inactive window gives the menu mouse a default state.
int updateInput(InputState& state, MenuMouseState& menuMouse, bool typing) {
  uint8_t down[plat::kKeyCount], pressed[plat::kKeyCount];
  if (plat::readKeyboard(down) != 0 || plat::readKeyPresses(pressed) != 0) return -1;
  state.countKeys(down, plat::windowActive(), pressed);

  int pads = std::clamp(plat::padCount(), 0, kPads);
  if (pads != state.padCount) {
    // A pad came or went: the sources are given out as at start-up with this many pads, and no
    // button of a pad that moved to another index keeps counting.
    for (auto& counts : state.padCounts) counts.fill(0);
    state.giveDevices(pads, state.exhibitionMode);
  }
  for (int p = 0; p < state.padCount; ++p) {
    plat::PadState pad;
    if (plat::readPad(p, &pad) != 0) pad = plat::PadState{};
    state.countPad(p, pad);
  }
  plat::MouseState pointer;
  if (plat::readMouse(&pointer) != 0 || !plat::windowActive()) pointer = plat::MouseState{};
  menuMouse.count(pointer, typing);
  return 0;
}

// Codes outside 0–255 count as never held.
int InputState::keyCount(int code) const { return code >= 0 && code < kKeyCodes ? keyCounts[code] : 0; }

int InputState::padButtonCount(int pad, int button) const {
  const InputState& state = *this;
  if (pad < 0 || pad >= kPads || button < 0 || button >= kPadButtons) return 0;
  return state.padCounts[pad][button];
}

// Checks both layouts, whether or not any source is using them.
bool InputState::boundInLayouts(int code) const {
  const InputState& state = *this;
  for (const auto& layout : state.layouts) {
    for (int key : layout) {
      if (key == code) return true;
    }
  }
  return false;
}

// A menu key bound in a layout counts here as 0, so it acts only through its bound action.
int InputState::unboundKeyCount(int code) const { return boundInLayouts(code) ? 0 : keyCount(code); }

bool InputState::firstLayoutSource(const InputSource& source) const {
  const InputState& state = *this;
  return source.deviceType == kDeviceKeyboard && source.deviceSlot == state.padCount;
}

// Ok takes the longer-held of Enter and Space.
int InputState::menuKeyCount(int action, bool typing) const {
  if (typing) return 0;
  if (action == kActionOk) return std::max(unboundKeyCount(kKeyEnter), unboundKeyCount(kKeySpace));
  if (action == kActionNg) return unboundKeyCount(kKeyEscape);
  return 0;
}

// Ok reads Dig, and Ng reads the larger of Bomb and Jump. typing silences only keyboard sources,
// never pads. A source without a device gives 0.
int InputState::actionCount(const InputSource& source, int action, bool typing) const {
  if (action == kActionOk) return actionCount(source, kActionDig, typing);
  if (action == kActionNg) {
    int bomb = actionCount(source, kActionBomb, typing), jump = actionCount(source, kActionJump, typing);
    return bomb > jump ? bomb : jump;
  }
  if (action < 0 || action >= kActionCount) return 0;
  switch (source.deviceType) {
    case kDeviceKeyboard: {
      if (typing) return 0;
      int count = keyCount(source.keys[action]);
      if (action == kActionDig && firstLayoutSource(source)) count = std::max(count, unboundKeyCount(kKeySpace));
      return count;
    }
    case kDevicePad: return padButtonCount(source.padIndex, source.buttons[action]);
  }
  return 0;
}

// Only the four sources are read; emptySource is never consulted.
int InputState::menuActionCount(int action, bool typing) const {
  const InputState& state = *this;
  int best = menuKeyCount(action, typing);
  for (const auto& s : state.sources) best = std::max(best, actionCount(s, action, typing));
  return best;
}

// Count 1 is the first frame held. Example: every = 10 repeats at counts 1, 11, 21 and so on.
// every is used as a divisor and must be nonzero.
bool InputState::menuPressed(int action, bool typing) const { return menuActionCount(action, typing) == 1; }
bool InputState::menuRepeating(int action, int every, bool typing) const {
  return menuActionCount(action, typing) % every == 1;
}

// No bounds check: layout must be 0–1 and action 0–7.
std::string InputState::layoutKeyName(int layout, int action) const {
  const InputState& state = *this;
  return keyName(state.layouts[static_cast<size_t>(layout)][static_cast<size_t>(action)]);
}

// Left and right variants of Shift, Ctrl and Alt share one name; any other code falls back to
// keyName.
std::string shortKeyName(int code) {
  switch (code) {
    case 200: return "↑";
    case 208: return "↓";
    case 203: return "←";
    case 205: return "→";
    case kKeyEnter: return "Enter";
    case kKeyEscape: return "Esc";
    case 42:
    case 54: return "Shift";
    case 29:
    case 157: return "Ctrl";
    case 56:
    case 184: return "Alt";
  }
  return keyName(code);
}

std::string InputState::menuKeyHint(int action) const {
  const InputState& state = *this;
  const int bound = action == kActionOk ? kActionDig : action == kActionNg ? kActionJump : action;
  if (bound < 0 || bound >= kActionCount) return "";
  std::string hint = shortKeyName(state.layouts[0][static_cast<size_t>(bound)]);
  const int extra = action == kActionOk ? kKeyEnter : action == kActionNg ? kKeyEscape : -1;
  if (extra >= 0 && !boundInLayouts(extra)) hint += " / " + shortKeyName(extra);
  return hint;
}

// Dig is already 0 for a keyboard while typing, so only the Enter addition needs the typing check.
int InputState::joinCount(const InputSource& source, bool typing) const {
  int count = actionCount(source, kActionDig, typing);
  if (firstLayoutSource(source) && !typing) count = std::max(count, unboundKeyCount(kKeyEnter));
  return count;
}

// Out of range gives emptySource, whose deviceType is none, so every action count from it is 0.
const InputSource& InputState::sourceForSlot(int slot) const {
  const InputState& state = *this;
  return slot >= 0 && slot < kInputSources ? state.sources[slot] : state.emptySource;
}

// Labels follow the Action order 0–7; Ok, Ng and any other value give "(undef)".
std::string actionLabel(int action) {
  static constexpr TextId labels[] = {TextId::ActionUp,   TextId::ActionDown, TextId::ActionLeft, TextId::ActionRight,
                                      TextId::ActionJump, TextId::ActionDig,  TextId::ActionBomb, TextId::ActionPause};
  return action >= 0 && action < kActionCount ? tr(labels[action]) : "(undef)";
}

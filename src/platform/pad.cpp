// Joypads: controllers known to SDL's database on fixed button bits, other joysticks raw, the
// D-pad or first hat as the hat angle, the left stick, rumble and hot-plugging.
#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/events.hpp"
#include "platform/input.hpp"
#include "platform/system.hpp"

namespace plat {
namespace detail {
int scriptedPadCount();
bool scriptedPad(int pad, PadState* out);
}  // namespace detail

namespace {

struct OpenPad {
  SDL_GameController* controller = nullptr;
  SDL_Joystick* joystick = nullptr;  // the controller's own joystick when controller is set
  SDL_JoystickID id = -1;
};

std::vector<OpenPad> pads;
bool listening = false;

struct ControllerBit {
  SDL_GameControllerButton button;
  int bit;
};
const ControllerBit kControllerBits[] = {
    {SDL_CONTROLLER_BUTTON_B, kPadBitB},
    {SDL_CONTROLLER_BUTTON_Y, kPadBitY},
    {SDL_CONTROLLER_BUTTON_A, kPadBitA},
    {SDL_CONTROLLER_BUTTON_X, kPadBitX},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kPadBitLeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kPadBitRightShoulder},
    {SDL_CONTROLLER_BUTTON_START, kPadBitStart},
    {SDL_CONTROLLER_BUTTON_BACK, kPadBitBack},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, kPadBitLeftStick},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kPadBitRightStick},
    {SDL_CONTROLLER_BUTTON_GUIDE, kPadBitGuide},
    {SDL_CONTROLLER_BUTTON_MISC1, kPadBitMisc},
    {SDL_CONTROLLER_BUTTON_PADDLE1, kPadBitPaddle1},
    {SDL_CONTROLLER_BUTTON_PADDLE2, kPadBitPaddle1 + 1},
    {SDL_CONTROLLER_BUTTON_PADDLE3, kPadBitPaddle1 + 2},
    {SDL_CONTROLLER_BUTTON_PADDLE4, kPadBitPaddle1 + 3},
    {SDL_CONTROLLER_BUTTON_TOUCHPAD, kPadBitTouchpad},
};

// A trigger counts as a button once pulled a quarter of the way.
constexpr int kTriggerThreshold = 8192;

bool devicesAvailable() { return !options().scripted && SDL_WasInit(SDL_INIT_JOYSTICK) != 0; }

void openDevice(int deviceIndex) {
  if (static_cast<int>(pads.size()) >= kMaxPads) return;
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (id < 0) return;
  for (const auto& p : pads) {
    if (p.id == id) return;
  }
  OpenPad p;
  p.id = id;
  if (SDL_IsGameController(deviceIndex)) p.controller = SDL_GameControllerOpen(deviceIndex);
  p.joystick = p.controller ? SDL_GameControllerGetJoystick(p.controller) : SDL_JoystickOpen(deviceIndex);
  if (!p.joystick) {
    diagLog(std::string("joypad could not be opened: ") + SDL_GetError());
    return;
  }
  pads.push_back(p);
}

void openAllDevices() {
  int n = SDL_NumJoysticks();
  for (int i = 0; i < n; ++i) openDevice(i);
}

void closeDevice(SDL_JoystickID id) {
  auto it = std::find_if(pads.begin(), pads.end(), [id](const OpenPad& p) { return p.id == id; });
  if (it == pads.end()) return;
  if (it->controller)
    SDL_GameControllerClose(it->controller);
  else
    SDL_JoystickClose(it->joystick);
  pads.erase(it);
  // A seventeenth pad waiting for a free place gets it now.
  openAllDevices();
}

void onEvent(const SDL_Event& e) {
  if (e.type == SDL_JOYDEVICEADDED) openDevice(e.jdevice.which);
  if (e.type == SDL_JOYDEVICEREMOVED) closeDevice(e.jdevice.which);
}

// Pads are opened on first use: the pads present at start-up are counted before the first
// message pump, later ones arrive as device events.
bool ensureOpen() {
  if (!devicesAvailable()) return false;
  if (!listening) {
    listening = true;
    // Buttons by position (A at the bottom) on every make, as the bit layout assumes.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    detail::addEventListener(onEvent);
    openAllDevices();
  }
  return true;
}

int hatAngle(bool up, bool down, bool left, bool right) {
  int dx = (right ? 1 : 0) - (left ? 1 : 0);
  int dy = (down ? 1 : 0) - (up ? 1 : 0);
  if (dx == 0 && dy == 0) return -1;
  // Clockwise from up in steps of 45°: index by (dx, dy).
  static const int angles[3][3] = {
      {31500, 27000, 22500},  // dx −1: dy −1, 0, 1
      {0, -1, 18000},         // dx 0
      {4500, 9000, 13500},    // dx 1
  };
  return angles[dx + 1][dy + 1];
}

int stickValue(Sint16 v) {
  int s = static_cast<int>(v) * 1000 / 32767;
  return std::clamp(s, -1000, 1000);
}

void readController(SDL_GameController* c, PadState* out) {
  for (const auto& cb : kControllerBits) {
    if (SDL_GameControllerGetButton(c, cb.button)) out->buttons |= 1u << cb.bit;
  }
  if (SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) >= kTriggerThreshold)
    out->buttons |= 1u << kPadBitLeftTrigger;
  if (SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) >= kTriggerThreshold)
    out->buttons |= 1u << kPadBitRightTrigger;
  out->hat = hatAngle(SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP),
                      SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN),
                      SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT),
                      SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
  out->stickX = stickValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
  out->stickY = stickValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
}

void readJoystick(SDL_Joystick* j, PadState* out) {
  int buttons = std::min(SDL_JoystickNumButtons(j), 28);
  for (int i = 0; i < buttons; ++i) {
    if (SDL_JoystickGetButton(j, i)) out->buttons |= 1u << (4 + i);
  }
  if (SDL_JoystickNumHats(j) > 0) {
    Uint8 h = SDL_JoystickGetHat(j, 0);
    out->hat = hatAngle(h & SDL_HAT_UP, h & SDL_HAT_DOWN, h & SDL_HAT_LEFT, h & SDL_HAT_RIGHT);
  }
  if (SDL_JoystickNumAxes(j) >= 2) {
    out->stickX = stickValue(SDL_JoystickGetAxis(j, 0));
    out->stickY = stickValue(SDL_JoystickGetAxis(j, 1));
  }
}

}  // namespace

int padCount() {
  if (options().scripted) return detail::scriptedPadCount();
  if (!ensureOpen()) return 0;
  return static_cast<int>(pads.size());
}

int readPad(int pad, PadState* out) {
  if (!out) return -1;
  if (options().scripted) return detail::scriptedPad(pad, out) ? 0 : -1;
  if (!ensureOpen() || pad < 0 || pad >= static_cast<int>(pads.size())) return -1;
  *out = PadState{};
  const OpenPad& p = pads[pad];
  if (p.controller)
    readController(p.controller, out);
  else
    readJoystick(p.joystick, out);
  return 0;
}

void vibratePad(int pad, int strength, int ms) {
  if (!ensureOpen() || pad < 0 || pad >= static_cast<int>(pads.size())) return;
  Uint16 amp = static_cast<Uint16>(std::clamp(strength, 0, 1000) * 65535 / 1000);
  Uint32 length = ms < 0 ? 0xFFFFFFFFu : static_cast<Uint32>(ms);
  if (amp == 0) length = 0;
  const OpenPad& p = pads[pad];
  // Pads without motors refuse; nothing to do about it.
  if (p.controller)
    SDL_GameControllerRumble(p.controller, amp, amp, length);
  else
    SDL_JoystickRumble(p.joystick, amp, amp, length);
}

}  // namespace plat

// The configuration scene's steps and its picture.
#include "client/input/config_screen.hpp"

#include "client/assets/text.hpp"
#include "client/core/app.hpp"
#include "client/core/client_app.hpp"
#include "client/core/key_hints.hpp"
#include "client/input/input.hpp"
#include "client/input/menu_mouse.hpp"
#include "client/lang/texts.hpp"
#include "client/options/options_file.hpp"
#include "client/options/options_screen.hpp"

namespace {

// The three items are keyboard, controller and back; index 2 is back.
constexpr int kMenuItems = 3;
constexpr int kBackRow = kActionCount;  // the row after the eight actions
const plat::Color kWhite = plat::rgb(255, 255, 255);
const plat::Color kValueColour = plat::rgb(200, 200, 200);

// This also wraps negative values, for example wrap(-1, 3) = (-1 + 3) % 3 = 2.
int wrap(int value, int count) { return (value % count + count) % count; }

// Left and right cycle through keyboard layouts when the keyboard item was chosen, and through
// input sources otherwise.
int targetCount() { return configScreen().menuIndex == 0 ? kKeyboardLayouts : kInputSources; }

void updateTopMenu() {
  ConfigScreenState& screen = configScreen();
  // The options screen has its own key, named under the menu, so the menu's items stay as they are.
  if (!clientApp().app().textInputActive && clientApp().input().keyCount(kOptionsScreenKey) == 1) {
    openOptionsScreen();
    return;
  }
  if (clientApp().input().menuPressed(kActionUp, clientApp().app().textInputActive))
    screen.menuIndex = wrap(screen.menuIndex - 1, kMenuItems);
  if (clientApp().input().menuPressed(kActionDown, clientApp().app().textInputActive))
    screen.menuIndex = wrap(screen.menuIndex + 1, kMenuItems);
  const bool clicked =
      clientApp().menuMouse().pointAndClick(&screen.menuIndex, menuColumn(400, 240, 60, kMenuItems, 160, 26));
  if (clientApp().input().menuPressed(kActionOk, clientApp().app().textInputActive) || clicked) {
    if (screen.menuIndex == 2) {
      screen.leave = true;
    } else {
      // Entering the binding list always starts at the first action of the first layout or source.
      screen.step = 1;
      screen.actionIndex = 0;
      screen.target = 0;
    }
  } else if (clientApp().input().menuPressed(kActionNg, clientApp().app().textInputActive)) {
    screen.leave = true;
  }
  if (!clientApp().app().textInputActive && clientApp().input().keyCount(kLanguageSwitchKey) == 1) {
    const bool english = currentLanguage() == Language::English;
    // Each press toggles between English and Japanese and saves the choice at once.
    chooseLanguage(clientApp().options(), english ? Language::Japanese : Language::English);
  }
}

void updateChoosing() {
  ConfigScreenState& screen = configScreen();
  if (clientApp().input().menuRepeating(kActionUp, 8, clientApp().app().textInputActive))
    screen.actionIndex = wrap(screen.actionIndex - 1, kBackRow + 1);
  if (clientApp().input().menuRepeating(kActionDown, 8, clientApp().app().textInputActive))
    screen.actionIndex = wrap(screen.actionIndex + 1, kBackRow + 1);
  if (clientApp().input().menuPressed(kActionLeft, clientApp().app().textInputActive))
    screen.target = wrap(screen.target - 1, targetCount());
  if (clientApp().input().menuPressed(kActionRight, clientApp().app().textInputActive))
    screen.target = wrap(screen.target + 1, targetCount());
  const int wheel = clientApp().menuMouse().mouse.wheel;
  // The wheel value is subtracted, so a positive wheel moves the selection up.
  if (wheel != 0) screen.actionIndex = wrap(screen.actionIndex - wheel, kBackRow + 1);
  // Action rows sit at y = 210 + 30i, matching the 30·(i + 7) of addBindings, and the back box at
  // 540 matches its label.
  std::vector<ItemBox> rows = menuColumn(400, 210, 30, kActionCount, 200, 14);
  rows.push_back({400, 540, 120, 20});
  const bool clicked = clientApp().menuMouse().pointAndClick(&screen.actionIndex, rows);
  if (clientApp().input().menuPressed(kActionOk, clientApp().app().textInputActive) || clicked) {
    // Confirming the back row returns to the top menu; any other row waits for a new key or
    // button.
    screen.step = screen.actionIndex == kBackRow ? 0 : 2;
  } else if (clientApp().input().menuPressed(kActionNg, clientApp().app().textInputActive)) {
    screen.step = 0;
  }
}

// The first key pressed this frame becomes the binding; the exit key cancels instead.
void waitForKey() {
  ConfigScreenState& screen = configScreen();
  // While text input is active, no key is taken as a binding.
  if (clientApp().app().textInputActive) return;
  InputState& in = clientApp().input();
  // Codes are scanned upwards, so when several keys go down in the same frame, the lowest code
  // becomes the binding.
  for (int code = 0; code < kKeyCodes; ++code) {
    if (clientApp().input().keyCount(code) != 1) continue;
    // The exit key is never bound; it only returns to the list.
    if (code != in.hotKeys.superend) {
      in.layouts[screen.target][screen.actionIndex] = code;
      clientApp().input().applyKeyboardLayouts();
    }
    screen.step = 1;
    return;
  }
}

// The pad read is the one numbered like the source, so a source without a pad can only cancel.
void waitForButton() {
  ConfigScreenState& screen = configScreen();
  // A held exit key (any count above 0) cancels, but the scan still runs, so a button pressed in
  // the same frame is bound anyway.
  if (!clientApp().app().textInputActive && clientApp().input().keyCount(clientApp().input().hotKeys.superend) > 0)
    screen.step = 1;
  for (int b = 0; b < kPadButtons; ++b) {
    if (clientApp().input().padButtonCount(screen.target, b) != 1) continue;
    clientApp().input().sources[screen.target].buttons[screen.actionIndex] = b;
    screen.step = 1;
    return;
  }
}

// The selected row is drawn full size and the others at 0.7.
double rowScale(bool current) { return current ? 1.0 : 0.7; }

void addTopMenu(std::vector<ConfigLabel>& out) {
  const ConfigScreenState& screen = configScreen();
  out.push_back({tr(TextId::ConfigTitle), 400, 120, 2, 0.8, kWhite});
  const TextId items[kMenuItems] = {TextId::ConfigKeyboard, TextId::ConfigController, TextId::Back};
  for (int i = 0; i < kMenuItems; ++i) {
    out.push_back({tr(items[i]), 400, 240 + 60 * i, 1, rowScale(i == screen.menuIndex), kWhite});
  }
  out.push_back({tr(TextId::ConfigLanguageKey, {keyName(kLanguageSwitchKey)}), 400, 480, 1, 0.6, kWhite});
}

void addBindings(std::vector<ConfigLabel>& out) {
  const ConfigScreenState& screen = configScreen();
  bool keyboard = screen.menuIndex == 0;
  const InputState& in = clientApp().input();
  out.push_back({tr(keyboard ? TextId::ConfigKeyboardTitle : TextId::ConfigControllerTitle), 400, 90, 2, 0.8, kWhite});
  // The target is shown counted from 1.
  out.push_back({tr(keyboard ? TextId::ConfigLayout : TextId::ConfigPlayer, {std::to_string(screen.target + 1)}), 400,
                 150, 1, 0.8, kWhite});
  for (int i = 0; i < kActionCount; ++i) {
    int y = 30 * (i + 7);
    double s = rowScale(i == screen.actionIndex);
    std::string value;
    if (screen.step == 2 && i == screen.actionIndex) {
      // The row waiting for input shows this prompt for keys and pad buttons alike.
      value = "> Input Key <";
    } else if (keyboard) {
      value = keyName(in.layouts[screen.target][i]);
    } else {
      value = buttonName(in.sources[screen.target].buttons[i]);
    }
    out.push_back({actionLabel(i), 300, y, 1, s, kWhite});
    out.push_back({value, 500, y, 1, s, kValueColour});
  }
  out.push_back({tr(TextId::Back), 400, 540, 1, rowScale(screen.actionIndex == kBackRow), kWhite});
}

}  // namespace

// The state lives in the client app, so it carries over from frame to frame.
ConfigScreenState& configScreen() { return clientApp().configScreen(); }
void resetConfigScreen() {
  configScreen() = ConfigScreenState{};
  // The options sub-screen is reset too, so a fresh configuration screen never opens with it
  // showing.
  resetOptionsScreen();
}

bool updateConfigScreen() {
  ConfigScreenState& screen = configScreen();
  // While the options screen is open, it takes all input and this screen cannot close.
  if (optionsScreenOpen()) {
    updateOptionsScreen();
    return false;
  }
  switch (screen.step) {
    case 0: updateTopMenu(); break;
    case 1: updateChoosing(); break;
    case 2:
      if (screen.menuIndex == 0)
        waitForKey();
      else
        waitForButton();
      break;
  }
  return screen.leave;
}

std::string buttonName(int button) {
  static constexpr char directions[][6] = {"DOWN", "LEFT", "RIGHT", "UP"};
  // For example, 4 gives "Button 1"; -1 names the right stick.
  if (button == -1) return "Right Stick";
  if (button >= 0 && button <= 3) return directions[button];
  return "Button " + std::to_string(button - 3);
}

std::vector<ConfigLabel> configScreenLabels() {
  const ConfigScreenState& screen = configScreen();
  std::vector<ConfigLabel> labels;
  // Steps 1 and 2 both show the binding list; step 2 only changes the awaited row's value.
  if (screen.step == 0)
    addTopMenu(labels);
  else
    addBindings(labels);
  return labels;
}

void drawConfigScreen() {
  const ConfigScreenState& screen = configScreen();
  if (optionsScreenOpen()) {
    drawOptionsScreen();
    return;
  }
  for (const auto& l : configScreenLabels()) {
    drawText(l.x, l.y, l.colour, fontHandle(l.fontKey), 0, l.scale, l.scale, l.text);
  }
  // The options key hint appears only on the top menu, where that key is read.
  if (screen.step == 0) {
    OptionsHint hint = optionsScreenHint();
    drawText(hint.x, hint.y, kValueColour, fontHandle(1), 0, 0.7, 0.7, hint.text);
  }
  drawKeyHints(configScreenHints());
}

std::vector<std::string> configScreenHints() {
  const ConfigScreenState& screen = configScreen();
  switch (screen.step) {
    case 0: return {chooseHint(clientApp().input()), okHint(clientApp().input()), backHint(clientApp().input())};
    case 1:
      return {chooseHint(clientApp().input()), tr(TextId::HintSwitch, {leftRightKeys(clientApp().input())}),
              okHint(clientApp().input()), backHint(clientApp().input())};
  }
  // Every step other than 0 and 1 gets here and names the exit key as the way to cancel.
  const std::string cancel = shortKeyName(clientApp().input().hotKeys.superend);
  return {tr(screen.menuIndex == 0 ? TextId::HintPressKey : TextId::HintPressButton, {cancel})};
}

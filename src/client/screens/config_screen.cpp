// The configuration scene's steps and its picture.
#include "client/screens/config_screen.hpp"

#include "client/base/app.hpp"
#include "client/base/assets/text.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/key_hints.hpp"
#include "client/base/input/menu_mouse.hpp"
#include "client/base/lang/texts.hpp"
#include "client/base/options/options_file.hpp"
#include "client/screens/client_parts.hpp"
#include "client/screens/options_screen.hpp"

namespace {

// Top menu rows, matching menuIndex: 0 keyboard, 1 controller, 2 options page, 3 back.
constexpr int kMenuItems = 4;
constexpr int kMenuOptions = 2;
constexpr int kMenuBack = 3;
// The choosing list wraps over kActionCount + 1 rows, the last one being Back.
constexpr int kBackRow = kActionCount;  // the row after the eight actions
const plat::Color kWhite = plat::rgb(255, 255, 255);
const plat::Color kValueColour = plat::rgb(200, 200, 200);
const plat::Color kNoPadColour = plat::rgb(255, 200, 90);

int wrap(int value, int count) { return (value % count + count) % count; }

// The keyboard menu switches among keyboard layouts; the controller menu switches among input
// sources.
int targetCount(const ConfigScreenState& screen) { return screen.menuIndex == 0 ? kKeyboardLayouts : kInputSources; }

// Returns a push of the options page when that is chosen. Choosing Back or pressing cancel only
// sets leave, which updateConfigScreen turns into the move to the main menu.
Transition updateTopMenu(ClientParts& client) {
  ConfigScreenState& screen = client.configScreen();
  // The options page is an item of the menu and has its own key besides, named under the menu.
  if (!client.app().textInputActive && client.input().keyCount(kOptionsScreenKey) == 1)
    return Transition::push(Page::Options);
  if (client.input().menuPressed(kActionUp, client.app().textInputActive))
    screen.menuIndex = wrap(screen.menuIndex - 1, kMenuItems);
  if (client.input().menuPressed(kActionDown, client.app().textInputActive))
    screen.menuIndex = wrap(screen.menuIndex + 1, kMenuItems);
  const bool clicked =
      client.menuMouse().pointAndClick(&screen.menuIndex, menuColumn(400, 240, 60, kMenuItems, 160, 26));
  if (client.input().menuPressed(kActionOk, client.app().textInputActive) || clicked) {
    if (screen.menuIndex == kMenuBack) {
      screen.leave = true;
    } else if (screen.menuIndex == kMenuOptions) {
      return Transition::push(Page::Options);
    } else {
      // Entering the list always starts on the first action of the first layout or source.
      screen.step = 1;
      screen.actionIndex = 0;
      screen.target = 0;
    }
  } else if (client.input().menuPressed(kActionNg, client.app().textInputActive)) {
    screen.leave = true;
  }
  // The language key works whatever row is selected, and the choice is saved through the options
  // file.
  if (!client.app().textInputActive && client.input().keyCount(kLanguageSwitchKey) == 1) {
    const bool english = currentLanguage() == Language::English;
    chooseLanguage(client.options(), english ? Language::Japanese : Language::English);
  }
  return Transition::stay();
}

// Moves among the action rows and the Back row, and switches the layout or source with Left and
// Right. OK on Back returns to the top menu; OK on an action waits for its new key or button.
void updateChoosing(ClientParts& client) {
  ConfigScreenState& screen = client.configScreen();
  if (client.input().menuRepeating(kActionUp, 8, client.app().textInputActive))
    screen.actionIndex = wrap(screen.actionIndex - 1, kBackRow + 1);
  if (client.input().menuRepeating(kActionDown, 8, client.app().textInputActive))
    screen.actionIndex = wrap(screen.actionIndex + 1, kBackRow + 1);
  if (client.input().menuPressed(kActionLeft, client.app().textInputActive))
    screen.target = wrap(screen.target - 1, targetCount(screen));
  if (client.input().menuPressed(kActionRight, client.app().textInputActive))
    screen.target = wrap(screen.target + 1, targetCount(screen));
  const int wheel = client.menuMouse().mouse.wheel;
  // The wheel moves against its sign: actionIndex 0 with wheel +1 gives wrap(−1, 9) = 8, the Back
  // row.
  if (wheel != 0) screen.actionIndex = wrap(screen.actionIndex - wheel, kBackRow + 1);
  // These boxes sit at y 210 + 30·i, the same place addBindings draws each action (30·(i + 7));
  // the extra box is the Back row at y 540.
  std::vector<ItemBox> rows = menuColumn(400, 210, 30, kActionCount, 200, 14);
  rows.push_back({400, 540, 120, 20});
  const bool clicked = client.menuMouse().pointAndClick(&screen.actionIndex, rows);
  if (client.input().menuPressed(kActionOk, client.app().textInputActive) || clicked) {
    screen.step = screen.actionIndex == kBackRow ? 0 : 2;
  } else if (client.input().menuPressed(kActionNg, client.app().textInputActive)) {
    screen.step = 0;
  }
}

// The first key pressed this frame becomes the binding; the exit key cancels instead.
void waitForKey(ClientParts& client) {
  // Codes are scanned upward, so if several keys go down on one frame the lowest code is bound.
  // Either way, binding or cancelling, the screen returns to choosing.
  ConfigScreenState& screen = client.configScreen();
  if (client.app().textInputActive) return;
  InputState& in = client.input();
  for (int code = 0; code < kKeyCodes; ++code) {
    if (client.input().keyCount(code) != 1) continue;
    if (code != in.hotKeys.superend) {
      in.layouts[screen.target][screen.actionIndex] = code;
      // The new layout takes effect at once.
      client.input().applyKeyboardLayouts();
    }
    screen.step = 1;
    return;
  }
}

// The pad read is the one numbered like the source, so a source without a pad can only cancel.
void waitForButton(ClientParts& client) {
  // Cancel is checked while held, not just on its first frame, and does not return, so a button
  // going down on the same frame is still bound.
  ConfigScreenState& screen = client.configScreen();
  InputState& in = client.input();
  if (!client.app().textInputActive && client.input().keyCount(in.hotKeys.superend) > 0) screen.step = 1;
  for (int b = 0; b < kPadButtons; ++b) {
    if (client.input().padButtonCount(screen.target, b) != 1) continue;
    in.sources[screen.target].buttons[screen.actionIndex] = b;
    screen.step = 1;
    return;
  }
}

// The selected row is drawn full size and the others at 0.7.
double rowScale(bool current) { return current ? 1.0 : 0.7; }

void addTopMenu(const ConfigScreenState& screen, std::vector<ConfigLabel>& out) {
  out.push_back({tr(TextId::ConfigTitle), 400, 120, 2, 0.8, kWhite});
  const TextId items[kMenuItems] = {TextId::ConfigKeyboard, TextId::ConfigController, TextId::ConfigOptions,
                                    TextId::Back};
  for (int i = 0; i < kMenuItems; ++i) {
    out.push_back({tr(items[i]), 400, 240 + 60 * i, 1, rowScale(i == screen.menuIndex), kWhite});
  }
  // Tells the player which key switches the language, under the four rows.
  out.push_back({tr(TextId::ConfigLanguageKey, {keyName(kLanguageSwitchKey)}), 400, 480, 1, 0.6, kWhite});
}

void addBindings(const ConfigScreenState& screen, const InputState& in, std::vector<ConfigLabel>& out) {
  bool keyboard = screen.menuIndex == 0;
  out.push_back({tr(keyboard ? TextId::ConfigKeyboardTitle : TextId::ConfigControllerTitle), 400, 90, 2, 0.8, kWhite});
  // Layouts and sources are numbered from 1 on screen, so target 0 shows as 1.
  out.push_back({tr(keyboard ? TextId::ConfigLayout : TextId::ConfigPlayer, {std::to_string(screen.target + 1)}), 400,
                 150, 1, 0.8, kWhite});
  for (int i = 0; i < kActionCount; ++i) {
    int y = 30 * (i + 7);
    double s = rowScale(i == screen.actionIndex);
    std::string value;
    // The row waiting for input shows a prompt instead of its current binding.
    if (screen.step == 2 && i == screen.actionIndex) {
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
  // Buttons can still be set without a pad, but a player should know why nothing answers.
  if (!keyboard && in.padCount == 0) out.push_back({tr(TextId::ConfigNoPad), 400, 182, 1, 0.6, kNoPadColour});
}

}  // namespace

// Clears the options page state as well, so it is closed whenever this screen is entered.
void resetConfigScreen(ClientParts& client) {
  client.configScreen() = ConfigScreenState{};
  client.optionsScreen() = OptionsScreenState{};
}

// Runs only the part for the current step. leave is read after it, so a Back chosen this frame
// leaves at once and overrides any push returned by the top menu.
Transition updateConfigScreen(ClientParts& client) {
  ConfigScreenState& screen = client.configScreen();
  Transition next = Transition::stay();
  switch (screen.step) {
    case 0: next = updateTopMenu(client); break;
    case 1: updateChoosing(client); break;
    case 2:
      if (screen.menuIndex == 0)
        waitForKey(client);
      else
        waitForButton(client);
      break;
  }
  return screen.leave ? Transition::to(MainMenu) : next;
}

// −1 is the right stick, 0–3 the four directions, and anything higher is numbered from 1: 4 gives
// "Button 1" and 7 gives "Button 4".
std::string buttonName(int button) {
  // Each name fits six chars, "RIGHT" plus its terminator.
  static constexpr char directions[][6] = {"DOWN", "LEFT", "RIGHT", "UP"};
  if (button == -1) return "Right Stick";
  if (button >= 0 && button <= 3) return directions[button];
  return "Button " + std::to_string(button - 3);
}

std::vector<ConfigLabel> configScreenLabels(ClientParts& client) {
  const ConfigScreenState& screen = client.configScreen();
  std::vector<ConfigLabel> labels;
  if (screen.step == 0)
    addTopMenu(screen, labels);
  else
    addBindings(screen, client.input(), labels);
  return labels;
}

void drawConfigScreen(ClientParts& client) {
  const ConfigScreenState& screen = client.configScreen();
  for (const auto& l : configScreenLabels(client)) {
    drawText(l.x, l.y, l.colour, fontHandle(l.fontKey), 0, l.scale, l.scale, l.text);
  }
  // The options key hint appears only on the top menu, smaller and in the value colour.
  if (screen.step == 0) {
    OptionsHint hint = optionsScreenHint();
    drawText(hint.x, hint.y, kValueColour, fontHandle(1), 0, 0.7, 0.7, hint.text);
  }
  drawKeyHints(configScreenHints(client));
}

// Steps 0 and 1 return their hint lists; any other step falls through to a single prompt that
// names the cancel key, worded for a key or a button.
std::vector<std::string> configScreenHints(ClientParts& client) {
  const ConfigScreenState& screen = client.configScreen();
  switch (screen.step) {
    case 0: return {chooseHint(client.input()), okHint(client.input()), backHint(client.input())};
    case 1:
      return {chooseHint(client.input()), tr(TextId::HintSwitch, {leftRightKeys(client.input())}),
              okHint(client.input()), backHint(client.input())};
  }
  const std::string cancel = shortKeyName(client.input().hotKeys.superend);
  return {tr(screen.menuIndex == 0 ? TextId::HintPressKey : TextId::HintPressButton, {cancel})};
}

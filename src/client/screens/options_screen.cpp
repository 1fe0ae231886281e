/*
 * Runs the options page from one table of rows, each with a label and optional value, step and
 * confirm functions. The update function moves the selection with Up/Down or the pointer. It sends
 * Left/Right, the wheel and a click to the selected row's step function, and OK or a click to its
 * confirm function. Back closes the page. The labels function builds the page's texts from the
 * same table, and the draw function only renders them and the key hints, so layout and input agree
 * on row positions.
 */
#include "client/screens/options_screen.hpp"

#include <iterator>

#include "client/base/app.hpp"
#include "client/base/assets/sound.hpp"
#include "client/base/assets/text.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/key_hints.hpp"
#include "client/base/input/menu_mouse.hpp"
#include "client/base/lang/language.hpp"
#include "client/base/lang/texts.hpp"
#include "client/base/options/options_file.hpp"
#include "client/base/options/preferences.hpp"
#include "client/screens/client_parts.hpp"
#include "client/screens/first_game_tips.hpp"
#include "platform/window.hpp"

namespace {

// The key that opens the screen from the configuration screen's top menu.
constexpr char kOpenKeyName[] = "Tab";

// Each step moves a volume by 5; any limit on the result is up to the preferences setters.
constexpr int kVolumeStep = 5;
const plat::Color kWhite = plat::rgb(255, 255, 255);
const plat::Color kValueColour = plat::rgb(200, 200, 200);

// One row: its label, the value shown beside it (none for a plain item), what Left/Right
// (−1/+1) and OK do. A new setting is one more line in kRows.
struct Row {
  // A null value puts the label alone in the centre column.
  TextId label;
  std::string (*value)(ClientParts& client);
  // A null change makes Left/Right, the wheel and a plain click do nothing on this row.
  void (*change)(ClientParts& client, int direction);
  // A null confirm leaves OK without effect, and a click on the row steps it up instead.
  void (*confirm)(ClientParts& client);
};

std::string volumeText(int v) { return std::to_string(v); }

void changeMusic(ClientParts& client, int d) {
  client.preferences().setMusicVolume(client.options(), client.preferences().musicVolume + d * kVolumeStep);
}
// The previous level is kept so the sound plays only when the setter actually changed it; at a
// limit a further step stays silent.
void changeEffects(ClientParts& client, int d) {
  int before = client.preferences().effectVolume;
  client.preferences().setEffectVolume(client.options(), before + d * kVolumeStep);
  // The player hears the new level at once.
  if (client.preferences().effectVolume != before) playSound("menu_change", 1.0, 1.0, 0);
}
// Each language is named in its own words, so a player can find theirs whatever is shown.
std::string languageText(ClientParts&) { return currentLanguage() == Language::Japanese ? "日本語" : "English"; }
// Two languages only, so choosing is a flip; the options file is passed so the choice can be
// stored.
void flipLanguage(ClientParts& client) {
  chooseLanguage(client.options(), currentLanguage() == Language::Japanese ? Language::English : Language::Japanese);
}
// The direction is ignored: on a two-value setting Left and Right both flip it.
void flipLanguageBy(ClientParts& client, int) { flipLanguage(client); }
void flipFullScreen(ClientParts& client, int) {
  client.preferences().toggleFullScreen(client.options(), client.app().exhibitionMode);
}
// The OK form of the same toggle as the step form above, so arrows, clicks and OK all switch full
// screen.
void flipFullScreenOk(ClientParts& client) {
  client.preferences().toggleFullScreen(client.options(), client.app().exhibitionMode);
}
// Goes through setEnabled so the new choice reaches options.ini, not only the flag.
void flipTips(ClientParts& client) { client.tips().setEnabled(client.options(), !client.tips().enabled); }
void flipTipsBy(ClientParts& client, int) { flipTips(client); }
std::string onOff(bool on) { return tr(on ? TextId::OptionsOn : TextId::OptionsOff); }
void leave(ClientParts& client) { client.optionsScreen().open = false; }

// The array order is the screen order and the row index; Back is last, so Up from the first row
// wraps to it.
const Row kRows[] = {
    {TextId::OptionsMusicVolume, [](ClientParts& c) { return volumeText(c.preferences().musicVolume); }, changeMusic,
     nullptr},
    {TextId::OptionsEffectVolume, [](ClientParts& c) { return volumeText(c.preferences().effectVolume); },
     changeEffects, nullptr},
    {TextId::OptionsFullScreen,
     [](ClientParts&) { return tr(plat::fullScreen() ? TextId::OptionsOn : TextId::OptionsOff); }, flipFullScreen,
     flipFullScreenOk},
    {TextId::OptionsLanguage, languageText, flipLanguageBy, flipLanguage},
    {TextId::OptionsTips, [](ClientParts& c) { return onOff(c.tips().enabled); }, flipTipsBy, flipTips},
    {TextId::Back, nullptr, nullptr, leave},
};
// Taken from the array, so a new row updates wrapping, the mouse column and the layout at once.
constexpr int kRowCount = static_cast<int>(std::size(kRows));

// C++ keeps the sign of % on negatives, so the count is added back: wrap(-1, 6) = (-1 + 6) % 6 =
// 5.
int wrap(int value, int count) { return (value % count + count) % count; }

}  // namespace

OptionsHint optionsScreenHint() { return {tr(TextId::OptionsKey, {kOpenKeyName}), 400, 540}; }

void updateOptionsScreen(ClientParts& client) {
  OptionsScreenState& screen = client.optionsScreen();
  if (!screen.open) return;
  if (client.input().menuRepeating(kActionUp, 8, client.app().textInputActive))
    screen.row = wrap(screen.row - 1, kRowCount);
  if (client.input().menuRepeating(kActionDown, 8, client.app().textInputActive))
    screen.row = wrap(screen.row + 1, kRowCount);
  // The column here matches the layout in optionsScreenLabels (y = 240 + 60 × i); the row is read
  // after this call, so a click acts on the row it chose.
  const bool clicked = client.menuMouse().pointAndClick(&screen.row, menuColumn(400, 240, 60, kRowCount, 240, 26));
  const Row& row = kRows[screen.row];
  if (row.change) {
    if (client.input().menuRepeating(kActionLeft, 8, client.app().textInputActive)) row.change(client, -1);
    if (client.input().menuRepeating(kActionRight, 8, client.app().textInputActive)) row.change(client, +1);
    // The wheel over a value turns it, a click on it steps it up.
    const int wheel = client.menuMouse().mouse.wheel;
    // The wheel turns a value only while the pointer is over the selected row.
    if (wheel != 0 && client.menuMouse().itemUnderPointer(menuColumn(400, 240, 60, kRowCount, 240, 26)) == screen.row)
      row.change(client, wheel > 0 ? +1 : -1);
    if (clicked && !row.confirm) row.change(client, +1);
  }
  // Only one of OK and Back is taken in a frame: with OK pressed, Back is not checked.
  if (client.input().menuPressed(kActionOk, client.app().textInputActive) || (clicked && row.confirm)) {
    if (row.confirm) row.confirm(client);
  } else if (client.input().menuPressed(kActionNg, client.app().textInputActive)) {
    leave(client);
  }
}

std::vector<OptionsLabel> optionsScreenLabels(ClientParts& client) {
  const OptionsScreenState& screen = client.optionsScreen();
  std::vector<OptionsLabel> out;
  out.push_back({tr(TextId::OptionsTitle), 400, 120, 2, 0.8, kWhite});
  for (int i = 0; i < kRowCount; ++i) {
    const Row& row = kRows[i];
    // The selected row is drawn full size, the others at 0.7.
    double scale = i == screen.row ? 1.0 : 0.7;
    int y = 240 + 60 * i;
    // A row with a value splits into label at 300 and value at 520; others are centred at 400.
    if (row.value) {
      out.push_back({tr(row.label), 300, y, 1, scale, kWhite});
      out.push_back({row.value(client), 520, y, 1, scale, kValueColour});
    } else {
      out.push_back({tr(row.label), 400, y, 1, scale, kWhite});
    }
  }
  return out;
}

void drawOptionsScreen(ClientParts& client) {
  for (const auto& l : optionsScreenLabels(client)) {
    drawText(l.x, l.y, l.colour, fontHandle(l.fontKey), 0, l.scale, l.scale, l.text);
  }
  drawKeyHints({chooseHint(client.input()), changeHint(client.input()), backHint(client.input())});
}

/*
 * Runs the in-game options page as a table of rows, kRows, where each row pairs a label with
 * optional hooks that show a value, step it by −1/+1 or confirm it. The page's only state is the
 * open flag and the selected row in clientApp().optionsScreen(). openOptionsScreen must set open
 * before updateOptionsScreen does anything, and leave clears it again. Each frame
 * updateOptionsScreen moves the selection by keys or mouse and then calls the selected row's
 * hooks. optionsScreenLabels rebuilds every text from the same table and the current preferences,
 * so drawOptionsScreen shows a changed value on the frame it changed.
 */
#include "client/options/options_screen.hpp"

#include <iterator>

#include "client/assets/sound.hpp"
#include "client/assets/text.hpp"
#include "client/core/app.hpp"
#include "client/core/client_app.hpp"
#include "client/core/key_hints.hpp"
#include "client/input/input.hpp"
#include "client/input/menu_mouse.hpp"
#include "client/lang/language.hpp"
#include "client/lang/texts.hpp"
#include "client/options/options_file.hpp"
#include "client/options/preferences.hpp"
#include "platform/window.hpp"

namespace {

// The key that opens the screen from the configuration screen's top menu.
constexpr char kOpenKeyName[] = "Tab";

// One press, wheel notch or click moves a volume by this much, e.g. 50 becomes 55 on Right.
constexpr int kVolumeStep = 5;
const plat::Color kWhite = plat::rgb(255, 255, 255);
const plat::Color kValueColour = plat::rgb(200, 200, 200);

// One row: its label, the value shown beside it (none for a plain item), what Left/Right
// (−1/+1) and OK do. A new setting is one more line in kRows.
struct Row {
  // Rows with a value are drawn as label and value side by side; rows without one have their label
  // centred.
  TextId label;
  std::string (*value)();
  // Null means Left, Right, the wheel and a click leave the row alone.
  void (*change)(int direction);
  // Null means OK does nothing on this row, and a click steps the value up through change instead.
  void (*confirm)();
};

std::string volumeText(int v) { return std::to_string(v); }

// d is −1 or +1, so music at 50 with d = −1 asks for 45; the preferences object receives the
// options file too.
void changeMusic(int d) {
  clientApp().preferences().setMusicVolume(clientApp().options(),
                                           clientApp().preferences().musicVolume + d * kVolumeStep);
}
// The level is read before the change so the sound plays only when the stored value actually
// moved; a press that leaves it as it was stays silent.
void changeEffects(int d) {
  int before = clientApp().preferences().effectVolume;
  clientApp().preferences().setEffectVolume(clientApp().options(), before + d * kVolumeStep);
  // The player hears the new level at once.
  if (clientApp().preferences().effectVolume != before) playSound("menu_change", 1.0, 1.0, 0);
}
// Each language is named in its own words, so a player can find theirs whatever is shown.
std::string languageText() { return currentLanguage() == Language::Japanese ? "日本語" : "English"; }
// Only two languages are offered: Japanese turns into English, and any other current language
// turns into Japanese.
void flipLanguage() {
  chooseLanguage(clientApp().options(),
                 currentLanguage() == Language::Japanese ? Language::English : Language::Japanese);
}
// With two languages, Left and Right both just flip, so the direction is ignored.
void flipLanguageBy(int) { flipLanguage(); }
// Left and Right both toggle; the direction carries no meaning for an on/off value.
void flipFullScreen(int) {
  clientApp().preferences().toggleFullScreen(clientApp().options(), clientApp().app().exhibitionMode);
}
void flipFullScreenOk() {
  clientApp().preferences().toggleFullScreen(clientApp().options(), clientApp().app().exhibitionMode);
}
// The selected row is kept; openOptionsScreen puts it back to 0 next time.
void leave() { clientApp().optionsScreen().open = false; }

// Array order is screen order: a row's index is both its position on screen and the value of
// screen.row, with Back last.
const Row kRows[] = {
    {TextId::OptionsMusicVolume, [] { return volumeText(clientApp().preferences().musicVolume); }, changeMusic,
     nullptr},
    {TextId::OptionsEffectVolume, [] { return volumeText(clientApp().preferences().effectVolume); }, changeEffects,
     nullptr},
    {TextId::OptionsFullScreen, [] { return tr(plat::fullScreen() ? TextId::OptionsOn : TextId::OptionsOff); },
     flipFullScreen, flipFullScreenOk},
    {TextId::OptionsLanguage, languageText, flipLanguageBy, flipLanguage},
    {TextId::Back, nullptr, nullptr, leave},
};
constexpr int kRowCount = static_cast<int>(std::size(kRows));

// Keeps the result in 0..count-1 even for negative input, because C++ % keeps the sign: wrap(-1,
// 5) = (-1 + 5) % 5 = 4, and wrap(5, 5) = 0.
int wrap(int value, int count) { return (value % count + count) % count; }

}  // namespace

// The key name is filled into the translated text; the hint is centred at (400, 540).
OptionsHint optionsScreenHint() { return {tr(TextId::OptionsKey, {kOpenKeyName}), 400, 540}; }

// Every opening starts on the first row.
void openOptionsScreen() { clientApp().optionsScreen() = OptionsScreenState{true, 0}; }
bool optionsScreenOpen() { return clientApp().optionsScreen().open; }
void resetOptionsScreen() { clientApp().optionsScreen() = OptionsScreenState{}; }
int optionsScreenRow() { return clientApp().optionsScreen().row; }

// Steps run in a set order: keys move the selection, the mouse may move it again, and only then is
// the row read, so the change and confirm hooks act on the row clicked this frame.
void updateOptionsScreen() {
  OptionsScreenState& screen = clientApp().optionsScreen();
  if (!screen.open) return;
  if (clientApp().input().menuRepeating(kActionUp, 8, clientApp().app().textInputActive))
    screen.row = wrap(screen.row - 1, kRowCount);
  if (clientApp().input().menuRepeating(kActionDown, 8, clientApp().app().textInputActive))
    screen.row = wrap(screen.row + 1, kRowCount);
  // The boxes start at y 240 with 60 between rows, the same layout optionsScreenLabels uses, so a
  // click lands on the row drawn under the pointer.
  const bool clicked = clientApp().menuMouse().pointAndClick(&screen.row, menuColumn(400, 240, 60, kRowCount, 240, 26));
  const Row& row = kRows[screen.row];
  if (row.change) {
    if (clientApp().input().menuRepeating(kActionLeft, 8, clientApp().app().textInputActive)) row.change(-1);
    if (clientApp().input().menuRepeating(kActionRight, 8, clientApp().app().textInputActive)) row.change(+1);
    // The wheel over a value turns it, a click on it steps it up.
    if (clientApp().menuMouse().mouse.wheel != 0 &&
        clientApp().menuMouse().itemUnderPointer(menuColumn(400, 240, 60, kRowCount, 240, 26)) == screen.row)
      row.change(clientApp().menuMouse().mouse.wheel > 0 ? +1 : -1);
    // Clicking a valued row without confirm, such as a volume, steps it up by one; rows with
    // confirm are handled by the OK branch below.
    if (clicked && !row.confirm) row.change(+1);
  }
  // OK by key, or a click on a row that has confirm, runs that row's confirm; on Back that closes
  // the page. Cancel closes it from any row.
  if (clientApp().input().menuPressed(kActionOk, clientApp().app().textInputActive) || (clicked && row.confirm)) {
    if (row.confirm) row.confirm();
  } else if (clientApp().input().menuPressed(kActionNg, clientApp().app().textInputActive)) {
    leave();
  }
}

// Builds the title, one or two texts per row and the help line. The selected row is drawn at scale
// 1.0 and the others at 0.7; a valued row splits into label at x 300 and value at x 520.
std::vector<OptionsLabel> optionsScreenLabels() {
  const OptionsScreenState& screen = clientApp().optionsScreen();
  std::vector<OptionsLabel> out;
  out.push_back({tr(TextId::OptionsTitle), 400, 120, 2, 0.8, kWhite});
  for (int i = 0; i < kRowCount; ++i) {
    const Row& row = kRows[i];
    double scale = i == screen.row ? 1.0 : 0.7;
    // Must match the menuColumn layout in updateOptionsScreen (start 240, step 60).
    int y = 240 + 60 * i;
    if (row.value) {
      out.push_back({tr(row.label), 300, y, 1, scale, kWhite});
      out.push_back({row.value(), 520, y, 1, scale, kValueColour});
    } else {
      out.push_back({tr(row.label), 400, y, 1, scale, kWhite});
    }
  }
  out.push_back({tr(TextId::OptionsHelp), 400, 540, 1, 0.6, kValueColour});
  return out;
}

void drawOptionsScreen() {
  for (const auto& l : optionsScreenLabels()) {
    drawText(l.x, l.y, l.colour, fontHandle(l.fontKey), 0, l.scale, l.scale, l.text);
  }
  // The hints shown are choose, change and back, each read from the current input bindings.
  drawKeyHints({chooseHint(clientApp().input()), changeHint(clientApp().input()), backHint(clientApp().input())});
}

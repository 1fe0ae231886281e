// The main menu with its five items and the lobby where the difficulty is chosen.
#include "client/core/title_scene.hpp"

#include "client/assets/sound.hpp"
#include "client/assets/text.hpp"
#include "client/core/app.hpp"
#include "client/core/client_app.hpp"
#include "client/core/key_hints.hpp"
#include "client/core/scene.hpp"
#include "client/input/config_screen.hpp"
#include "client/input/input.hpp"
#include "client/input/menu_mouse.hpp"
#include "client/lang/texts.hpp"
#include "client/online/online.hpp"
#include "client/options/options_file.hpp"
#include "client/world/map_draw.hpp"

namespace {

constexpr plat::Color kWhite = plat::rgb(255, 255, 255);

// In menu-item order: chooseMenuItem maps these same indices 0–4 to their scenes.
constexpr TextId kMenuLabels[kMainMenuItems] = {TextId::MenuStart, TextId::MenuOnline, TextId::MenuSettings,
                                                TextId::MenuRecords, TextId::MenuQuit};

// Menus count a press only when no source holds the action longer: one source holding a key
// while another presses it moves nothing.
bool pressed(int action) { return clientApp().input().menuActionCount(action, clientApp().app().textInputActive) == 1; }

// Start goes straight to the lobby. Online and Settings first prepare their screens. Quit only
// sets quitRequested and stays, so the menu goes on running for that frame.
Transition chooseMenuItem(int item) {
  switch (item) {
    case 0: return Transition::to(Lobby);
    case 1: openOnlineMenuFromTitle(); return Transition::to(OnlineMenu);
    case 2: resetConfigScreen(); return Transition::to(Config);
    case 3: return Transition::to(Leaderboard);
    case 4: clientApp().app().quitRequested = true; break;
  }
  return Transition::stay();
}

// Keeps the difficulty within 0–3 and mirrors it into localDifficulty, which a new local world
// restores. At either end nothing changes and no sound plays: 3 + 1 = 4 is refused.
void changeDifficulty(int step) {
  CMap& map = worldMap();
  int next = map.difficulty + step;
  if (next < 0 || next > 3) return;
  map.difficulty = next;
  scenes().localDifficulty = next;
  playSound("menu_change", 0.5, 1.0, 0);
}

}  // namespace

// The state lives in the client app, so the cursor survives leaving and re-entering the menu.
TitleState& titleState() { return clientApp().title(); }
void resetTitleState() { titleState() = TitleState{}; }

Transition stepMainMenu() {
  TitleState& state = titleState();
  // Both title scenes clear the pause and hold the game clock at zero on every frame they run.
  scenes().pauseState = 0;
  scenes().gameFrames = 0;
  playMusic("forest01", true);
  // The cursor wraps: Up from 0 goes to 4, and Down from 4 goes to 0.
  if (pressed(kActionUp) && --state.cursor < 0) state.cursor = kMainMenuItems - 1;
  if (pressed(kActionDown) && ++state.cursor >= kMainMenuItems) state.cursor = 0;
  // A click over the item column can move the cursor, and the click then chooses that item just as
  // OK would.
  const bool clicked =
      clientApp().menuMouse().pointAndClick(&state.cursor, menuColumn(400, 300, 60, kMainMenuItems, 160, 26));
  // Choosing returns at once, so the language key is not read in that frame.
  if (pressed(kActionOk) || clicked) return chooseMenuItem(state.cursor);
  // The toggle works only while no text is being typed and no keyboard layout binds the key to an
  // action. It switches between English and Japanese.
  if (!clientApp().app().textInputActive && !clientApp().input().boundInLayouts(kLanguageSwitchKey) &&
      clientApp().input().keyCount(kLanguageSwitchKey) == 1) {
    // The language can be switched where a player who cannot read the menu first looks.
    chooseLanguage(clientApp().options(),
                   currentLanguage() == Language::English ? Language::Japanese : Language::English);
  }
  return Transition::stay();
}

Transition stepLobby() {
  scenes().pauseState = 0;
  scenes().gameFrames = 0;
  playMusic("forest01", true);
  Transition next = Transition::stay();
  // In exhibition mode Pause leads to the leaderboard and NG does nothing, so there is no way back
  // to the title. Otherwise either key returns to the main menu.
  if (clientApp().app().exhibitionMode) {
    if (pressed(kActionPause)) next = Transition::to(Leaderboard);
  } else if (pressed(kActionPause) || pressed(kActionNg)) {
    next = Transition::to(MainMenu);
  }
  // The difficulty keys are read in the frame the lobby is left too; they touch no scene.
  if (pressed(kActionLeft)) changeDifficulty(-1);
  if (pressed(kActionRight)) changeDifficulty(+1);
  // Stay, unless a key above asked for a scene.
  return next;
}

void updateMainMenu() { applyTransition(stepMainMenu()); }
void updateLobby() { applyTransition(stepLobby()); }

std::string pressDigToStartText() {
  // In exhibition only joypads play: a keyboard key would name nothing the players hold.
  if (clientApp().app().exhibitionMode) return tr(TextId::PressDigButtonToStart);
  return tr(TextId::PressDigToStart, {clientApp().input().layoutKeyName(0, kActionDig)});
}

std::string lobbyStartText() { return tr(TextId::LobbyPressToStart, {clientApp().input().menuKeyHint(kActionOk)}); }

std::string languageSwitchHint() { return tr(TextId::ConfigLanguageKey, {keyName(kLanguageSwitchKey)}); }

void drawMainMenu() {
  const TitleState& state = titleState();
  drawText(400, 150, kWhite, fontHandle(2), 0, 1.5, 1.5, "Dolvek");
  for (int i = 0; i < kMainMenuItems; ++i) {
    // The selected item is drawn full size, the others at 0.7.
    double scale = i == state.cursor ? 1.0 : 0.7;
    // Items sit 60 pixels apart from y 300 (i + 5 for i = 0), the same column menuColumn gives the
    // mouse.
    drawText(400, (i + 5) * 60, kWhite, fontHandle(1), 0, scale, scale, tr(kMenuLabels[i]));
  }
  drawKeyHints({chooseHint(clientApp().input()), okHint(clientApp().input()), languageSwitchHint()});
  drawVersionLabel();
}

void drawLobby() {
  drawText(400, 150, kWhite, fontHandle(2), 0, 1.5, 1.5, "Dolvek");
  drawText(400, 240, kWhite, fontHandle(1), 0, 0.7, 0.7, lobbyStartText());
  drawText(400, 480, kWhite, fontHandle(1), 0, 0.6, 0.6, tr(TextId::LobbyDifficultyHint));
  drawText(400, 512, kWhite, fontHandle(1), 0, 0.6, 0.6, difficultyName(worldMap().difficulty));
  // Exhibition leaves out the back hint because stepLobby offers no way back there.
  if (clientApp().app().exhibitionMode)
    drawKeyHints({tr(TextId::HintStart, {clientApp().input().menuKeyHint(kActionOk)}),
                  tr(TextId::HintDifficulty, {leftRightKeys(clientApp().input())})});
  else
    drawKeyHints({tr(TextId::HintStart, {clientApp().input().menuKeyHint(kActionOk)}),
                  tr(TextId::HintDifficulty, {leftRightKeys(clientApp().input())}), backHint(clientApp().input())});
  drawVersionLabel();
}

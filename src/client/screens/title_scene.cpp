// The main menu with its five items and the lobby where the difficulty is chosen.
#include "client/screens/title_scene.hpp"

#include "client/base/app.hpp"
#include "client/base/assets/sound.hpp"
#include "client/base/assets/text.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/key_hints.hpp"
#include "client/base/input/menu_mouse.hpp"
#include "client/base/lang/texts.hpp"
#include "client/base/options/options_file.hpp"
#include "client/game/computer/computer_seats.hpp"
#include "client/game/game.hpp"
#include "client/game/world/map_draw.hpp"
#include "client/online/online_client.hpp"
#include "client/screens/attract.hpp"
#include "client/screens/client_parts.hpp"
#include "client/screens/config_screen.hpp"
#include "client/screens/scene.hpp"

namespace {

constexpr plat::Color kWhite = plat::rgb(255, 255, 255);

// The order matters: the cursor index picks both the label drawn and the case in chooseMenuItem, 0
// Start through 4 Quit.
constexpr TextId kMenuLabels[kMainMenuItems] = {TextId::MenuStart, TextId::MenuOnline, TextId::MenuSettings,
                                                TextId::MenuRecords, TextId::MenuQuit};

// Menus count a press only when no source holds the action longer: one source holding a key
// while another presses it moves nothing.
bool pressed(ClientParts& client, int action) {
  // A count of exactly 1 is the first frame of a press; holding the key does not repeat it.
  return client.input().menuActionCount(action, client.app().textInputActive) == 1;
}

// Online prepares the online menu and Config resets its screen before the change, so each opens
// fresh; Quit only raises the app's request and stays, as does any index outside 0 to 4.
Transition chooseMenuItem(ClientParts& client, int item) {
  switch (item) {
    case 0: return Transition::to(Lobby);
    case 1: client.online().openMenuFromTitle(); return Transition::to(OnlineMenu);
    case 2: resetConfigScreen(client); return Transition::to(Config);
    case 3: return Transition::to(Leaderboard);
    case 4: client.app().quitRequested = true; break;
  }
  return Transition::stay();
}

// The difficulty stays within 0 to 3: at 3 a step of +1 gives 4 and returns with no change and no
// sound. The choice is written to localDifficulty as well, which newWorld restores after an online
// game has set the server's difficulty.
void changeDifficulty(ClientParts& client, int step) {
  CMap& map = client.game().map;
  int next = map.difficulty + step;
  if (next < 0 || next > 3) return;
  map.difficulty = next;
  client.scenes().localDifficulty = next;
  playSound("menu_change", 0.5, 1.0, 0);
}

// A free key is read only while no text is being typed and while no input layout binds it, so it
// never doubles as a player's action.
bool freeKeyPressed(ClientParts& client, int code) {
  return !client.app().textInputActive && !client.input().boundInLayouts(code) && client.input().keyCount(code) == 1;
}

// With a list of one box, index 0 means the pointer is over that box.
bool clickedOn(ClientParts& client, const ItemBox& box) {
  return client.menuMouse().mouse.clicked && client.menuMouse().itemUnderPointer({box}) == 0;
}

}  // namespace

void stepComputerSeats(ClientParts& client) {
  Game& game = client.game();
  bool changed = false;
  // Add and remove are read independently, so both may act in the same frame.
  if (freeKeyPressed(client, kAddComputerKey) || clickedOn(client, kAddComputerButton)) changed = addComputerMiner(game);
  if (freeKeyPressed(client, kRemoveComputerKey) || clickedOn(client, kRemoveComputerButton))
    changed = removeComputerMiner(game);
  if (changed) playSound("menu_change", 0.5, 1.0, 0);
}

// Pause and the game frame count are reset on every title frame, so a game started later counts
// from zero.
Transition stepMainMenu(ClientParts& client) {
  TitleState& state = client.title();
  client.scenes().pauseState = 0;
  client.scenes().gameFrames = 0;
  playMusic("forest01", true);
  stepTitleIdle(client);
  // While the title plays itself, menu input is ignored for the frame.
  if (state.attract) return Transition::stay();
  // The cursor wraps: Up from item 0 goes to item 4, Down from item 4 back to 0.
  if (pressed(client, kActionUp) && --state.cursor < 0) state.cursor = kMainMenuItems - 1;
  if (pressed(client, kActionDown) && ++state.cursor >= kMainMenuItems) state.cursor = 0;
  // A click both moves the cursor to the item under the pointer and reports it, so the same
  // chooseMenuItem call serves clicks and the OK key.
  const bool clicked =
      client.menuMouse().pointAndClick(&state.cursor, menuColumn(400, 300, 60, kMainMenuItems, 160, 26));
  if (pressed(client, kActionOk) || clicked) return chooseMenuItem(client, state.cursor);
  // The same checks as freeKeyPressed, written out; the key toggles between the two languages, and
  // any language other than English switches to English.
  if (!client.app().textInputActive && !client.input().boundInLayouts(kLanguageSwitchKey) &&
      client.input().keyCount(kLanguageSwitchKey) == 1) {
    // The language can be switched where a player who cannot read the menu first looks.
    chooseLanguage(client.options(), currentLanguage() == Language::English ? Language::Japanese : Language::English);
  }
  return Transition::stay();
}

// The transition is kept and returned only at the end, so seats and difficulty are still read in
// the frame the lobby is left. In exhibition mode only Pause leaves, and it goes to the records
// rather than the title.
Transition stepLobby(ClientParts& client) {
  client.scenes().pauseState = 0;
  client.scenes().gameFrames = 0;
  playMusic("forest01", true);
  Transition next = Transition::stay();
  if (client.app().exhibitionMode) {
    if (pressed(client, kActionPause)) next = Transition::to(Leaderboard);
  } else if (pressed(client, kActionPause) || pressed(client, kActionNg)) {
    next = Transition::to(MainMenu);
  }
  stepComputerSeats(client);
  // The difficulty keys are read in the frame the lobby is left too; they touch no scene.
  if (pressed(client, kActionLeft)) changeDifficulty(client, -1);
  if (pressed(client, kActionRight)) changeDifficulty(client, +1);
  return next;
}

// These apply the transition at once through the scene machine instead of returning it.
void updateMainMenu(ClientParts& client) { client.sceneMachine().apply(stepMainMenu(client)); }
void updateLobby(ClientParts& client) { client.sceneMachine().apply(stepLobby(client)); }

std::string pressDigToStartText(const AppState& app, const InputState& input) {
  // In exhibition only joypads play: a keyboard key would name nothing the players hold.
  if (app.exhibitionMode) return tr(TextId::PressDigButtonToStart);
  return tr(TextId::PressDigToStart, {input.layoutKeyName(0, kActionDig)});
}

std::string lobbyStartText(const InputState& input) {
  return tr(TextId::LobbyPressToStart, {input.menuKeyHint(kActionOk)});
}

std::string languageSwitchHint() { return tr(TextId::ConfigLanguageKey, {keyName(kLanguageSwitchKey)}); }

// Items stand 60 pixels apart from y 300 to 540; the cursor's item is drawn at full size, the
// others at 0.7.
void drawMainMenu(ClientParts& client) {
  const TitleState& state = client.title();
  drawText(400, 150, kWhite, fontHandle(2), 0, 1.5, 1.5, "Dolvek");
  for (int i = 0; i < kMainMenuItems; ++i) {
    double scale = i == state.cursor ? 1.0 : 0.7;
    drawText(400, (i + 5) * 60, kWhite, fontHandle(1), 0, scale, scale, tr(kMenuLabels[i]));
  }
  drawKeyHints({chooseHint(client.input()), okHint(client.input()), languageSwitchHint()});
  drawVersionLabel();
}

std::string computerHint() {
  return tr(TextId::HintComputer, {shortKeyName(kAddComputerKey), shortKeyName(kRemoveComputerKey)});
}

// The plus and minus marks are drawn at the x of their click boxes, so the text lies where
// clicking acts.
void drawComputerLine(ClientParts& client) {
  const int y = kComputerLineY - 12;
  drawText(400, y, kWhite, fontHandle(1), 0, 0.6, 0.6,
           tr(TextId::LobbyComputers, {std::to_string(computerCount(client.game()))}));
  drawText(kRemoveComputerButton.x, y, kWhite, fontHandle(1), 0, 0.8, 0.8, "[ - ]");
  drawText(kAddComputerButton.x, y, kWhite, fontHandle(1), 0, 0.8, 0.8, "[ + ]");
}

void drawLobby(ClientParts& client) {
  drawText(400, 150, kWhite, fontHandle(2), 0, 1.5, 1.5, "Dolvek");
  drawText(400, 240, kWhite, fontHandle(1), 0, 0.7, 0.7, lobbyStartText(client.input()));
  drawText(400, 480, kWhite, fontHandle(1), 0, 0.6, 0.6, tr(TextId::LobbyDifficultyHint));
  drawText(400, 512, kWhite, fontHandle(1), 0, 0.6, 0.6, difficultyName(client.game().map.difficulty));
  drawComputerLine(client);
  // Exhibition mode hides the computer and back hints, showing only start and difficulty.
  if (client.app().exhibitionMode)
    drawKeyHints({tr(TextId::HintStart, {client.input().menuKeyHint(kActionOk)}),
                  tr(TextId::HintDifficulty, {leftRightKeys(client.input())})});
  else
    drawKeyHints({tr(TextId::HintStart, {client.input().menuKeyHint(kActionOk)}),
                  tr(TextId::HintDifficulty, {leftRightKeys(client.input())}), computerHint(), backHint(client.input())});
  drawVersionLabel();
}

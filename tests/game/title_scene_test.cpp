// The main menu cursor and its press rule over several input sources, and the lobby's choices.
#include "client/core/title_scene.hpp"

#include <gtest/gtest.h>

#include "client/assets/presentation.hpp"
#include "client/assets/sound.hpp"
#include "client/core/app.hpp"
#include "client/core/client_app.hpp"
#include "client/core/scene.hpp"
#include "client/input/config_screen.hpp"
#include "client/input/input.hpp"
#include "client/input/menu_mouse.hpp"
#include "client/lang/language.hpp"
#include "client/world/map_draw.hpp"
#include "platform/mouse.hpp"

namespace {

class TitleSceneTest : public testing::Test {
 protected:
  void SetUp() override {
    clientApp().app() = AppState{};
    resetSceneState();
    resetTitleState();
    clientApp().input() = defaultInputState();
    clientApp().menuMouse() = MenuMouseState{};
    currentPresentation().resetSounds();
    clientApp().input().assignDevices(1, false);  // source 0 the first pad, sources 1 and 2 the two keyboard layouts
    currentPresentation().soundRegistry().effects["menu_change"] = 1;
    worldMap().difficulty = 1;
  }
  void TearDown() override {
    currentPresentation().resetSounds();
    clientApp().input() = defaultInputState();
    clientApp().menuMouse() = MenuMouseState{};
    worldMap().difficulty = 1;
  }

  // Sets the hold count of an action on one source (0 pad, 1 and 2 keyboards).
  void setHeld(int source, int action, int count) {
    const InputSource& s = clientApp().input().sources[source];
    if (s.deviceType == kDevicePad)
      clientApp().input().padCounts[s.padIndex][s.buttons[action]] = count;
    else
      clientApp().input().keyCounts[s.keys[action]] = count;
  }
  // One frame of an update with a key pressed, released afterwards.
  void pressKey(void (*update)(), int code) {
    clientApp().input().keyCounts[static_cast<size_t>(code)] = 1;
    update();
    clientApp().input().keyCounts[static_cast<size_t>(code)] = 0;
  }
  // One frame of an update with the action pressed on a source, released afterwards.
  void press(void (*update)(), int source, int action) {
    setHeld(source, action, 1);
    update();
    setHeld(source, action, 0);
  }
};

}  // namespace

TEST_F(TitleSceneTest, CursorWrapsBothWaysAndKeepsItsPlace) {
  scenes().scene = MainMenu;
  press(updateMainMenu, 1, kActionUp);
  EXPECT_EQ(titleState().cursor, 4) << "up from the first item goes to the last";
  press(updateMainMenu, 0, kActionDown);
  EXPECT_EQ(titleState().cursor, 0) << "down from the last item goes to the first";
  press(updateMainMenu, 2, kActionDown);
  press(updateMainMenu, 2, kActionDown);
  press(updateMainMenu, 1, kActionDown);
  EXPECT_EQ(titleState().cursor, 3);

  press(updateMainMenu, 1, kActionDig);
  EXPECT_EQ(scenes().scene, Leaderboard);
  scenes().scene = MainMenu;
  updateMainMenu();
  EXPECT_EQ(titleState().cursor, 3) << "coming back shows the cursor where it was";
}

TEST_F(TitleSceneTest, OnlyTheHighestHoldCountOfAllSourcesCounts) {
  scenes().scene = MainMenu;
  for (int held = 1; held <= 20; ++held) {
    setHeld(1, kActionDown, held);
    updateMainMenu();
  }
  EXPECT_EQ(titleState().cursor, 1) << "holding moves once";

  setHeld(1, kActionDown, 40);  // one keyboard holds Down while the pad presses it
  setHeld(0, kActionDown, 1);
  updateMainMenu();
  EXPECT_EQ(titleState().cursor, 1);
  setHeld(1, kActionDown, 0);
  setHeld(0, kActionDown, 0);

  // Up and Down together both apply; the cursor stays.
  setHeld(1, kActionUp, 1);
  setHeld(2, kActionDown, 1);
  updateMainMenu();
  EXPECT_EQ(titleState().cursor, 1);
}

TEST_F(TitleSceneTest, MenuItemsLeadToTheirScenesAndClearTheGameCounters) {
  const Scene expected[] = {Lobby, OnlineMenu, Config, Leaderboard};
  for (int item = 0; item < 4; ++item) {
    scenes().scene = MainMenu;
    scenes().pauseState = 1;
    scenes().gameFrames = 50;
    titleState().cursor = item;
    press(updateMainMenu, 2, kActionDig);
    EXPECT_EQ(scenes().scene, expected[item]) << item;
    EXPECT_EQ(scenes().pauseState, 0);
    EXPECT_EQ(scenes().gameFrames, 0);
  }
  configScreen().step = 2;
  configScreen().leave = true;
  scenes().scene = MainMenu;
  titleState().cursor = 2;
  press(updateMainMenu, 2, kActionDig);
  EXPECT_EQ(configScreen().step, 0) << "the configuration screen opens afresh";
  EXPECT_FALSE(configScreen().leave);

  scenes().scene = MainMenu;
  titleState().cursor = 4;
  press(updateMainMenu, 2, kActionDig);
  EXPECT_TRUE(clientApp().app().quitRequested);
}

TEST_F(TitleSceneTest, LobbyDifficultyStopsAtTheEndsWithoutSound) {
  scenes().scene = Lobby;
  press(updateLobby, 1, kActionLeft);
  EXPECT_EQ(worldMap().difficulty, 0);
  ASSERT_EQ(currentPresentation().effectInstances().size(), 1u);
  EXPECT_DOUBLE_EQ(currentPresentation().effectInstances()[0].volume, 0.5);
  press(updateLobby, 1, kActionLeft);
  EXPECT_EQ(worldMap().difficulty, 0) << "Easy is the lowest";
  EXPECT_EQ(currentPresentation().effectInstances().size(), 1u) << "no sound at the bound";

  for (int i = 0; i < 5; ++i) press(updateLobby, 2, kActionRight);
  EXPECT_EQ(worldMap().difficulty, 3);
  EXPECT_EQ(currentPresentation().effectInstances().size(), 4u) << "three steps up, silence at Expert";
  EXPECT_EQ(scenes().scene, Lobby);
}

TEST_F(TitleSceneTest, LobbyLeavesByPauseOrCancelExceptInExhibition) {
  for (int action : {kActionPause, kActionJump, kActionBomb}) {
    scenes().scene = Lobby;
    press(updateLobby, 1, action);
    EXPECT_EQ(scenes().scene, MainMenu) << action;
  }

  clientApp().app().exhibitionMode = true;
  scenes().scene = Lobby;
  press(updateLobby, 1, kActionJump);
  EXPECT_EQ(scenes().scene, Lobby) << "no way back to the menu in exhibition mode";
  press(updateLobby, 1, kActionPause);
  EXPECT_EQ(scenes().scene, Leaderboard);
}

// Enter and Space confirm and Escape goes back besides the bound keys, unless a layout binds the
// key: then it keeps the layout's meaning. A text box with the keyboard takes them all.
TEST_F(TitleSceneTest, EnterSpaceAndEscapeWorkInTheMenusBesidesTheBoundKeys) {
  struct Case {
    const char* what;
    Scene from;
    int key;
    int bindJumpTo;  // a key the second layout binds to Jump, or 0
    bool typing;
    Scene to;
  } cases[] = {
      {"Enter starts", MainMenu, kKeyEnter, 0, false, Lobby},
      {"Space starts", MainMenu, kKeySpace, 0, false, Lobby},
      {"Escape on the title stays", MainMenu, kKeyEscape, 0, false, MainMenu},
      {"Escape leaves the lobby", Lobby, kKeyEscape, 0, false, MainMenu},
      {"Enter bound to Jump does not confirm", MainMenu, kKeyEnter, kKeyEnter, false, MainMenu},
      {"Enter bound to Jump goes back as Jump", Lobby, kKeyEnter, kKeyEnter, false, MainMenu},
      {"Space bound elsewhere still lets Enter confirm", MainMenu, kKeyEnter, kKeySpace, false, Lobby},
      {"a text box takes Enter", MainMenu, kKeyEnter, 0, true, MainMenu},
      {"a text box takes Escape", Lobby, kKeyEscape, 0, true, Lobby},
  };
  for (const Case& c : cases) {
    clientApp().input() = defaultInputState();
    clientApp().menuMouse() = MenuMouseState{};
    clientApp().input().assignDevices(1, false);
    if (c.bindJumpTo) {
      clientApp().input().layouts[1][kActionJump] = c.bindJumpTo;
      clientApp().input().applyKeyboardLayouts();
    }
    clientApp().app().textInputActive = c.typing;
    titleState().cursor = 0;
    scenes().scene = c.from;
    pressKey(c.from == Lobby ? updateLobby : updateMainMenu, c.key);
    EXPECT_EQ(scenes().scene, c.to) << c.what;
  }
  clientApp().app().textInputActive = false;
}

TEST_F(TitleSceneTest, LOnTheTitleSwitchesTheLanguage) {
  const Language before = currentLanguage();
  scenes().scene = MainMenu;
  setLanguage(Language::Japanese);
  pressKey(updateMainMenu, kLanguageSwitchKey);
  EXPECT_EQ(currentLanguage(), Language::English);
  pressKey(updateMainMenu, kLanguageSwitchKey);
  EXPECT_EQ(currentLanguage(), Language::Japanese);
  EXPECT_EQ(languageSwitchHint(), "L : English") << "named on the title, in the language it leads to";
  setLanguage(before);
}

// The lobby names the keys that start; the Japanese line says "press the dig button" as before.
TEST_F(TitleSceneTest, TheLobbySaysWhatStartsTheGame) {
  const Language before = currentLanguage();
  setLanguage(Language::English);
  EXPECT_EQ(lobbyStartText(), "Press Z / Enter to start");
  clientApp().input().layouts[0][kActionDig] = kKeyEnter;
  EXPECT_EQ(lobbyStartText(), "Press Enter to start") << "Enter is named once when it is the dig key";
  setLanguage(Language::Japanese);
  EXPECT_EQ(lobbyStartText(), "掘りボタンを押してスタート");
  setLanguage(before);
}

// The pointer lights up the item it moves onto, a click chooses the item under it, a held
// button clicks once, and a pointer lying still never pulls back a cursor moved by the keys.
TEST_F(TitleSceneTest, ThePointerHighlightsAndAClickChooses) {
  scenes().scene = MainMenu;
  plat::MouseState pointer;
  auto frame = [&](int x, int y, bool left) {
    pointer.x = x;
    pointer.y = y;
    pointer.left = left;
    clientApp().menuMouse().count(pointer, clientApp().app().textInputActive);
    updateMainMenu();
  };
  frame(400, 420, false);
  EXPECT_EQ(titleState().cursor, 2) << "over the third item";
  frame(400, 60, false);
  EXPECT_EQ(titleState().cursor, 2) << "off the items nothing changes";
  frame(700, 480, true);
  EXPECT_EQ(scenes().scene, MainMenu) << "a click beside the items chooses nothing";
  frame(700, 480, false);
  press(updateMainMenu, 1, kActionDown);
  EXPECT_EQ(titleState().cursor, 3);
  frame(700, 480, false);
  EXPECT_EQ(titleState().cursor, 3) << "a still pointer leaves the keys' cursor alone";

  frame(420, 480, true);
  EXPECT_EQ(scenes().scene, Leaderboard);
  EXPECT_EQ(titleState().cursor, 3);
  scenes().scene = MainMenu;
  frame(420, 300, true);
  EXPECT_EQ(scenes().scene, MainMenu) << "a held button does not click again";
  EXPECT_EQ(titleState().cursor, 0) << "but the pointer still lights the item it moves onto";
  clientApp().menuMouse() = MenuMouseState{};
}

// Where only joypads play, the lobby names no keyboard key.
TEST_F(TitleSceneTest, TheLobbyNamesTheDigKeyOnlyWhereKeyboardsPlay) {
  const Language saved = currentLanguage();
  setLanguage(Language::English);
  const std::string key = clientApp().input().layoutKeyName(0, kActionDig);
  EXPECT_EQ(pressDigToStartText(), "Press " + key + " to join");
  clientApp().app().exhibitionMode = true;
  EXPECT_EQ(pressDigToStartText().find(key), std::string::npos) << pressDigToStartText();
  EXPECT_EQ(pressDigToStartText(), "Press the dig button to join");
  setLanguage(saved);
}

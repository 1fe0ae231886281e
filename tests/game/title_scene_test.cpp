// The main menu cursor and its press rule over several input sources, and the lobby's choices.
#include "client/screens/title_scene.hpp"

#include <gtest/gtest.h>

#include "client/app/client_app.hpp"
#include "client/base/app.hpp"
#include "client/base/assets/presentation.hpp"
#include "client/base/assets/sound.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/menu_mouse.hpp"
#include "client/base/lang/language.hpp"
#include "client/game/game.hpp"
#include "client/game/world/map_draw.hpp"
#include "client/screens/config_screen.hpp"
#include "client/screens/scene.hpp"
#include "platform/mouse.hpp"

namespace {

// Fixture for the title and lobby tests, with a fresh client app per test. SetUp gives menu_change
// a registry entry so lobby steps have an effect to count, and starts difficulty at 1. The helpers
// press an action on a source or a raw key for exactly one update, then release it.
class TitleSceneTest : public testing::Test {
 protected:
  // Declared before client so that the reference below binds to an app already constructed, since
  // members initialise in declaration order.
  FreshClientApp fresh_;
  ClientApp& client = *fresh_;

  void SetUp() override {
    client.presentation().resetSounds();
    client.input().assignDevices(1, false);  // source 0 the first pad, sources 1 and 2 the two keyboard layouts
    client.presentation().soundRegistry().effects["menu_change"] = 1;
    // Starting at 1 lets the lobby test reach the lower bound with one Left, then climb 0 to 3
    // with five Rights.
    client.game().map.difficulty = 1;
  }
  void TearDown() override {
    client.presentation().resetSounds();
    client.game().map.difficulty = 1;
  }

  // Sets the hold count of an action on one source (0 pad, 1 and 2 keyboards).
  void setHeld(int source, int action, int count) {
    // The same action id reaches the input through whichever device the source has: pads write
    // padCounts at the source's pad index and button, keyboards write keyCounts at the layout's
    // key.
    const InputSource& s = client.input().sources[source];
    if (s.deviceType == kDevicePad)
      client.input().padCounts[s.padIndex][s.buttons[action]] = count;
    else
      client.input().keyCounts[s.keys[action]] = count;
  }
  // One frame of an update with a key pressed, released afterwards.
  void pressKey(void (*update)(ClientParts&), int code) {
    // A raw key code written straight into keyCounts, bypassing the layouts; used for Enter,
    // Space, Escape and the language key.
    client.input().keyCounts[static_cast<size_t>(code)] = 1;
    update(client);
    client.input().keyCounts[static_cast<size_t>(code)] = 0;
  }
  // One frame of an update with the action pressed on a source, released afterwards.
  void press(void (*update)(ClientParts&), int source, int action) {
    // A count of 1 is a fresh press; clearing it after the update makes the next press fresh again
    // rather than a hold.
    setHeld(source, action, 1);
    update(client);
    setHeld(source, action, 0);
  }
};

}  // namespace

// Five items, 0 to 4. Sources 1, 0 and 2 all move one shared cursor: up from 0 gives 4, down gives
// 0, then three downs give 3.
TEST_F(TitleSceneTest, CursorWrapsBothWaysAndKeepsItsPlace) {
  client.scenes().scene = MainMenu;
  press(updateMainMenu, 1, kActionUp);
  EXPECT_EQ(client.title().cursor, 4) << "up from the first item goes to the last";
  press(updateMainMenu, 0, kActionDown);
  EXPECT_EQ(client.title().cursor, 0) << "down from the last item goes to the first";
  press(updateMainMenu, 2, kActionDown);
  press(updateMainMenu, 2, kActionDown);
  press(updateMainMenu, 1, kActionDown);
  EXPECT_EQ(client.title().cursor, 3);

  // Dig on item 3 opens the Leaderboard; one idle update after coming back leaves the cursor at 3.
  press(updateMainMenu, 1, kActionDig);
  EXPECT_EQ(client.scenes().scene, Leaderboard);
  client.scenes().scene = MainMenu;
  updateMainMenu(client);
  EXPECT_EQ(client.title().cursor, 3) << "coming back shows the cursor where it was";
}

// Counts 2 to 20 are holds, so only the first frame moves the cursor, from 0 to 1.
TEST_F(TitleSceneTest, OnlyTheHighestHoldCountOfAllSourcesCounts) {
  client.scenes().scene = MainMenu;
  for (int held = 1; held <= 20; ++held) {
    setHeld(1, kActionDown, held);
    updateMainMenu(client);
  }
  EXPECT_EQ(client.title().cursor, 1) << "holding moves once";

  // The highest count over all sources is 40, so the pad's count of 1 reads as a hold and no new
  // press is seen.
  setHeld(1, kActionDown, 40);  // one keyboard holds Down while the pad presses it
  setHeld(0, kActionDown, 1);
  updateMainMenu(client);
  EXPECT_EQ(client.title().cursor, 1);
  setHeld(1, kActionDown, 0);
  setHeld(0, kActionDown, 0);

  // Up and Down together both apply; the cursor stays.
  setHeld(1, kActionUp, 1);
  // Up from source 1 and Down from source 2 in the same frame give +1 and −1, leaving the cursor
  // at 1.
  setHeld(2, kActionDown, 1);
  updateMainMenu(client);
  EXPECT_EQ(client.title().cursor, 1);
}

// Items 0 to 3 lead to Lobby, OnlineMenu, Config and Leaderboard. pauseState and gameFrames are
// set to 1 and 50 beforehand so the test can see each choice clear them.
TEST_F(TitleSceneTest, MenuItemsLeadToTheirScenesAndClearTheGameCounters) {
  const Scene expected[] = {Lobby, OnlineMenu, Config, Leaderboard};
  for (int item = 0; item < 4; ++item) {
    client.scenes().scene = MainMenu;
    client.scenes().pauseState = 1;
    client.scenes().gameFrames = 50;
    client.title().cursor = item;
    press(updateMainMenu, 2, kActionDig);
    EXPECT_EQ(client.scenes().scene, expected[item]) << item;
    EXPECT_EQ(client.scenes().pauseState, 0);
    EXPECT_EQ(client.scenes().gameFrames, 0);
  }
  // Stale values, so the test can show that choosing Config resets the screen's step and leave
  // flag.
  client.configScreen().step = 2;
  client.configScreen().leave = true;
  client.scenes().scene = MainMenu;
  client.title().cursor = 2;
  press(updateMainMenu, 2, kActionDig);
  EXPECT_EQ(client.configScreen().step, 0) << "the configuration screen opens afresh";
  EXPECT_FALSE(client.configScreen().leave);

  // Item 4 does not change the scene; it sets quitRequested on the app.
  client.scenes().scene = MainMenu;
  client.title().cursor = 4;
  press(updateMainMenu, 2, kActionDig);
  EXPECT_TRUE(client.app().quitRequested);
}

// Difficulty runs from 0 to 3, and each real step plays menu_change at volume 0.5. Trace: 1 to 0
// makes one sound, the blocked Left none; five Rights go 0, 1, 2, 3 with three sounds and two
// silent presses, four in all.
TEST_F(TitleSceneTest, LobbyDifficultyStopsAtTheEndsWithoutSound) {
  client.scenes().scene = Lobby;
  press(updateLobby, 1, kActionLeft);
  EXPECT_EQ(client.game().map.difficulty, 0);
  ASSERT_EQ(client.presentation().effectInstances().size(), 1u);
  EXPECT_DOUBLE_EQ(client.presentation().effectInstances()[0].volume, 0.5);
  press(updateLobby, 1, kActionLeft);
  EXPECT_EQ(client.game().map.difficulty, 0) << "Easy is the lowest";
  EXPECT_EQ(client.presentation().effectInstances().size(), 1u) << "no sound at the bound";

  for (int i = 0; i < 5; ++i) press(updateLobby, 2, kActionRight);
  EXPECT_EQ(client.game().map.difficulty, 3);
  EXPECT_EQ(client.presentation().effectInstances().size(), 4u) << "three steps up, silence at Expert";
  EXPECT_EQ(client.scenes().scene, Lobby);
}

// Pause, Jump and Bomb each return to MainMenu. In exhibition mode Jump does nothing and Pause
// opens the Leaderboard instead.
TEST_F(TitleSceneTest, LobbyLeavesByPauseOrCancelExceptInExhibition) {
  for (int action : {kActionPause, kActionJump, kActionBomb}) {
    client.scenes().scene = Lobby;
    press(updateLobby, 1, action);
    EXPECT_EQ(client.scenes().scene, MainMenu) << action;
  }

  client.app().exhibitionMode = true;
  client.scenes().scene = Lobby;
  press(updateLobby, 1, kActionJump);
  EXPECT_EQ(client.scenes().scene, Lobby) << "no way back to the menu in exhibition mode";
  press(updateLobby, 1, kActionPause);
  EXPECT_EQ(client.scenes().scene, Leaderboard);
}

// Enter and Space confirm and Escape goes back besides the bound keys, unless a layout binds the
// key: then it keeps the layout's meaning. A text box with the keyboard takes them all.
TEST_F(TitleSceneTest, EnterSpaceAndEscapeWorkInTheMenusBesidesTheBoundKeys) {
  // bindJumpTo rebinds Jump in the second keyboard layout (layouts[1]); typing sets
  // textInputActive as an open text box would.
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
  // Each case rebuilds the default input, an empty mouse state and the devices, so no case's
  // binding or held key carries into the next.
  for (const Case& c : cases) {
    client.input() = defaultInputState();
    client.menuMouse() = MenuMouseState{};
    client.input().assignDevices(1, false);
    if (c.bindJumpTo) {
      client.input().layouts[1][kActionJump] = c.bindJumpTo;
      client.input().applyKeyboardLayouts();
    }
    client.app().textInputActive = c.typing;
    client.title().cursor = 0;
    client.scenes().scene = c.from;
    // Lobby cases run updateLobby and the rest updateMainMenu; with the cursor at 0, a confirm on
    // MainMenu leads to Lobby.
    pressKey(c.from == Lobby ? updateLobby : updateMainMenu, c.key);
    EXPECT_EQ(client.scenes().scene, c.to) << c.what;
  }
  client.app().textInputActive = false;
}

// The switch key toggles between Japanese and English, and the language in use before the test is
// put back at the end.
TEST_F(TitleSceneTest, LOnTheTitleSwitchesTheLanguage) {
  const Language before = currentLanguage();
  client.scenes().scene = MainMenu;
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
  EXPECT_EQ(lobbyStartText(client.input()), "Press Z / Enter to start");
  client.input().layouts[0][kActionDig] = kKeyEnter;
  EXPECT_EQ(lobbyStartText(client.input()), "Press Enter to start") << "Enter is named once when it is the dig key";
  setLanguage(Language::Japanese);
  EXPECT_EQ(lobbyStartText(client.input()), "掘りボタンを押してスタート");
  setLanguage(before);
}

// The pointer lights up the item it moves onto, a click chooses the item under it, a held
// button clicks once, and a pointer lying still never pulls back a cursor moved by the keys.
TEST_F(TitleSceneTest, ThePointerHighlightsAndAClickChooses) {
  // Each frame counts the pointer into the menu mouse state, then runs one menu update. In this
  // layout (400,420) lies over item 2, (420,480) over item 3, (420,300) over item 0, and (400,60)
  // and (700,480) over no item.
  client.scenes().scene = MainMenu;
  plat::MouseState pointer;
  auto frame = [&](int x, int y, bool left) {
    pointer.x = x;
    pointer.y = y;
    pointer.left = left;
    client.menuMouse().count(pointer, client.app().textInputActive);
    updateMainMenu(client);
  };
  frame(400, 420, false);
  EXPECT_EQ(client.title().cursor, 2) << "over the third item";
  frame(400, 60, false);
  EXPECT_EQ(client.title().cursor, 2) << "off the items nothing changes";
  frame(700, 480, true);
  EXPECT_EQ(client.scenes().scene, MainMenu) << "a click beside the items chooses nothing";
  // Releasing at the same spot, then moving by key to 3: the pointer has not moved, so it does not
  // pull the cursor back.
  frame(700, 480, false);
  press(updateMainMenu, 1, kActionDown);
  EXPECT_EQ(client.title().cursor, 3);
  frame(700, 480, false);
  EXPECT_EQ(client.title().cursor, 3) << "a still pointer leaves the keys' cursor alone";

  // A press over item 3 chooses it. In the next frame the button is still down, so moving to item
  // 0 only highlights it.
  frame(420, 480, true);
  EXPECT_EQ(client.scenes().scene, Leaderboard);
  EXPECT_EQ(client.title().cursor, 3);
  client.scenes().scene = MainMenu;
  frame(420, 300, true);
  EXPECT_EQ(client.scenes().scene, MainMenu) << "a held button does not click again";
  EXPECT_EQ(client.title().cursor, 0) << "but the pointer still lights the item it moves onto";
  // Cleared so that the held button does not carry over.
  client.menuMouse() = MenuMouseState{};
}

// Where only joypads play, the lobby names no keyboard key.
TEST_F(TitleSceneTest, TheLobbyNamesTheDigKeyOnlyWhereKeyboardsPlay) {
  const Language saved = currentLanguage();
  setLanguage(Language::English);
  const std::string key = client.input().layoutKeyName(0, kActionDig);
  EXPECT_EQ(pressDigToStartText(client.app(), client.input()), "Press " + key + " to join");
  // In exhibition mode the text names no keyboard key and falls back to the generic dig-button
  // line.
  client.app().exhibitionMode = true;
  EXPECT_EQ(pressDigToStartText(client.app(), client.input()).find(key), std::string::npos)
      << pressDigToStartText(client.app(), client.input());
  EXPECT_EQ(pressDigToStartText(client.app(), client.input()), "Press the dig button to join");
  setLanguage(saved);
}

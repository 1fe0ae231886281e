// A client owns its shell: a fresh one starts from a fresh run's state and leaves the one before
// it as it was; two clients at once each keep their own.
#include "client/app/client_app.hpp"

#include <gtest/gtest.h>

#include "client/base/app.hpp"
#include "client/game/game.hpp"
#include "client/app/presence.hpp"
#include "client/screens/scene.hpp"
#include "client/screens/scene_machine.hpp"
#include "client/screens/title_scene.hpp"
#include "client/screens/config_screen.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/menu_mouse.hpp"
#include "client/base/options/options_file.hpp"
#include "client/screens/options_screen.hpp"
#include "client/base/options/preferences.hpp"
#include "client/base/records/rankings.hpp"
#include "platform/mouse.hpp"

namespace {

// Marks every part of the current client's shell with `mark`, so another client's can be told apart.
void markShell(int mark) {
  clientApp().app().screenWidth = mark;
  clientApp().scenes().sceneFrame = mark;
  clientApp().title().cursor = mark;
  clientApp().input().hotKeys.info = mark;
  clientApp().configScreen().target = mark;
  clientApp().options().parse("mark=" + std::to_string(mark));
  clientApp().optionsScreen() = OptionsScreenState{true, 0};
  clientApp().rankings().shownDifficulty = mark;
  clientApp().presence().record.updates = mark;
  plat::MouseState pointer;
  pointer.x = mark;
  clientApp().menuMouse().count(pointer, clientApp().app().textInputActive);
}

void expectShell(int mark) {
  EXPECT_EQ(clientApp().app().screenWidth, mark);
  EXPECT_EQ(clientApp().scenes().sceneFrame, mark);
  EXPECT_EQ(clientApp().title().cursor, mark);
  EXPECT_EQ(clientApp().input().hotKeys.info, mark);
  EXPECT_EQ(clientApp().configScreen().target, mark);
  EXPECT_EQ(clientApp().options().get("mark"), std::to_string(mark));
  EXPECT_TRUE(clientApp().optionsScreen().open);
  EXPECT_EQ(clientApp().rankings().shownDifficulty, mark);
  EXPECT_EQ(clientApp().presence().record.updates, mark);
  EXPECT_EQ(clientApp().menuMouse().mouse.x, mark);
}

}  // namespace

TEST(ClientApp, AFreshClientHasItsOwnShell) {
  FreshClientApp first;
  markShell(3);
  {
    FreshClientApp second;
    EXPECT_EQ(clientApp().app().screenWidth, 800);
    EXPECT_EQ(clientApp().scenes().scene, MainMenu);
    EXPECT_EQ(clientApp().scenes().sceneFrame, 0);
    EXPECT_EQ(clientApp().title().cursor, 0);
    EXPECT_EQ(clientApp().input().layouts[0], kDefaultLayout0) << "the layouts exist before the file is read";
    EXPECT_EQ(clientApp().input().hotKeys.info, HotKeys{}.info);
    EXPECT_EQ(clientApp().configScreen().target, 0);
    EXPECT_FALSE(clientApp().options().get("mark"));
    EXPECT_FALSE(clientApp().optionsScreen().open);
    EXPECT_EQ(clientApp().preferences().musicVolume, kVolumeMax);
    EXPECT_EQ(clientApp().rankings().shownDifficulty, 1);
    EXPECT_EQ(clientApp().presence().record.updates, 0);
    EXPECT_EQ(clientApp().menuMouse().mouse.x, -1);
    markShell(5);
    expectShell(5);
  }
  expectShell(3);
}

// Two clients live side by side: the screens and the game's host work on the client they were
// built with, so one plays a game to its end while the other stays at its title.
TEST(ClientApp, TwoClientsKeepTheirOwnScenesAndGames) {
  FreshClientApp current;
  ClientApp& atTitle = *current;
  ClientApp playing;  // never current: everything below reaches it through its own parts
  for (ClientApp* c : {&atTitle, &playing}) {
    c->scenes().gameFrames = 50;
    c->rankings().lastRecordedDifficulty = 2;
  }

  playing.sceneMachine().change(Lobby);
  playing.game().host().joined();
  EXPECT_EQ(playing.scenes().scene, Playing);
  EXPECT_EQ(playing.game().host().stage(), GameStage::Playing);
  EXPECT_EQ(playing.rankings().lastRecordedDifficulty, -1) << "a game started from the lobby is recorded afresh";
  EXPECT_NE(playing.scenes().presenceStart, 0);
  playing.game().host().ended(2);
  EXPECT_EQ(playing.scenes().scene, WorldEnd);

  EXPECT_EQ(atTitle.scenes().scene, MainMenu);
  EXPECT_EQ(atTitle.game().host().stage(), GameStage::Menu);
  EXPECT_EQ(atTitle.scenes().presenceStart, 0);
  EXPECT_EQ(atTitle.rankings().lastRecordedDifficulty, 2);

  EXPECT_EQ(stepMainMenu(atTitle).kind, Transition::Kind::Stay);
  EXPECT_EQ(atTitle.scenes().gameFrames, 0) << "the title clears its own client's game counters";
  EXPECT_EQ(playing.scenes().gameFrames, 50);
  atTitle.title().cursor = 3;
  EXPECT_EQ(playing.title().cursor, 0);
}

// A client owns its shell: a fresh one starts from a fresh run's state and leaves the one before
// it as it was; two clients at once each keep their own.
#include "client/app/client_app.hpp"

#include <gtest/gtest.h>

#include "client/app/presence.hpp"
#include "client/base/app.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/menu_mouse.hpp"
#include "client/base/options/options_file.hpp"
#include "client/base/options/preferences.hpp"
#include "client/base/records/rankings.hpp"
#include "client/game/game.hpp"
#include "client/screens/config_screen.hpp"
#include "client/screens/options_screen.hpp"
#include "client/screens/scene.hpp"
#include "client/screens/scene_machine.hpp"
#include "client/screens/title_scene.hpp"
#include "platform/mouse.hpp"

namespace {

// Marks every part of a client's shell with `mark`, so another client's can be told apart.
void markShell(ClientApp& client, int mark) {
  client.app().screenWidth = mark;
  client.scenes().sceneFrame = mark;
  client.title().cursor = mark;
  client.input().hotKeys.info = mark;
  client.configScreen().target = mark;
  client.options().parse("mark=" + std::to_string(mark));
  client.optionsScreen() = OptionsScreenState{true, 0};
  client.rankings().shownDifficulty = mark;
  client.presence().record.updates = mark;
  plat::MouseState pointer;
  pointer.x = mark;
  client.menuMouse().count(pointer, client.app().textInputActive);
}

void expectShell(ClientApp& client, int mark) {
  EXPECT_EQ(client.app().screenWidth, mark);
  EXPECT_EQ(client.scenes().sceneFrame, mark);
  EXPECT_EQ(client.title().cursor, mark);
  EXPECT_EQ(client.input().hotKeys.info, mark);
  EXPECT_EQ(client.configScreen().target, mark);
  EXPECT_EQ(client.options().get("mark"), std::to_string(mark));
  EXPECT_TRUE(client.optionsScreen().open);
  EXPECT_EQ(client.rankings().shownDifficulty, mark);
  EXPECT_EQ(client.presence().record.updates, mark);
  EXPECT_EQ(client.menuMouse().mouse.x, mark);
}

}  // namespace

TEST(ClientApp, AFreshClientHasItsOwnShell) {
  FreshClientApp first;
  markShell(*first, 3);
  {
    FreshClientApp fresh;
    ClientApp& client = *fresh;
    EXPECT_EQ(client.app().screenWidth, 800);
    EXPECT_EQ(client.scenes().scene, MainMenu);
    EXPECT_EQ(client.scenes().sceneFrame, 0);
    EXPECT_EQ(client.title().cursor, 0);
    EXPECT_EQ(client.input().layouts[0], kDefaultLayout0) << "the layouts exist before the file is read";
    EXPECT_EQ(client.input().hotKeys.info, HotKeys{}.info);
    EXPECT_EQ(client.configScreen().target, 0);
    EXPECT_FALSE(client.options().get("mark"));
    EXPECT_FALSE(client.optionsScreen().open);
    EXPECT_EQ(client.preferences().musicVolume, kVolumeMax);
    EXPECT_EQ(client.rankings().shownDifficulty, 1);
    EXPECT_EQ(client.presence().record.updates, 0);
    EXPECT_EQ(client.menuMouse().mouse.x, -1);
    markShell(client, 5);
    expectShell(client, 5);
  }
  expectShell(*first, 3);
}

// Two clients live side by side: the screens and the game's host work on the client they were
// built with, so one plays a game to its end while the other stays at its title.
TEST(ClientApp, TwoClientsKeepTheirOwnScenesAndGames) {
  FreshClientApp first;
  ClientApp& atTitle = *first;
  ClientApp playing;  // a plain one beside it: everything below reaches it through its own parts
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

// A client owns its shell: a fresh one starts from a fresh run's state and leaves the one before
// it as it was.
#include "client/core/client_app.hpp"

#include <gtest/gtest.h>

#include "client/core/app.hpp"
#include "client/core/presence.hpp"
#include "client/core/scene.hpp"
#include "client/core/title_scene.hpp"
#include "client/input/config_screen.hpp"
#include "client/input/input.hpp"
#include "client/input/menu_mouse.hpp"
#include "client/options/options_file.hpp"
#include "client/options/options_screen.hpp"
#include "client/options/preferences.hpp"
#include "client/records/rankings.hpp"
#include "platform/mouse.hpp"

namespace {

// Marks every part of the current client's shell with `mark`, so another client's can be told apart.
void markShell(int mark) {
  clientApp().app().screenWidth = mark;
  scenes().sceneFrame = mark;
  titleState().cursor = mark;
  clientApp().input().hotKeys.info = mark;
  configScreen().target = mark;
  clientApp().options().parse("mark=" + std::to_string(mark));
  openOptionsScreen();
  clientApp().rankings().shownDifficulty = mark;
  presence().updates = mark;
  plat::MouseState pointer;
  pointer.x = mark;
  clientApp().menuMouse().count(pointer, clientApp().app().textInputActive);
}

void expectShell(int mark) {
  EXPECT_EQ(clientApp().app().screenWidth, mark);
  EXPECT_EQ(scenes().sceneFrame, mark);
  EXPECT_EQ(titleState().cursor, mark);
  EXPECT_EQ(clientApp().input().hotKeys.info, mark);
  EXPECT_EQ(configScreen().target, mark);
  EXPECT_EQ(clientApp().options().get("mark"), std::to_string(mark));
  EXPECT_TRUE(optionsScreenOpen());
  EXPECT_EQ(clientApp().rankings().shownDifficulty, mark);
  EXPECT_EQ(presence().updates, mark);
  EXPECT_EQ(clientApp().menuMouse().mouse.x, mark);
}

}  // namespace

TEST(ClientApp, AFreshClientHasItsOwnShell) {
  FreshClientApp first;
  markShell(3);
  {
    FreshClientApp second;
    EXPECT_EQ(clientApp().app().screenWidth, 800);
    EXPECT_EQ(scenes().scene, MainMenu);
    EXPECT_EQ(scenes().sceneFrame, 0);
    EXPECT_EQ(titleState().cursor, 0);
    EXPECT_EQ(clientApp().input().layouts[0], kDefaultLayout0) << "the layouts exist before the file is read";
    EXPECT_EQ(clientApp().input().hotKeys.info, HotKeys{}.info);
    EXPECT_EQ(configScreen().target, 0);
    EXPECT_FALSE(clientApp().options().get("mark"));
    EXPECT_FALSE(optionsScreenOpen());
    EXPECT_EQ(clientApp().preferences().musicVolume, kVolumeMax);
    EXPECT_EQ(clientApp().rankings().shownDifficulty, 1);
    EXPECT_EQ(presence().updates, 0);
    EXPECT_EQ(clientApp().menuMouse().mouse.x, -1);
    markShell(5);
    expectShell(5);
  }
  expectShell(3);
}

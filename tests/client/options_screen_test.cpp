// The options screen: opened from the configuration menu by its key, rows moved and changed
// with the menu actions, closed by NG; the configuration menu's own texts stay as they were.
#include "client/screens/options_screen.hpp"

#include <gtest/gtest.h>

#include "client/app/client_app.hpp"
#include "client/base/app.hpp"
#include "client/base/assets/presentation.hpp"
#include "client/base/assets/sound.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/menu_mouse.hpp"
#include "client/base/lang/language.hpp"
#include "client/base/options/options_file.hpp"
#include "client/base/options/preferences.hpp"
#include "client/screens/config_screen.hpp"
#include "client/screens/first_game_tips.hpp"
#include "client/screens/scene.hpp"
#include "client/screens/scene_machine.hpp"
#include "platform/mouse.hpp"

namespace {

constexpr int kUp = 200, kDown = 208, kLeft = 203, kRight = 205, kOk = 44, kNg = 45, kTab = 15;

class OptionsScreenTest : public testing::Test {
 protected:
  FreshClientApp fresh_;
  ClientApp& client = *fresh_;

  void SetUp() override {
    client.input().assignDevices(0, false);
    client.scenes().scene = Config;
    client.presentation().resetSounds();
    client.options().parse("");
  }
  void TearDown() override {
    client.preferences() = Preferences{};
    client.preferences().applySoundLevels();
    client.presentation().resetSounds();
  }
  bool frame(std::initializer_list<int> keys) {
    uint8_t down[kKeyCodes] = {};
    for (int k : keys) down[k] = 1;
    client.input().countKeys(down, true);
    // The options page runs over the configuration as the scene machine stacks it.
    client.sceneMachine().update();
    return client.configScreen().leave;
  }
  void tap(int key) {
    frame({key});
    frame({});
  }
};

TEST_F(OptionsScreenTest, OpenedByItsKeyFromTheTopMenuOnly) {
  client.configScreen().menuIndex = 1;
  tap(kTab);
  ASSERT_TRUE(client.optionsScreen().open);
  EXPECT_EQ(client.sceneMachine().topPage(), Page::Options);
  EXPECT_EQ(client.configScreen().menuIndex, 1);  // the menu is where the player left it
  EXPECT_EQ(optionsScreenLabels(client).front().text, "オプション");
  tap(kNg);
  EXPECT_FALSE(client.optionsScreen().open);
  EXPECT_FALSE(client.sceneMachine().topPage());
  EXPECT_FALSE(client.configScreen().leave);  // NG closes the options, not the configuration
  EXPECT_EQ(client.scenes().scene, Config);

  // While a key is being chosen, Tab is a key like any other.
  client.configScreen().menuIndex = 0;
  tap(kOk);
  tap(kOk);
  ASSERT_EQ(client.configScreen().step, 2);
  tap(kTab);
  EXPECT_FALSE(client.optionsScreen().open);
  EXPECT_EQ(client.input().layouts[0][0], kTab);
}

TEST_F(OptionsScreenTest, VolumesMoveInStepsOfFiveAndTheEffectIsHeardAtOnce) {
  client.presentation().soundRegistry().effects["menu_change"] = -1;  // a known name: an instance is made, silently
  tap(kTab);
  tap(kLeft);
  EXPECT_EQ(client.preferences().musicVolume, 95);
  EXPECT_TRUE(client.presentation().effectInstances().empty());
  tap(kDown);
  ASSERT_EQ(client.optionsScreen().row, 1);
  tap(kLeft);
  tap(kLeft);
  EXPECT_EQ(client.preferences().effectVolume, 90);
  EXPECT_EQ(client.presentation().effectInstances().size(), 2u);
  tap(kRight);
  tap(kRight);
  tap(kRight);  // already at the top: no change, no sound
  EXPECT_EQ(client.preferences().effectVolume, 100);
  EXPECT_EQ(client.presentation().effectInstances().size(), 4u);
  EXPECT_EQ(client.options().get("music_volume"), "95");
  EXPECT_EQ(client.options().get("effect_volume"), "100");

  // Held, the value steps on frames 1, 9, 17 … like the other menus.
  tap(kUp);
  for (int i = 0; i < 17; ++i) frame({kLeft});
  EXPECT_EQ(client.preferences().musicVolume, 80);
}

TEST_F(OptionsScreenTest, BackRowClosesAndTheRowsWrap) {
  tap(kTab);
  tap(kUp);
  EXPECT_EQ(client.optionsScreen().row, 5);
  auto labels = optionsScreenLabels(client);
  EXPECT_EQ(labels.back().y, 540);
  tap(kOk);
  EXPECT_FALSE(client.optionsScreen().open);
  tap(kTab);
  EXPECT_EQ(client.optionsScreen().row, 0);  // opened afresh
  resetConfigScreen(client);
  EXPECT_FALSE(client.optionsScreen().open);  // the main menu's reset closes it too
}

// The page is also an item of the configuration menu, for the cursor and for the mouse.
TEST_F(OptionsScreenTest, TheMenuItemOpensThePageByKeysAndByAClick) {
  tap(kDown);
  tap(kDown);
  EXPECT_EQ(configScreenLabels(client)[3].text, "オプション");
  tap(kOk);
  ASSERT_TRUE(client.optionsScreen().open);
  EXPECT_EQ(client.configScreen().menuIndex, 2);
  tap(kNg);
  ASSERT_FALSE(client.optionsScreen().open);

  client.configScreen().menuIndex = 0;
  plat::MouseState pointer;
  pointer.x = 400;
  pointer.y = 360;  // the third item
  pointer.left = true;
  client.menuMouse().count(pointer, false);
  frame({});
  EXPECT_TRUE(client.optionsScreen().open);
  EXPECT_EQ(client.configScreen().menuIndex, 2);
}

// Tips can be turned off and on again; the choice is kept in the options.
TEST_F(OptionsScreenTest, TheTipsRowSwitchesTheTipsAndIsWrittenDown) {
  client.tips().load(client.options());
  ASSERT_TRUE(client.tips().enabled) << "a fresh start has tips";
  tap(kTab);
  for (int i = 0; i < 4; ++i) tap(kDown);
  EXPECT_EQ(optionsScreenLabels(client)[10].text, "ON");
  tap(kOk);
  EXPECT_FALSE(client.tips().enabled);
  EXPECT_EQ(client.options().get("tips"), "0");
  tap(kRight);
  EXPECT_TRUE(client.tips().enabled);
  EXPECT_EQ(client.options().get("tips"), "1");
}

TEST_F(OptionsScreenTest, TheLanguageRowSwitchesAtOnceAndIsWrittenDown) {
  setLanguage(Language::Japanese);
  tap(kTab);
  for (int i = 0; i < 3; ++i) tap(kDown);
  EXPECT_EQ(optionsScreenLabels(client)[8].text, "日本語");
  tap(kRight);
  EXPECT_EQ(currentLanguage(), Language::English);
  EXPECT_EQ(client.options().get("language"), "en");
  EXPECT_EQ(optionsScreenLabels(client).front().text, "Sound, display and language");
  EXPECT_EQ(optionsScreenLabels(client)[8].text, "English") << "each language is named in its own words";
  tap(kOk);
  EXPECT_EQ(currentLanguage(), Language::Japanese);
  EXPECT_EQ(client.options().get("language"), "ja");
}

}  // namespace

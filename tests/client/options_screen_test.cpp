// The options screen: opened from the configuration menu by its key, rows moved and changed
// with the menu actions, closed by NG; the configuration menu's own texts stay as they were.
#include "client/options/options_screen.hpp"

#include <gtest/gtest.h>

#include "client/assets/presentation.hpp"
#include "client/assets/sound.hpp"
#include "client/core/app.hpp"
#include "client/core/client_app.hpp"
#include "client/input/config_screen.hpp"
#include "client/input/input.hpp"
#include "client/input/menu_mouse.hpp"
#include "client/lang/language.hpp"
#include "client/options/options_file.hpp"
#include "client/options/preferences.hpp"

namespace {

constexpr int kUp = 200, kDown = 208, kLeft = 203, kRight = 205, kOk = 44, kNg = 45, kTab = 15;

class OptionsScreenTest : public testing::Test {
 protected:
  void SetUp() override {
    clientApp().app() = AppState{};
    clientApp().input() = defaultInputState();
    clientApp().menuMouse() = MenuMouseState{};
    clientApp().input().assignDevices(0, false);
    resetConfigScreen();
    clientApp().preferences() = Preferences{};
    currentPresentation().resetSounds();
    clientApp().options().parse("");
  }
  void TearDown() override {
    clientApp().preferences() = Preferences{};
    clientApp().preferences().applySoundLevels();
    currentPresentation().resetSounds();
  }
  bool frame(std::initializer_list<int> keys) {
    uint8_t down[kKeyCodes] = {};
    for (int k : keys) down[k] = 1;
    clientApp().input().countKeys(down, true);
    return updateConfigScreen();
  }
  void tap(int key) {
    frame({key});
    frame({});
  }
};

TEST_F(OptionsScreenTest, OpenedByItsKeyFromTheTopMenuOnly) {
  configScreen().menuIndex = 1;
  tap(kTab);
  ASSERT_TRUE(optionsScreenOpen());
  EXPECT_EQ(configScreen().menuIndex, 1);  // the menu is where the player left it
  EXPECT_EQ(optionsScreenLabels().front().text, "オプション");
  tap(kNg);
  EXPECT_FALSE(optionsScreenOpen());
  EXPECT_FALSE(configScreen().leave);  // NG closes the options, not the configuration

  // While a key is being chosen, Tab is a key like any other.
  configScreen().menuIndex = 0;
  tap(kOk);
  tap(kOk);
  ASSERT_EQ(configScreen().step, 2);
  tap(kTab);
  EXPECT_FALSE(optionsScreenOpen());
  EXPECT_EQ(clientApp().input().layouts[0][0], kTab);
}

TEST_F(OptionsScreenTest, VolumesMoveInStepsOfFiveAndTheEffectIsHeardAtOnce) {
  currentPresentation().soundRegistry().effects["menu_change"] = -1;  // a known name: an instance is made, silently
  tap(kTab);
  tap(kLeft);
  EXPECT_EQ(clientApp().preferences().musicVolume, 95);
  EXPECT_TRUE(currentPresentation().effectInstances().empty());
  tap(kDown);
  ASSERT_EQ(optionsScreenRow(), 1);
  tap(kLeft);
  tap(kLeft);
  EXPECT_EQ(clientApp().preferences().effectVolume, 90);
  EXPECT_EQ(currentPresentation().effectInstances().size(), 2u);
  tap(kRight);
  tap(kRight);
  tap(kRight);  // already at the top: no change, no sound
  EXPECT_EQ(clientApp().preferences().effectVolume, 100);
  EXPECT_EQ(currentPresentation().effectInstances().size(), 4u);
  EXPECT_EQ(clientApp().options().get("music_volume"), "95");
  EXPECT_EQ(clientApp().options().get("effect_volume"), "100");

  // Held, the value steps on frames 1, 9, 17 … like the other menus.
  tap(kUp);
  for (int i = 0; i < 17; ++i) frame({kLeft});
  EXPECT_EQ(clientApp().preferences().musicVolume, 80);
}

TEST_F(OptionsScreenTest, BackRowClosesAndTheRowsWrap) {
  tap(kTab);
  tap(kUp);
  EXPECT_EQ(optionsScreenRow(), 4);
  auto labels = optionsScreenLabels();
  EXPECT_EQ(labels.back().y, 540);
  tap(kOk);
  EXPECT_FALSE(optionsScreenOpen());
  tap(kTab);
  EXPECT_EQ(optionsScreenRow(), 0);  // opened afresh
  resetConfigScreen();
  EXPECT_FALSE(optionsScreenOpen());  // the main menu's reset closes it too
}

TEST_F(OptionsScreenTest, TheLanguageRowSwitchesAtOnceAndIsWrittenDown) {
  setLanguage(Language::Japanese);
  tap(kTab);
  for (int i = 0; i < 3; ++i) tap(kDown);
  EXPECT_EQ(optionsScreenLabels()[8].text, "日本語");
  tap(kRight);
  EXPECT_EQ(currentLanguage(), Language::English);
  EXPECT_EQ(clientApp().options().get("language"), "en");
  EXPECT_EQ(optionsScreenLabels().front().text, "Sound, display and language");
  EXPECT_EQ(optionsScreenLabels()[8].text, "English") << "each language is named in its own words";
  tap(kOk);
  EXPECT_EQ(currentLanguage(), Language::Japanese);
  EXPECT_EQ(clientApp().options().get("language"), "ja");
}

}  // namespace

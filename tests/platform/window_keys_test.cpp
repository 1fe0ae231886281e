// The window's own keys: F11 and Alt+Enter ask for full screen whatever has the keyboard, a
// text box never takes Alt+Enter as "confirm", and the game never sees that Enter.
#include <gtest/gtest.h>

#include "platform/input.hpp"
#include "platform/system.hpp"
#include "platform/textbox.hpp"
#include "platform/window.hpp"

namespace {

constexpr int kEnter = 28, kPadEnter = 156, kLeftAlt = 56, kRightAlt = 184, kF11 = 87, kA = 30;

class WindowKeysTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    plat::RunOptions o;
    o.headless = true;
    o.scripted = true;
    ASSERT_EQ(plat::init(o), 0);
    plat::WindowConfig wc;
    wc.title = "window keys test";
    ASSERT_EQ(plat::openWindow(wc), 0);
  }
  static void TearDownTestSuite() {
    plat::closeWindow();
    plat::shutdown();
  }
  void SetUp() override {
    box = plat::makeTextBox(64, true, false, false);
    plat::setActiveTextBox(box);
    plat::takeFullScreenRequest();
  }
  void TearDown() override {
    for (int k = 0; k < plat::kKeyCount; ++k) plat::scriptKey(k, false);
    plat::deleteTextBox(box);
  }
  static bool held(int code) {
    uint8_t down[plat::kKeyCount] = {};
    plat::readKeyboard(down);
    return down[code] != 0;
  }
  int box = 0;
};

TEST_F(WindowKeysTest, AltEnterTogglesInsteadOfConfirmingTheTextBox) {
  struct Case {
    int alt, enter;
  } cases[] = {{kLeftAlt, kEnter}, {kRightAlt, kEnter}, {kLeftAlt, kPadEnter}};
  for (const Case& c : cases) {
    plat::scriptKey(c.alt, true);
    plat::scriptKey(c.enter, true);
    EXPECT_EQ(plat::textBoxState(box), 0) << c.alt << "+" << c.enter;
    EXPECT_TRUE(plat::takeFullScreenRequest());
    EXPECT_FALSE(plat::takeFullScreenRequest()) << "one press, one request";
    EXPECT_FALSE(held(c.enter)) << "the game does not see Enter with Alt";
    EXPECT_TRUE(held(c.alt));
    plat::scriptKey(c.enter, false);
    plat::scriptKey(c.alt, false);
  }
  // Enter alone still confirms the box and asks for nothing.
  plat::scriptKey(kEnter, true);
  EXPECT_EQ(plat::textBoxState(box), 1);
  EXPECT_FALSE(plat::takeFullScreenRequest());
  EXPECT_TRUE(held(kEnter));
}

TEST_F(WindowKeysTest, F11AsksOncePerPressWhileTypingGoesOn) {
  plat::scriptKey(kF11, true);
  plat::scriptKey(kF11, true);  // still held: no second request
  EXPECT_TRUE(plat::takeFullScreenRequest());
  EXPECT_FALSE(plat::takeFullScreenRequest());
  plat::scriptKey(kF11, false);
  plat::scriptKey(kA, true);
  EXPECT_FALSE(plat::takeFullScreenRequest());
  EXPECT_EQ(plat::textBoxState(box), 0);
}

TEST_F(WindowKeysTest, FullScreenSwitchesOnAndOff) {
  ASSERT_EQ(plat::setFullScreen(true), 0);
  EXPECT_TRUE(plat::fullScreen());
  ASSERT_EQ(plat::setFullScreen(false), 0);
  EXPECT_FALSE(plat::fullScreen());
  // (The window's size following the screen needs a real display: tests/e2e/fullscreen_xvfb.sh.)
}

}  // namespace

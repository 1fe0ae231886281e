// Where the text inputs are drawn, checked on real pixels: the open chat input's label at
// (40, 470) by its vertical centre and its typed text with its top-left corner at (96, 458); the
// online menu's name, while it is edited, with its top-left corner at (400, 270). Skipped when
// the game's resources have not been built.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "client/assets/text.hpp"
#include "client/core/app.hpp"
#include "client/online/chat.hpp"
#include "client/online/online_menu.hpp"
#include "client/online/online.hpp"
#include "client/online/online_session.hpp"
#include "platform/draw.hpp"
#include "platform/system.hpp"
#include "platform/window.hpp"

namespace {

std::string fontRoot() {
  const std::string root = std::string(DOLVEK_GAME_DIR) + "/res";
  return std::filesystem::exists(root + "/font/pelora-P.ttf") ? root : std::string();
}

class TextInputPicture : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    root = fontRoot();
    if (root.empty()) return;
    plat::RunOptions ro;
    ro.headless = true;
    ASSERT_EQ(plat::init(ro), 0);
    plat::WindowConfig wc;
    wc.title = "chat input";
    ASSERT_EQ(plat::openWindow(wc), 0);
    ASSERT_TRUE(registerFonts(root));
  }
  static void TearDownTestSuite() {
    if (root.empty()) return;
    resetFontTable();
    plat::closeWindow();
    plat::shutdown();
  }
  void SetUp() override {
    if (root.empty()) GTEST_SKIP() << "the game's resources have not been built";
    resetAppState();
    resetChat();
  }
  void TearDown() override {
    resetChat();
    closeOnlineMenuFields();
    resetOnlineMenu();
  }

  // The band of the screen around the chat input.
  static std::vector<uint32_t> band() { return plat::readTargetPixels(0, 430, 800, 60); }

  static inline std::string root;
};

}  // namespace

TEST_F(TextInputPicture, TypedTextHasItsTopLeftCornerAt96And458) {
  const std::string typed = "Ｈｅｌｌｏ 坑道 Mg";
  app().loopFrame = 0;  // the caret blinks off in this frame
  chat().open = true;
  chat().input.setText(typed);

  plat::clearTarget(0);
  drawChatInput();
  const std::vector<uint32_t> drawn = band();

  plat::clearTarget(0);
  drawText(40, 470, plat::rgb(255, 255, 255), fontHandle(3), -1, 1.0, 1.0, "<Chat>: ");
  drawOutlinedText(96, 458, plat::rgb(255, 255, 255), fontHandle(3), 1.0, 1.0, typed);
  const std::vector<uint32_t> expected = band();

  ASSERT_EQ(drawn.size(), expected.size());
  int lit = 0, differing = 0;
  for (size_t i = 0; i < drawn.size(); ++i) {
    lit += (expected[i] & 0xFFFFFF) != 0;
    differing += drawn[i] != expected[i];
  }
  EXPECT_GT(lit, 100) << "the text was drawn";
  EXPECT_EQ(differing, 0);
}

TEST_F(TextInputPicture, EditedNameHasItsTopLeftCornerAt400And270) {
  const std::string typed = "ほりすけ Mg";
  app().loopFrame = 0;  // the caret blinks off in this frame
  resetOnlineMenu();
  openOnlineMenu(kMenuEditing);
  OnlineMenuScreen& menu = onlineMenu();
  menu.cursor = kItemName;
  menu.editing = true;
  const ServerLink& link = onlineSession().link();

  menu.nameField.setText(typed);
  plat::clearTarget(0);
  drawOnlineMenuScreen(link);
  const std::vector<uint32_t> drawn = plat::readTargetPixels(0, 0, 800, 600);

  // The same screen with an empty field, and the name put where it belongs by hand.
  menu.nameField.setText("");
  plat::clearTarget(0);
  drawOnlineMenuScreen(link);
  drawOutlinedText(400, 270, plat::rgb(255, 255, 255), fontHandle(1), 1.0, 1.0, typed);
  const std::vector<uint32_t> expected = plat::readTargetPixels(0, 0, 800, 600);

  ASSERT_EQ(drawn.size(), expected.size());
  int differing = 0;
  for (size_t i = 0; i < drawn.size(); ++i) differing += drawn[i] != expected[i];
  EXPECT_EQ(differing, 0);
}

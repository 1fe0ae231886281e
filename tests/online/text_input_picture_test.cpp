// Where the text inputs are drawn, checked on real pixels: the open chat input's typed text with
// its top-left corner at (96, 458); the online menu's name, while it is edited, from the left of
// its box at x 200, centred on y 270 like the name shown when not editing; and a long name
// scrolled so its end stays inside the box. Skipped when the game's resources have not been
// built.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "client/base/app.hpp"
#include "client/base/assets/presentation.hpp"
#include "client/base/assets/text.hpp"
#include "client/online/chat.hpp"
#include "client/online/online_client.hpp"
#include "client/online/online_menu.hpp"
#include "client/online/online_session.hpp"
#include "online_parts.hpp"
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
    currentPresentation().resetFontTable();
    plat::closeWindow();
    plat::shutdown();
  }
  void SetUp() override {
    if (root.empty()) GTEST_SKIP() << "the game's resources have not been built";
  }
  void TearDown() override {
    closeChatInput(online().chat);
    closeOnlineMenuFields(online().menu, parts.app);
  }

  OnlineClient& online() { return parts.online; }

  // The band of the screen around the chat input.
  static std::vector<uint32_t> band() { return plat::readTargetPixels(0, 430, 800, 60); }

  // A screen drawn with the typed text must equal the one drawn with an empty field, except where
  // the text alone, drawn by hand at its place, lights pixels: there it must be that text. The
  // boxes are black on the cleared black screen, so the text's pixels stand as drawn.
  static int differingFromHandDrawn(const std::vector<uint32_t>& drawn, const std::vector<uint32_t>& empty,
                                    const std::vector<uint32_t>& textAlone, int* lit) {
    int differing = 0;
    *lit = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
      const bool textHere = textAlone[i] != textAlone[0];
      *lit += textHere;
      differing += drawn[i] != (textHere ? textAlone[i] : empty[i]);
    }
    return differing;
  }

  static inline std::string root;
  OnlineParts parts;
};

}  // namespace

TEST_F(TextInputPicture, TypedTextHasItsTopLeftCornerAt96And458) {
  const std::string typed = "Ｈｅｌｌｏ 坑道 Mg";
  const int frame = 30;  // the caret blinks off in this frame
  online().chat.open = true;
  online().chat.input.setText("");
  plat::clearTarget(0);
  drawChatInput(online().chat, frame);
  const std::vector<uint32_t> empty = band();

  online().chat.input.setText(typed);
  plat::clearTarget(0);
  drawChatInput(online().chat, frame);
  const std::vector<uint32_t> drawn = band();

  plat::clearTarget(0);
  drawOutlinedText(96, 458, plat::rgb(255, 255, 255), fontHandle(3), 1.0, 1.0, typed);
  const std::vector<uint32_t> textAlone = band();

  ASSERT_EQ(drawn.size(), textAlone.size());
  int lit = 0;
  EXPECT_EQ(differingFromHandDrawn(drawn, empty, textAlone, &lit), 0);
  EXPECT_GT(lit, 100) << "the text was drawn";
}

TEST_F(TextInputPicture, EditedNameStartsAtTheLeftOfItsBox) {
  const std::string typed = "ほりすけ Mg";
  const int frame = 30;  // the caret blinks off in this frame
  openOnlineMenu(online().menu, kMenuEditing);
  OnlineMenuScreen& menu = online().menu;
  menu.cursor = kItemName;
  menu.editing = true;
  const ServerLink& link = online().session().link();

  menu.nameField.setText("");
  plat::clearTarget(0);
  drawOnlineMenuScreen(menu, link, parts.input, frame);
  const std::vector<uint32_t> empty = plat::readTargetPixels(0, 0, 800, 600);

  menu.nameField.setText(typed);
  plat::clearTarget(0);
  drawOnlineMenuScreen(menu, link, parts.input, frame);
  const std::vector<uint32_t> drawn = plat::readTargetPixels(0, 0, 800, 600);

  plat::clearTarget(0);
  drawText(200, 270, plat::rgb(255, 255, 255), fontHandle(1), -1, 1.0, 1.0, typed);
  const std::vector<uint32_t> textAlone = plat::readTargetPixels(0, 0, 800, 600);

  int lit = 0;
  EXPECT_EQ(differingFromHandDrawn(drawn, empty, textAlone, &lit), 0);
  EXPECT_GT(lit, 100);
}

TEST_F(TextInputPicture, ALongNameScrollsAndStaysInsideItsBox) {
  const int frame = 0;  // caret on
  openOnlineMenu(online().menu, kMenuEditing);
  OnlineMenuScreen& menu = online().menu;
  menu.cursor = kItemName;
  menu.editing = true;
  menu.nameField.activate();
  std::string name;
  for (int i = 0; i < 60; ++i) name += static_cast<char>('A' + i % 26);
  menu.nameField.setText(name);
  plat::clearTarget(0);
  drawOnlineMenuScreen(menu, online().session().link(), parts.input, frame);
  // The name's row: nothing lit outside the box (x 194 … 606), and text right up to its end.
  const std::vector<uint32_t> row = plat::readTargetPixels(0, 250, 800, 40);
  int outside = 0, nearEnd = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 800; ++x) {
      const bool lit = (row[static_cast<size_t>(y * 800 + x)] & 0xFFFFFF) > 0x202020;
      if (lit && (x < 193 || x > 607)) ++outside;
      if (lit && x > 560 && x < 600) ++nearEnd;
    }
  }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(nearEnd, 20) << "the caret's end of the name is in view";
  TextField::releaseKeyboard();
}

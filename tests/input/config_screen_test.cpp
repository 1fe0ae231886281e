// The configuration scene: menu moves, rebinding keys and buttons, cancelling, and what it shows.
#include "client/screens/config_screen.hpp"

#include <gtest/gtest.h>

#include "client/app/client_app.hpp"
#include "client/base/app.hpp"
#include "client/base/input/input.hpp"
#include "client/base/lang/texts.hpp"
#include "client/base/options/options_file.hpp"
#include "platform/input.hpp"

namespace {

// Raw key codes as the input layer numbers them; the rebinding test expects a bound key to be
// stored as this same number (kSpace, 57).
constexpr int kUp = 200, kDown = 208, kLeft = 203, kRight = 205, kOk = 44, kNg = 45, kEscape = 1, kSpace = 57;

class ConfigScreenTest : public testing::Test {
 protected:
  // Declared before `client` so the app exists before the reference to it is bound; swapping the
  // two members would bind `client` to an app not yet built.
  FreshClientApp fresh_;
  ClientApp& client = *fresh_;

  // Runs before every test, so each test starts from the same device assignment as well as a fresh
  // app.
  void SetUp() override { client.input().assignDevices(0, false); }

  // One frame with exactly these keys down (and pad 0 holding these buttons); true when left.
  bool frame(std::initializer_list<int> keys, uint32_t pad0Buttons = 0) {
    // The whole key array is sent every frame, so any key not listed counts as released; that is
    // how `tap` produces a release after its press.
    uint8_t down[kKeyCodes] = {};
    for (int k : keys) down[k] = 1;
    client.input().countKeys(down, true);
    // Pad 0 is reported on every frame, with no buttons unless given, so a button held in one
    // frame is released in the next call that omits it.
    plat::PadState pad;
    pad.buttons = pad0Buttons;
    client.input().countPad(0, pad);
    return updateConfigScreen(client).kind == Transition::Kind::To;
  }
  // A press frame and then a release frame: a held key repeats, so without the release the next
  // tap would not count as a new press.
  void tap(int key) {
    frame({key});
    frame({});
  }
};

}  // namespace

TEST_F(ConfigScreenTest, RebindingJumpToSpaceWorksAtOnce) {
  // Steps seen here: 0 is the top menu, 1 the action list, 2 waiting for a key; menu item 0 is the
  // keyboard.
  tap(kOk);
  ASSERT_EQ(client.configScreen().step, 1);
  for (int i = 0; i < 4; ++i) tap(kDown);
  ASSERT_EQ(client.configScreen().actionIndex, kActionJump);
  tap(kOk);
  ASSERT_EQ(client.configScreen().step, 2);
  // A single frame holding Space, with no release, is enough to bind it, and both the stored
  // layout and source 0's live keys change in that frame.
  frame({kSpace});
  EXPECT_EQ(client.configScreen().step, 1);
  EXPECT_EQ(client.input().layouts[0][kActionJump], 57);
  EXPECT_EQ(client.input().sources[0].keys[kActionJump], 57);
  // Still held in a second frame, Jump counts 2, so the new key was counted from the very frame it
  // was bound.
  frame({kSpace});
  EXPECT_EQ(client.input().actionCount(client.input().sources[0], kActionJump, client.app().textInputActive), 2);
  EXPECT_EQ(client.input().layouts[1], kDefaultLayout1);
}

TEST_F(ConfigScreenTest, ExitKeyCancelsAKeyAndOnlyItLeavesAPadlessSource) {
  tap(kOk);
  tap(kOk);
  ASSERT_EQ(client.configScreen().step, 2);
  tap(kEscape);
  EXPECT_EQ(client.configScreen().step, 1);
  EXPECT_EQ(client.input().layouts[0], kDefaultLayout0);

  // Controller screen, source 2 (no pad): pad 0's buttons do not count, Escape leaves.
  resetConfigScreen(client);
  // Down to the controller item, OK, then Right twice: target 0 → 1 → 2.
  tap(kDown);
  tap(kOk);
  tap(kRight);
  tap(kRight);
  ASSERT_EQ(client.configScreen().target, 2);
  tap(kOk);
  ASSERT_EQ(client.configScreen().step, 2);
  // Bit 9 on pad 0 is ignored while source 2 is the target, so the page keeps waiting.
  frame({}, 1u << 9);
  frame({});
  EXPECT_EQ(client.configScreen().step, 2);
  frame({kEscape});
  EXPECT_EQ(client.configScreen().step, 1);
  EXPECT_EQ(client.input().sources[2].buttons, kDefaultPadButtons);
}

TEST_F(ConfigScreenTest, PadButtonIsStoredForTheSourceOfThatNumber) {
  tap(kDown);
  tap(kOk);
  for (int i = 0; i < 5; ++i) tap(kDown);
  tap(kOk);
  ASSERT_EQ(client.configScreen().step, 2);
  // Pad 0's bit 9 is stored as the number 9 for source 0, and source 1 keeps its defaults.
  frame({}, 1u << 9);
  EXPECT_EQ(client.configScreen().step, 1);
  EXPECT_EQ(client.input().sources[0].buttons[kActionDig], 9);
  EXPECT_EQ(client.input().sources[1].buttons, kDefaultPadButtons);
}

TEST_F(ConfigScreenTest, HeldDownRepeatsEveryEighthFrame) {
  tap(kOk);
  std::vector<int> moves;
  for (int f = 1; f <= 20; ++f) {
    int before = client.configScreen().actionIndex;
    frame({kDown});
    if (client.configScreen().actionIndex != before) moves.push_back(f);
  }
  // The first frame moves at once, then every eighth frame while held: 1, 9, 17.
  EXPECT_EQ(moves, (std::vector<int>{1, 9, 17}));
  // Releases Down, so the Up taps that follow start from index 3 and count as fresh presses: 3 → 2
  // → 1 → 0 → 8.
  frame({});
  tap(kUp);
  tap(kUp);
  tap(kUp);
  tap(kUp);
  EXPECT_EQ(client.configScreen().actionIndex, 8) << "up from the first row wraps to the back row";
  tap(kDown);
  EXPECT_EQ(client.configScreen().actionIndex, 0);
}

TEST_F(ConfigScreenTest, MenuAndTargetWrapping) {
  // Up from item 0 wraps to 3, so the top menu has four items.
  tap(kUp);
  EXPECT_EQ(client.configScreen().menuIndex, 3);
  tap(kDown);
  EXPECT_EQ(client.configScreen().menuIndex, 0);

  tap(kOk);  // keyboard: two layouts
  tap(kLeft);
  EXPECT_EQ(client.configScreen().target, 1);
  tap(kRight);
  EXPECT_EQ(client.configScreen().target, 0);
  tap(kNg);
  EXPECT_EQ(client.configScreen().step, 0);

  tap(kDown);
  tap(kOk);  // controller: four sources
  EXPECT_EQ(client.configScreen().target, 0);
  tap(kLeft);
  EXPECT_EQ(client.configScreen().target, 3);
  tap(kRight);
  EXPECT_EQ(client.configScreen().target, 0);
  // Up from action 0 wraps to the back row; OK there returns to the top menu without setting
  // `leave`.
  tap(kUp);  // the back row
  tap(kOk);
  EXPECT_EQ(client.configScreen().step, 0);
  EXPECT_FALSE(client.configScreen().leave);

  // The menu index was 1 (controller); two Downs reach 3.
  tap(kDown);
  tap(kDown);  // "戻る", past the options page
  frame({kOk});
  EXPECT_TRUE(client.configScreen().leave);

  resetConfigScreen(client);
  EXPECT_TRUE(frame({kNg})) << "NG in the top menu leaves";
}

TEST_F(ConfigScreenTest, TopMenuLabels) {
  // The item at `menuIndex` is drawn at scale 1.0 and the others at 0.7; items sit 60 px apart
  // from y 240.
  client.configScreen().menuIndex = 1;
  auto labels = configScreenLabels(client);
  ASSERT_EQ(labels.size(), 6u);
  const plat::Color white = plat::rgb(255, 255, 255);
  struct Expect {
    const char* text;
    int x, y, font;
    double scale;
  };
  const Expect expected[] = {{"コンフィグ", 400, 120, 2, 0.8},
                             {"キーボード", 400, 240, 1, 0.7},
                             {"コントローラ", 400, 300, 1, 1.0},
                             {"オプション", 400, 360, 1, 0.7},
                             {"戻る", 400, 420, 1, 0.7}};
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(labels[i].text, expected[i].text);
    EXPECT_EQ(labels[i].x, expected[i].x);
    EXPECT_EQ(labels[i].y, expected[i].y);
    EXPECT_EQ(labels[i].fontKey, expected[i].font);
    EXPECT_DOUBLE_EQ(labels[i].scale, expected[i].scale);
    EXPECT_EQ(labels[i].colour, white);
  }
  // Below the items, the way to the other language, named in that language.
  EXPECT_EQ(labels[5].text, "L : English");
  EXPECT_EQ(labels[5].y, 480);
  EXPECT_DOUBLE_EQ(labels[5].scale, 0.6);
}

TEST_F(ConfigScreenTest, BindingScreenLabels) {
  ConfigScreenState& s = client.configScreen();
  s.menuIndex = 0;
  s.step = 2;
  s.actionIndex = 4;
  s.target = 1;
  auto labels = configScreenLabels(client);
  // 19 labels: title, target, eight action/value pairs, back.
  ASSERT_EQ(labels.size(), 19u);
  EXPECT_EQ(labels[0].text, "キーボード コンフィグ");
  EXPECT_EQ(labels[0].y, 90);
  EXPECT_EQ(labels[1].text, "キーボード 2");
  EXPECT_EQ(labels[1].y, 150);
  EXPECT_DOUBLE_EQ(labels[1].scale, 0.8);
  for (int i = 0; i < 8; ++i) {
    const ConfigLabel& label = labels[2 + 2 * i];
    const ConfigLabel& value = labels[3 + 2 * i];
    EXPECT_EQ(label.text, actionLabel(i));
    EXPECT_EQ(label.x, 300);
    EXPECT_EQ(value.x, 500);
    // Rows run 30 px apart: action 0 at y 210, action 7 at y 420.
    EXPECT_EQ(label.y, 30 * (i + 7));
    EXPECT_EQ(value.y, 30 * (i + 7));
    EXPECT_EQ(value.colour, plat::rgb(200, 200, 200));
    EXPECT_DOUBLE_EQ(value.scale, i == 4 ? 1.0 : 0.7);
  }
  EXPECT_EQ(labels[3].text, "Num 8");
  // Pair 4 is the selected action, and with step 2 its value reads as a prompt instead of a key
  // name.
  EXPECT_EQ(labels[11].text, "> Input Key <");
  EXPECT_EQ(labels[18].text, "戻る");
  EXPECT_EQ(labels[18].y, 540);
  EXPECT_DOUBLE_EQ(labels[18].scale, 0.7);

  s.menuIndex = 1;
  s.step = 1;
  s.actionIndex = 8;
  s.target = 3;
  // A button value of -1 shows as "Right Stick" in the eighth row.
  client.input().sources[3].buttons[7] = -1;
  labels = configScreenLabels(client);
  EXPECT_EQ(labels[0].text, "コントローラ コンフィグ");
  EXPECT_EQ(labels[1].text, "プレイヤー 4");
  const char* values[] = {"UP", "DOWN", "LEFT", "RIGHT", "Button 3", "Button 4", "Button 1", "Right Stick"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(labels[3 + 2 * i].text, values[i]) << i;
  // With `actionIndex` 8 the back row is the one enlarged.
  EXPECT_DOUBLE_EQ(labels[18].scale, 1.0);
  EXPECT_EQ(labels.back().text, "コントローラがつながっていません") << "the page says why no button answers";
  client.input().padCount = 1;
  EXPECT_EQ(configScreenLabels(client).size(), 19u) << "with a pad the notice goes";
  client.input().padCount = 0;
  EXPECT_EQ(buttonName(12), "Button 9");
}

TEST_F(ConfigScreenTest, TheLanguageKeySwitchesAtOnceAndIsSaved) {
  // Starting from empty options lets the saved "language" value be checked; the last line empties
  // them again.
  client.options().parse("");
  setLanguage(Language::Japanese);
  tap(kLanguageSwitchKey);
  EXPECT_EQ(currentLanguage(), Language::English);
  EXPECT_EQ(client.options().get("language"), "en");
  auto labels = configScreenLabels(client);
  EXPECT_EQ(labels[0].text, "Settings");
  EXPECT_EQ(labels[5].text, "L: 日本語");
  EXPECT_EQ(client.configScreen().step, 0) << "the menu itself does not move";
  EXPECT_FALSE(client.configScreen().leave);

  // Only on the top menu, and not while a text box has the keyboard.
  tap(kOk);
  tap(kLanguageSwitchKey);
  EXPECT_EQ(currentLanguage(), Language::English);
  tap(kNg);
  // While a text box has the keyboard, the switch key is ignored even on the top menu.
  client.app().textInputActive = true;
  tap(kLanguageSwitchKey);
  EXPECT_EQ(currentLanguage(), Language::English);
  client.app().textInputActive = false;

  tap(kLanguageSwitchKey);
  EXPECT_EQ(currentLanguage(), Language::Japanese);
  EXPECT_EQ(client.options().get("language"), "ja");
  client.options().parse("");
}

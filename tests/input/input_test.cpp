// Hold counters, pad directions, actions of the input sources and device assignment.
#include "client/base/input/input.hpp"

#include <gtest/gtest.h>

#include <iterator>

#include "client/base/input/menu_mouse.hpp"
#include "platform/input.hpp"
#include "platform/mouse.hpp"
#include "platform/system.hpp"

namespace {

class InputTest : public testing::Test {
 protected:
  void SetUp() override { input.assignDevices(0, false); }

  // One frame with exactly the given keys down.
  void frame(std::initializer_list<int> keys, bool active = true) {
    uint8_t down[kKeyCodes] = {};
    for (int k : keys) down[k] = 1;
    input.countKeys(down, active);
  }

  InputState input = defaultInputState();
  bool typing = false;  // whether a text box has the keyboard
};

plat::PadState padWith(int hat, int x, int y, uint32_t buttons = 0) {
  plat::PadState s;
  s.hat = hat;
  s.stickX = x;
  s.stickY = y;
  s.buttons = buttons;
  return s;
}

// Which of the direction buttons down, left, right, up the pad holds after one frame.
std::string directionsHeld(const plat::PadState& s) {
  InputState input = defaultInputState();
  input.countPad(0, s);
  std::string held;
  const char* names[] = {"D", "L", "R", "U"};
  for (int b = 0; b < 4; ++b) {
    if (input.padButtonCount(0, b) > 0) held += names[b];
  }
  return held;
}

}  // namespace

TEST_F(InputTest, KeyCountsRiseWhileHeldAndDropOnReleaseOrInactiveWindow) {
  for (int expected = 1; expected <= 3; ++expected) {
    frame({45});
    EXPECT_EQ(input.keyCount(45), expected);
  }
  frame({});
  EXPECT_EQ(input.keyCount(45), 0);

  frame({45});
  frame({45}, false);
  EXPECT_EQ(input.keyCount(45), 0) << "an inactive window reads no key";
  frame({45});
  EXPECT_EQ(input.keyCount(45), 1) << "counting starts afresh when the window is back";
  EXPECT_EQ(input.keyCount(-1), 0);
  EXPECT_EQ(input.keyCount(256), 0);
}

TEST_F(InputTest, TextInputSilencesKeyboardActionsButNotPads) {
  input.assignDevices(1, false);  // source 0 the pad, source 1 keyboard layout 0
  ASSERT_EQ(input.sources[1].deviceType, kDeviceKeyboard);
  frame({45});
  input.countPad(0, padWith(-1, 0, 0, 1u << 6));
  typing = true;
  frame({45});
  input.countPad(0, padWith(-1, 0, 0, 1u << 6));
  EXPECT_EQ(input.keyCount(45), 2) << "the key counter keeps counting";
  EXPECT_EQ(input.actionCount(input.sources[1], kActionJump, typing), 0);
  EXPECT_EQ(input.actionCount(input.sources[0], kActionJump, typing), 2);
  typing = false;
  EXPECT_EQ(input.actionCount(input.sources[1], kActionJump, typing), 2);
}

TEST_F(InputTest, PseudoActionsForMenus) {
  const InputSource& src = input.sources[0];  // keyboard layout 0: jump X 45, dig Z 44, bomb Shift 42
  struct Case {
    int jumpFrames, bombFrames, expectedNg;
  };
  const Case cases[] = {{5, 2, 5}, {2, 5, 5}, {3, 3, 3}, {0, 1, 1}, {0, 0, 0}};
  for (const auto& c : cases) {
    input = defaultInputState();
    input.assignDevices(0, false);
    int longest = std::max(c.jumpFrames, c.bombFrames);
    for (int f = 0; f < longest; ++f) {
      uint8_t down[kKeyCodes] = {};
      // Keys are pressed so that both are still held on the last frame.
      if (f >= longest - c.jumpFrames) down[45] = 1;
      if (f >= longest - c.bombFrames) down[42] = 1;
      input.countKeys(down, true);
    }
    EXPECT_EQ(input.actionCount(src, kActionNg, typing), c.expectedNg) << c.jumpFrames << "/" << c.bombFrames;
  }
  frame({44});
  EXPECT_EQ(input.actionCount(src, kActionOk, typing), 1);
  EXPECT_EQ(input.actionCount(src, 8, typing), 0);
  EXPECT_EQ(input.actionCount(src, -1, typing), 0);
}

// Space digs for the first keyboard layout only, and only while no layout binds it; Enter joins
// from the first layout; the menu keys stand beside the bound ones.
TEST_F(InputTest, SpaceAndEnterHelpTheFirstLayoutOnly) {
  input.assignDevices(1, false);  // source 0 a pad, 1 the first layout, 2 the second
  const InputSource& first = input.sources[1];
  const InputSource& second = input.sources[2];
  frame({kKeySpace});
  EXPECT_EQ(input.actionCount(first, kActionDig, typing), 1);
  EXPECT_EQ(input.actionCount(second, kActionDig, typing), 0);
  EXPECT_EQ(input.actionCount(input.sources[0], kActionDig, typing), 0) << "a pad's source";
  EXPECT_EQ(input.menuActionCount(kActionOk, typing), 1);
  frame({kKeyEnter});
  EXPECT_EQ(input.actionCount(first, kActionDig, typing), 0) << "Enter confirms menus but does not dig";
  EXPECT_EQ(input.joinCount(first, typing), 1);
  EXPECT_EQ(input.joinCount(second, typing), 0);
  EXPECT_EQ(input.menuActionCount(kActionOk, typing), 1);
  frame({kKeyEscape});
  EXPECT_EQ(input.menuActionCount(kActionNg, typing), 1);
  EXPECT_EQ(input.menuActionCount(kActionOk, typing), 0);

  // Bound by a layout, Space is that layout's key and nothing more.
  input.layouts[1][kActionBomb] = kKeySpace;
  input.applyKeyboardLayouts();
  frame({kKeySpace});
  EXPECT_EQ(input.actionCount(first, kActionDig, typing), 0);
  EXPECT_EQ(input.actionCount(second, kActionBomb, typing), 1);
  EXPECT_EQ(input.menuKeyCount(kActionOk, typing), 0);
  EXPECT_EQ(input.menuKeyHint(kActionOk), "Z / Enter");
  input.layouts[1][kActionJump] = kKeyEnter;
  EXPECT_EQ(input.menuKeyHint(kActionOk), "Z") << "Enter keeps the layout's meaning, so it is not named";
}

TEST_F(InputTest, HatAndStickDirections) {
  struct Case {
    int hat, x, y;
    const char* held;
  };
  const Case cases[] = {
      {0, 0, 0, "U"},     {4500, 0, 0, "RU"},    {9000, 0, 0, "R"},    {13500, 0, 0, "DR"}, {18000, 0, 0, "D"},
      {27000, 0, 0, "L"}, {31500, 0, 0, "LU"},   {-1, 50, 50, ""},     {-1, 1000, 0, "R"},  {-1, 0, -1000, "U"},
      {-1, 0, 1000, "D"}, {-1, -1000, 0, "L"},   {-1, 700, 700, "DR"}, {-1, 100, 1, "R"},   {-1, 100, 0, ""},
      {-1, 99, 10, ""},   {9000, -1000, 0, "R"},  // the hat wins over the stick
  };
  for (const auto& c : cases) {
    EXPECT_EQ(directionsHeld(padWith(c.hat, c.x, c.y)), c.held) << c.hat << " " << c.x << "," << c.y;
  }
}

TEST_F(InputTest, PadButtonsCountAndDirectionBitsAddToSectors) {
  input.countPad(2, padWith(-1, 0, 0, (1u << 7) | (1u << 31)));
  input.countPad(2, padWith(-1, 0, 0, (1u << 7) | (1u << 31)));
  EXPECT_EQ(input.padButtonCount(2, 7), 2);
  EXPECT_EQ(input.padButtonCount(2, 31), 2);
  input.countPad(2, padWith(-1, 0, 0, 1u << 3));  // a raw "up" bit without any hat or stick
  EXPECT_EQ(input.padButtonCount(2, 7), 0);
  EXPECT_EQ(input.padButtonCount(2, 3), 1);
  input.countPad(2, padWith(0, 0, 0, 1u << 3));
  EXPECT_EQ(input.padButtonCount(2, 3), 2) << "bit and hat together still count once a frame";
  EXPECT_EQ(input.padButtonCount(2, -1), 0);
  EXPECT_EQ(input.padButtonCount(16, 0), 0);
}

TEST_F(InputTest, DeviceAssignmentByPadCountAndExhibitionMode) {
  struct Case {
    int pads;
    bool exhibition;
    int types[4];
    int firstLayoutSource;  // the source holding layout 0, −1 when none
  };
  const Case cases[] = {
      {0, false, {kDeviceKeyboard, kDeviceKeyboard, kDeviceNone, kDeviceNone}, 0},
      {1, false, {kDevicePad, kDeviceKeyboard, kDeviceKeyboard, kDeviceNone}, 1},
      {4, false, {kDevicePad, kDevicePad, kDevicePad, kDevicePad}, -1},
      {0, true, {kDeviceNone, kDeviceNone, kDeviceNone, kDeviceNone}, -1},
      {2, true, {kDevicePad, kDevicePad, kDeviceNone, kDeviceNone}, -1},
  };
  for (const auto& c : cases) {
    input = defaultInputState();
    input.assignDevices(c.pads, c.exhibition);
    for (int i = 0; i < 4; ++i) {
      const InputSource& s = input.sources[i];
      EXPECT_EQ(s.deviceType, c.types[i]) << c.pads << " pads, source " << i;
      EXPECT_EQ(s.buttons, kDefaultPadButtons);
      if (s.deviceType == kDevicePad) {
        EXPECT_EQ(s.padIndex, i);
      }
    }
    if (c.firstLayoutSource >= 0) {
      EXPECT_EQ(input.sources[c.firstLayoutSource].keys, kDefaultLayout0);
      EXPECT_EQ(input.sources[c.firstLayoutSource + 1].keys, kDefaultLayout1);
    }
  }
  EXPECT_EQ(&input.sourceForSlot(4), &input.emptySource);
  EXPECT_EQ(input.sourceForSlot(7).deviceType, kDeviceNone);
  EXPECT_EQ(input.actionCount(input.sourceForSlot(5), kActionDig, typing), 0);
}

TEST_F(InputTest, NamesAndLabels) {
  EXPECT_EQ(keyName(57), "Space");
  EXPECT_EQ(keyName(125), "\\");
  EXPECT_EQ(keyName(145), "@");
  EXPECT_EQ(keyName(13), "(undef?)");
  EXPECT_EQ(keyName(-1), "(undef?)");
  EXPECT_EQ(keyCodeByName("Up Arrow"), 200);
  EXPECT_EQ(keyCodeByName("Enter(Return)"), 28);
  EXPECT_EQ(keyCodeByName("up arrow"), -1);
  EXPECT_EQ(actionLabel(4), "ジャンプ / NG");
  EXPECT_EQ(actionLabel(7), "ポーズ");
  EXPECT_EQ(actionLabel(8), "(undef)");
}

// Every key the game can name has a physical key, at the place the game's keyboard has it.
TEST(KeyboardMap, EveryNamedCodeHasAKeyByPosition) {
  std::vector<bool> reachable(256, false);
  for (int sc = 0; sc < 512; ++sc) reachable[plat::keyCodeForScancode(sc)] = true;
  for (int code = 1; code < 256; ++code) {
    if (keyName(code) != "(undef?)") {
      EXPECT_TRUE(reachable[code]) << code << " " << keyName(code);
    }
  }
  // USB usage numbers of physical keys and the code each reports.
  const std::pair<int, int> positions[] = {
      {41, 1},    {30, 2},   {39, 11},   {45, 12},  {46, 144}, {137, 125}, {47, 145}, {48, 26},  {51, 39},  {52, 146},
      {49, 27},   {50, 27},  {135, 43},  {20, 16},  {4, 30},   {29, 44},   {44, 57},  {225, 42}, {229, 54}, {224, 29},
      {228, 157}, {226, 56}, {230, 184}, {88, 156}, {87, 78},  {86, 74},   {85, 55},  {84, 181}, {99, 83},  {98, 82},
      {82, 200},  {81, 208}, {80, 203},  {79, 205}, {74, 199}, {77, 207},  {75, 201}, {78, 209}, {73, 210}, {76, 211},
      {58, 59},   {67, 68},  {68, 87},   {69, 88},  {40, 28},  {42, 14},   {43, 15},
  };
  for (const auto& [usage, code] : positions) EXPECT_EQ(plat::keyCodeForScancode(usage), code) << usage;
  EXPECT_EQ(plat::keyCodeForScancode(-5), 0);
  EXPECT_EQ(plat::keyCodeForScancode(100000), 0);
}

// The platform's scripted devices, as headless runs drive them, with no pad plugged in.
class ScriptedDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::RunOptions o;
    o.headless = true;
    o.scripted = true;
    ASSERT_EQ(plat::init(o), 0);
    plat::setScriptedPadCount(0);
  }
  void TearDown() override { plat::shutdown(); }

  InputState input = defaultInputState();
  MenuMouseState menuMouse;
};

// The whole frame sampling through the scripted devices.
TEST_F(ScriptedDevices, UpdateInputCountsAndFollowsPadsComingAndGoing) {
  const bool typing = false;
  input.assignDevices(plat::padCount(), false);
  input.sources[0].buttons[kActionDig] = 9;  // as if loaded from the file

  plat::scriptKey(44, true);
  EXPECT_EQ(updateInput(input, menuMouse, typing), 0);
  EXPECT_EQ(updateInput(input, menuMouse, typing), 0);
  EXPECT_EQ(input.actionCount(input.sourceForSlot(0), kActionDig, typing), 2);

  plat::setScriptedPadCount(1);  // a pad is plugged in
  plat::scriptPadButton(0, 9, true);
  EXPECT_EQ(updateInput(input, menuMouse, typing), 0);
  EXPECT_EQ(input.sourceForSlot(0).deviceType, kDevicePad);
  EXPECT_EQ(input.sourceForSlot(0).buttons[kActionDig], 9) << "configured buttons survive the new assignment";
  EXPECT_EQ(input.actionCount(input.sourceForSlot(0), kActionDig, typing), 1);
  EXPECT_EQ(input.sourceForSlot(1).keys, kDefaultLayout0);
  EXPECT_EQ(input.sourceForSlot(2).keys, kDefaultLayout1);
  EXPECT_EQ(input.actionCount(input.sourceForSlot(1), kActionDig, typing), 3);

  plat::setScriptedPadCount(0);  // and pulled out again
  EXPECT_EQ(updateInput(input, menuMouse, typing), 0);
  EXPECT_EQ(input.sourceForSlot(0).deviceType, kDeviceKeyboard);
  EXPECT_EQ(input.sourceForSlot(2).deviceType, kDeviceNone);
  EXPECT_EQ(input.padButtonCount(0, 9), 0);

  plat::scriptKey(44, false);
  plat::scriptPadButton(0, 9, false);
}

// A press let go before the frame samples it (a quick tap, a touchpad click) counts once, as does
// a new press of a key still held from the last frame; a held key goes on counting.
TEST_F(ScriptedDevices, PressesWithinOneFrameCountOnce) {
  input.assignDevices(0, false);
  plat::scriptMouseMove(100, 100);

  struct Frame {
    const char* events;  // k: key down, K: key up, m: button down, M: button up, in order
    int keyCount;
    bool clicked;
  };
  const Frame frames[] = {
      {"kK", 1, false}, {"", 0, false},  {"mM", 0, true},  {"", 0, false},  {"kKmM", 1, true},
      {"k", 1, false},  {"", 2, false},  {"Kk", 1, false}, {"K", 0, false}, {"m", 0, true},
      {"", 0, false},   {"Mm", 0, true}, {"M", 0, false},
  };
  for (size_t i = 0; i < std::size(frames); ++i) {
    for (const char* e = frames[i].events; *e; ++e) {
      if (*e == 'k' || *e == 'K')
        plat::scriptKey(44, *e == 'k');
      else
        plat::scriptMouseButton(*e == 'm');
    }
    ASSERT_EQ(updateInput(input, menuMouse, false), 0);
    EXPECT_EQ(input.keyCount(44), frames[i].keyCount) << "frame " << i;
    EXPECT_EQ(menuMouse.mouse.clicked, frames[i].clicked) << "frame " << i;
  }
}

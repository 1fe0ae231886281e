// Key hints name the keys and pad buttons of the miners that have joined, each once.
#include "client/base/input/key_hints.hpp"

#include <gtest/gtest.h>

#include "client/base/input/input.hpp"

TEST(KeyHints, TheJoinedSourcesNameTheirOwnKeys) {
  InputState input = defaultInputState();
  input.assignDevices(1, false);  // source 0 a pad, 1 and 2 the keyboard layouts
  const InputSource* pad = &input.sources[0];
  const InputSource* first = &input.sources[1];
  const InputSource* keypad = &input.sources[2];
  struct Case {
    SourceList sources;
    int action;
    std::string keys;
  };
  const Case cases[] = {
      {{}, kActionPause, "Q"},  // nobody joined yet: the first layout
      {{keypad}, kActionPause, "Num 0"},
      {{first, keypad}, kActionPause, "Q / Num 0"},
      {{pad}, kActionPause, "Pad 1 Start"},
      {{pad, first}, kActionJump, "Pad 1 A / X"},
      {{first, first}, kActionDig, "Z"},
      {{&input.emptySource}, kActionBomb, "Shift"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(sourcesKeys(input, c.sources, c.action), c.keys);
  }
  EXPECT_EQ(startKeys(input, {keypad}), "Num + / Enter") << "Enter also goes on for a keyboard";
  EXPECT_EQ(startKeys(input, {pad}), "Pad 1 X");
}

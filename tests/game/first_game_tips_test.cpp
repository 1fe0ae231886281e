// First-game tips: the moment each one comes, one at a time with a gap, each once a game, and
// the switches that keep them away (the player's choice, the game's own, online games).
#include "client/screens/first_game_tips.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "client/app/client_app.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/key_hints.hpp"
#include "client/base/options/options_file.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/player.hpp"
#include "client/game/world/map_draw.hpp"
#include "client/game/world/map_view.hpp"
#include "client/screens/game_flow.hpp"
#include "client/screens/scene.hpp"
#include "client/screens/scene_machine.hpp"
#include "common/clock.hpp"
#include "common/random.hpp"
#include "world/block_type.hpp"

namespace {

// Public: the cases of a table set the miners up through it.
class TipsTest : public testing::Test {
 public:
  FreshClientApp fresh_;
  ClientApp& client = *fresh_;

  void SetUp() override {
    client.input().assignDevices(0, false);
    client.options().parse("");
    setupWorldMap(client.game());
    freshGame();
  }

  // A new world with the first two miners joined, and the tips as at a game's start.
  void freshGame() {
    client.tips() = FirstGameTips{};
    client.tips().load(client.options());
    newWorldMap(client.game());
    if (!client.game().playersCreated()) client.game().createPlayers();
    for (int s = 0; s < 2; ++s) {
      CPlayer& p = client.game().player(s);
      p.reset();
      p.joined = true;
      p.invulnerable = 0;
    }
    client.scenes().scene = Playing;
    client.scenes().online = false;
    client.scenes().sceneFrame = 10;
  }

  CPlayer& miner(int slot) { return client.game().player(slot); }
  // Which tips have come due after one frame of watching.
  std::string dueAfterWatching() {
    client.tips().watch(client.game(), client.input(), client.scenes().sceneFrame);
    std::string due;
    for (int t = 0; t < kTipCount; ++t) due += client.tips().due[t] ? "1" : "0";
    return due;
  }
};

}  // namespace

TEST_F(TipsTest, EachTipComesAtItsMoment) {
  const int dig = kDefaultLayout0[kActionDig];
  struct Case {
    const char* what;
    std::function<void(TipsTest&)> set;
    const char* due;  // drain, ore, diamond, hard cell, revive
  };
  const Case cases[] = {
      {"a fresh game", [](TipsTest&) {}, "00000"},
      {"health below the mark", [](TipsTest& t) { t.miner(0).hp = t.miner(0).maxHp * 0.8; }, "10000"},
      {"the controls hint is over", [](TipsTest& t) { t.client.scenes().sceneFrame = kDrainTipFrame; }, "10000"},
      {"first experience", [](TipsTest& t) { t.miner(1).armourExp = 3; }, "01000"},
      {"a diamond", [](TipsTest& t) { t.miner(0).frenzy = 5; }, "00100"},
      {"a partner down", [](TipsTest& t) { t.miner(1).defeated = true; }, "00001"},
      {"everyone down: nobody left to revive them",
       [](TipsTest& t) { t.miner(0).defeated = t.miner(1).defeated = true; }, "00000"},
      {"dig held on a cell too hard",
       [dig](TipsTest& t) {
         CPlayer& p = t.miner(0);
         p.x = 12 * 32 + 16;
         p.y = 10 * 32 + 16;
         p.aim = kAimDown;
         const PixelPoint at = p.digTarget();
         t.client.game().objectMap().setBlock(CMap::pixelToCell(at.x), CMap::pixelToCell(at.y), kBlockObsidian);
         t.client.input().keyCounts[dig] = 5;
       },
       "00000"},  // not yet: the miner may only be passing over it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshGame();
    c.set(*this);
    EXPECT_EQ(dueAfterWatching(), c.due);
  }

  // Held on for half a second, it is time to say so.
  for (int f = 1; f < kHardCellFrames; ++f) dueAfterWatching();
  EXPECT_EQ(dueAfterWatching(), "00010");
  client.input().keyCounts[dig] = 0;
}

TEST_F(TipsTest, OneAtATimeWithAGapAndEachOnceAGame) {
  FirstGameTips& tips = client.tips();
  tips.due = {true, true, false, false, false};
  int shownFrames = 0;
  std::vector<int> order;
  for (int f = 0; f < 3 * (kTipFrames + kTipGapFrames); ++f) {
    tips.advance();
    if (tips.current >= 0) {
      shownFrames += 1;
      if (order.empty() || order.back() != tips.current) order.push_back(tips.current);
    }
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1})) << "in order, and never again in this game";
  EXPECT_EQ(shownFrames, 2 * kTipFrames);

  tips.newGame();
  tips.due[0] = true;
  for (int f = 0; f <= kTipGapFrames; ++f) tips.advance();
  EXPECT_EQ(tips.current, 0) << "a new game may tell it again";
}

TEST_F(TipsTest, TheHideKeyTheGamesSwitchAndOnlineGamesKeepThemAway) {
  miner(0).hp = 1;
  for (int f = 0; f <= kTipGapFrames; ++f) updateFirstGameTips(client);
  ASSERT_EQ(client.tips().current, static_cast<int>(Tip::Drain));

  client.input().keyCounts[kHideTipsKey] = 1;
  updateFirstGameTips(client);
  client.input().keyCounts[kHideTipsKey] = 0;
  EXPECT_FALSE(client.tips().enabled);
  EXPECT_EQ(client.tips().current, -1);
  EXPECT_EQ(client.options().get(kTipsOptionKey), "0") << "remembered for the next start";
  FirstGameTips later;
  later.load(client.options());
  EXPECT_FALSE(later.enabled);

  client.tips().setEnabled(client.options(), true);
  client.tips().newGame();
  for (bool online : {false, true}) {
    client.tips().allowed = online;  // off while the title plays by itself
    client.scenes().online = online;
    for (int f = 0; f <= kTipGapFrames; ++f) updateFirstGameTips(client);
    EXPECT_EQ(client.tips().current, -1) << online;
  }
}

// A newcomer from a fresh start, pressing only keys the screens name (Enter on the title and in
// the lobby, then the dig key the game's hint shows, held): the miner digs, and the drain tip is
// on screen before its health is down to half.
TEST(NewcomerFirstGame, DigsAndIsToldOfTheDrainBeforeHalfHealth) {
  FreshClientApp fresh;
  ClientApp& client = *fresh;
  ManualClock clock{0};
  setProcessClock(&clock);
  seedRandom(7);
  client.options().parse("");
  client.tips().load(client.options());
  client.input().assignDevices(0, false);
  client.input().applyKeyboardLayouts();
  setupWorldMap(client.game());
  newWorldMap(client.game());
  client.game().createPlayers();
  client.sceneMachine().change(MainMenu);

  auto frame = [&](std::initializer_list<int> held) {
    uint8_t down[kKeyCodes] = {};
    for (int k : held) down[k] = 1;
    client.input().countKeys(down, true);
    client.scenes().lateCount = 1;  // no drawing
    client.frame();
  };
  const InputState& input = client.input();
  // The key hints of the title and of the lobby name the OK keys, Enter among them.
  ASSERT_NE(input.menuKeyHint(kActionOk).find(shortKeyName(kKeyEnter)), std::string::npos);
  frame({kKeyEnter});
  frame({});
  ASSERT_EQ(client.scenes().scene, Lobby);
  frame({kKeyEnter});
  frame({});
  ASSERT_EQ(client.scenes().scene, Playing);

  const int dig = input.layouts[0][kActionDig];
  ASSERT_NE(controlsHint(input, joinedSources(client.game())).find(shortKeyName(dig)), std::string::npos);
  const CPlayer& miner = client.game().player(0);
  bool tipSeen = false;
  for (int f = 0; f < 60 * 120 && !tipSeen && !miner.defeated; ++f) {
    frame({dig});
    clock.advance(16);
    if (client.tips().current == static_cast<int>(Tip::Drain)) {
      tipSeen = true;
      EXPECT_GE(miner.hp, miner.maxHp / 2) << "frame " << f;
    }
  }
  EXPECT_TRUE(tipSeen);
  EXPECT_GE(client.game().map.deepestRow, 0) << "the first dig went below the surface";
  client.game().deleteAllObjects();
  setProcessClock(nullptr);
}

// The online side of a miner: state records in and out with the wire's fixed-point rules, and
// the events the local miner reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/app/client_app.hpp"
#include "client/game/objects/online_link.hpp"
#include "client/game/objects/player.hpp"
#include "client/game/objects/player_remote.hpp"
#include "objects_fixture.hpp"
#include "protocol/messages.hpp"

namespace {

// Turns each report into one text line in events, so a test can compare the whole sequence with a
// single vector; damage is multiplied by 1000 and truncated, so 40.5 logs as 40500, and set-down
// coordinates are truncated to whole pixels.
struct RecordingLink : OnlineLink {
  void reportBlockBroken(int slot, int column, int row) override { log("broken", slot, column, row); }
  void reportDigHit(int slot, int column, int row) override { log("hit", slot, column, row); }
  void reportBombBlast(int slot, int column, int row, int tier, int amount) override {
    log("blast", slot, column, row, tier, amount);
  }
  void reportFallOut(int slot, double damage) override { log("fall", slot, static_cast<int>(damage * 1000)); }
  void reportSetDown(int slot, double x, double y) override {
    log("down", slot, static_cast<int>(x), static_cast<int>(y));
  }

  // A comma fold appends each value after a space, so log("hit", 0, 7, 5) gives "hit 0 7 5"; every
  // value must be a type std::to_string accepts.
  template <class... T>
  void log(const char* what, T... values) {
    std::string s = what;
    ((s += " " + std::to_string(values)), ...);
    events.push_back(s);
  }
  std::vector<std::string> events;
};

class PlayerOnlineTest : public ObjectsTest {
 protected:
  void goOnline(int localSlot) {
    client->scenes().online = true;
    game.setOnlineLink(&link, localSlot);
  }
  // Detaches the link before the base teardown, so the game keeps no pointer to link once the
  // fixture that holds it is destroyed.
  void TearDown() override {
    game.setOnlineLink(nullptr, -1);
    ObjectsTest::TearDown();
  }
  RecordingLink link;
};

}  // namespace

TEST_F(PlayerOnlineTest, BuildStateUsesTheWireScales) {
  CPlayer& p = game.player(0);
  struct Case {
    double x, vy, hp;
    bool defeated;
    int32_t wireX, wireVy;
    int16_t wireHp;
  };
  // Positions go out at 128 per pixel with the fraction dropped, so 100.7 gives 12889.6 and is
  // sent as 12889. Velocities go out at 2048 and are cut toward zero, so −6.2 gives −12697.6 and
  // is sent as −12697. Hit points go out at 16 per point, rounded up, so 2.3 gives 36.8 and is
  // sent as 37.
  const Case cases[] = {
      {100.7, -6.2, 2.3, false, 12889, -12697, 37}, {-0.5, 0.0004, 100, false, -64, 0, 1600},
      {3.0, 12.0, 0.01, true, 384, 24576, 0},      // defeated: a positive value is sent as 0
      {3.0, 1.0, -3.2, true, 384, 2048, -51},      // ceil(−51.2)
      {3.0, 1.0, 99990, false, 384, 2048, 32767},  // clamped to the field
  };
  for (const Case& c : cases) {
    p.x = c.x;
    p.vy = c.vy;
    p.hp = c.hp;
    p.defeated = c.defeated;
    PlayerState s = p.buildState();
    EXPECT_EQ(s.x, c.wireX);
    EXPECT_EQ(s.vy, c.wireVy);
    EXPECT_EQ(s.hp, c.wireHp) << c.hp;
  }
  p.joined = true;
  p.bombs = 300;
  p.aim = kAimLeft;
  hold(kActionLeft);
  hold(kActionDig);
  // The buttons are read from the input's key counts, so each held key is given a count of one.
  for (int code : held) client->input().keyCounts[static_cast<size_t>(code)] = 1;
  PlayerState s = p.buildState();
  EXPECT_EQ(s.presence, kPresenceJoined);
  EXPECT_EQ(s.buttons, kButtonLeft | kButtonDig);
  EXPECT_EQ(s.bombs, 255);
  EXPECT_EQ(s.aim, kAimLeft);
  EXPECT_EQ(s.slot, 0);
  p.joined = false;
  EXPECT_EQ(p.buildState().presence, kPresenceConnected);
}

TEST_F(PlayerOnlineTest, ApplyStateKeepsWholeHitPoints) {
  goOnline(0);
  CPlayer& copy = game.player(3);
  copy.invulnerable = 0;
  struct Case {
    int16_t hp;
    double shown;
    bool defeated;
  };
  // Wire hit points are divided by 16 and cut toward zero: 37 shows as 2 and −37 as −2. Any result
  // of 0 or below marks the copy defeated, as 15 → 0 does.
  const Case cases[] = {{37, 2, false}, {-37, -2, true}, {15, 0, true}, {1600, 100, false}};
  for (const Case& c : cases) {
    PlayerState s;
    s.slot = 3;
    s.presence = kPresenceJoined;
    s.x = encodePosition(300.25);
    s.y = encodePosition(1000.5);
    s.vx = encodeVelocity(-1.5);
    s.maxDepthRow = 30;
    s.hp = c.hp;
    s.bombs = 4;
    s.buttons = kButtonRight | kButtonDig;
    s.aim = kAimRight;
    copy.applyState(s);
    EXPECT_DOUBLE_EQ(copy.hp, c.shown) << c.hp;
    EXPECT_EQ(copy.defeated, c.defeated) << c.hp;
  }
  EXPECT_TRUE(copy.remote);
  EXPECT_TRUE(copy.joined);
  // The loop's last record is the one left applied. 300.25, 1000.5 and −1.5 are exact binary
  // fractions, so they come back unchanged.
  EXPECT_DOUBLE_EQ(copy.x, 300.25);
  EXPECT_DOUBLE_EQ(copy.y, 1000.5);
  EXPECT_DOUBLE_EQ(copy.vx, -1.5);
  EXPECT_EQ(copy.maxDepthRow, 30);
  EXPECT_EQ(copy.bombs, 4);
  EXPECT_TRUE(copy.buttonDown(kActionRight));
  EXPECT_TRUE(copy.buttonDown(kActionDig));
  EXPECT_FALSE(copy.buttonDown(kActionLeft));
  EXPECT_EQ(map->deepestRow, 30) << "a living copy reports its depth";

  PlayerState low;
  low.presence = kPresenceJoined;
  low.hp = 0;
  copy.invulnerable = 10;
  copy.applyState(low);
  EXPECT_DOUBLE_EQ(copy.hp, 1.0) << "an invulnerable copy is never shown down";

  low.presence = kPresenceGone;
  copy.applyState(low);
  EXPECT_FALSE(copy.joined);
  EXPECT_FALSE(copy.remote);
  EXPECT_TRUE(copy.absent()) << "no longer updated or drawn";
}

TEST_F(PlayerOnlineTest, LocalMinerReportsItsEventsAndWaitsForCredit) {
  goOnline(0);
  fill(1, 5, 23, 12, kBlockCopper);
  CPlayer& p = standingMiner();
  p.timers = {};
  // With damage 3 already on it, the copper at column 6 breaks with this one dig, while column 7
  // beside it is only hit. That gives one broken report and one hit report.
  map->setDamage(6, 5, 3);
  EXPECT_EQ(p.dig(p.x, p.y + 32), kBlockCopper);
  EXPECT_EQ(p.pickExp, 0) << "online, ore waits for the server";
  p.timers = {};
  EXPECT_EQ(p.dig(p.x + 32, p.y + 32), 0);
  p.bombs = 1;
  p.blast();
  p.fallOut(40.5, true);
  p.setDown(100, 100, true);
  // The set-down at (100, 100) is reported at 112, 112, the centre of cell 3 at 32 pixels a cell.
  // The blast is reported at the miner's own cell, 6, 4.
  const std::vector<std::string> expected = {"broken 0 6 5", "hit 0 7 5", "blast 0 6 4 0 1", "fall 0 40500",
                                             "down 0 112 112"};
  EXPECT_EQ(link.events, expected);
  EXPECT_EQ(p.pickExp, 0);

  // The server confirms the first break: now the copper counts.
  applyConfirmedBreak(p, 6, 5, kBlockCopper);
  EXPECT_EQ(p.pickTier, 1);
  EXPECT_EQ(p.pickExp, 15);
}

TEST_F(PlayerOnlineTest, RemoteCopiesReplayWithoutCreditOrReports) {
  goOnline(0);
  fill(1, 5, 23, 25, kBlockStone);
  CPlayer& copy = game.player(2);
  copy.remote = copy.joined = true;

  // A replayed hit adds damage but stops short of breaking, even at damage 3, where a local dig
  // breaks the block.
  replayRemoteHit(copy, 4, 6);
  EXPECT_EQ(map->getDamage(4, 6), 1);
  map->setDamage(4, 6, 3);
  replayRemoteHit(copy, 4, 6);
  EXPECT_EQ(map->getBlock(4, 6), kBlockStone) << "a replayed hit never breaks";

  // A confirmed gunpowder break clears the cell and gives the copy one bomb. The remote blast
  // after it clears its cell without spending a bomb, and none of these calls reaches the link.
  map->setBlock(8, 7, kBlockGunpowder);
  applyConfirmedBreak(copy, 8, 7, kBlockGunpowder);
  EXPECT_EQ(map->getBlock(8, 7), kBlockAir);
  EXPECT_EQ(copy.bombs, 1);

  copy.bombs = 0;
  copy.remoteBlast(12, 15);
  EXPECT_EQ(map->getBlock(12, 15), kBlockAir);
  EXPECT_EQ(copy.bombs, 0);
  EXPECT_TRUE(link.events.empty());

  // Block ids removed by a remote blast are credited to the copy as pick progress and frenzy.
  const uint8_t removed[] = {kBlockStone, kBlockCopper, kBlockDiamond};
  creditBlastIds(copy, 12, 15, removed);
  EXPECT_EQ(copy.pickTier, 1);
  EXPECT_GT(copy.frenzy, 0);
}

// Online every miner starts near the same point, one cell apart, each on a cell's centre, so
// their name tags do not pile up; local games keep their wider spacing.
TEST_F(PlayerOnlineTest, OnlineMinersStartOneCellApart) {
  // The local slot is 2, yet every slot's start is checked: eight distinct columns between 1 and
  // 23, each x on a cell centre, with the safe point left at the map's spawn.
  goOnline(2);
  std::set<int> columns;
  for (int slot = 0; slot < kPlayerSlots; ++slot) {
    CPlayer& p = game.player(slot);
    p.reset();
    const int column = CMap::pixelToCell(p.x);
    EXPECT_DOUBLE_EQ(p.x, CMap::cellCentre(column, 0).x) << slot;
    EXPECT_DOUBLE_EQ(p.safeX, map->spawnPoint.x) << "the safe point stays the map's";
    columns.insert(column);
  }
  EXPECT_EQ(columns.size(), 8u);
  EXPECT_GE(*columns.begin(), 1);
  EXPECT_LE(*columns.rbegin(), 23);
}

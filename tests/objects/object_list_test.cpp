// The object lists: pending and live sequences, retirement over three updates, pausing.
#include "client/objects/object_list.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "client/core/client_app.hpp"
#include "client/core/scene.hpp"
#include "client/objects/object.hpp"
#include "client/objects/pop_damage.hpp"
#include "objects_fixture.hpp"

namespace {

// Logs its updates and draws; can spawn a child or retire on a chosen update.
struct Probe : CParticle {
  explicit Probe(std::vector<int>* log, int id) : log(log), id(id) {}
  void update() override {
    log->push_back(id);
    if (spawnOnUpdate) {
      spawnOnUpdate = false;
      child = new Probe(log, id * 10);
      addParticle(child);
    }
    if (retireOnAge >= 0 && age == retireOnAge) retire(*this);
  }
  void drawWorld() override { draws += 1; }
  void onDying() override { dyingCalls += 1; }
  std::vector<int>* log;
  int id;
  bool spawnOnUpdate = false;
  int retireOnAge = -1;
  Probe* child = nullptr;
  int draws = 0;
  int dyingCalls = 0;
};

using ObjectListTest = ObjectsTest;

}  // namespace

TEST_F(ObjectListTest, SpawnedDuringUpdateWaitsForTheNextFrame) {
  std::vector<int> log;
  auto* parent = new Probe(&log, 1);
  parent->spawnOnUpdate = true;
  addParticle(parent);
  EXPECT_EQ(particleList().pending().size(), 1u);

  updateObjects();
  drawObjectsWorld();
  ASSERT_NE(parent->child, nullptr);
  EXPECT_EQ(log, std::vector<int>({1}));
  EXPECT_EQ(parent->child->draws, 0) << "a pending object is not drawn";
  EXPECT_EQ(parent->child->age, 0);

  updateObjects();
  EXPECT_EQ(log, std::vector<int>({1, 1, 10}));
  EXPECT_EQ(parent->child->age, 1);
}

TEST_F(ObjectListTest, RetiredObjectIsNotDrawnAndDeletedThreeFramesLater) {
  std::vector<int> log;
  auto* a = new Probe(&log, 1);
  auto* b = new Probe(&log, 2);
  auto* c = new Probe(&log, 3);
  b->retireOnAge = 0;
  for (Probe* p : {a, b, c}) addParticle(p);

  updateObjects();  // b retires in its own update
  drawObjectsWorld();
  EXPECT_EQ(b->dying, 1);
  EXPECT_EQ(b->dyingCalls, 1);
  EXPECT_EQ(b->draws, 0);
  retire(*b);
  EXPECT_EQ(b->dyingCalls, 1) << "retiring twice calls onDying once";

  updateObjects();  // dying 2
  updateObjects();  // dying 3
  EXPECT_EQ(particleList().live().size(), 3u);
  log.clear();
  updateObjects();  // b is removed; c, behind it, must still be updated
  EXPECT_EQ(particleList().live().size(), 2u);
  EXPECT_EQ(log, std::vector<int>({1, 3}));
  EXPECT_EQ(a->age, 4);
  EXPECT_EQ(c->age, 4);
}

TEST_F(ObjectListTest, PausedFramesNeitherAgeNorPromote) {
  std::vector<int> log;
  auto* live = new Probe(&log, 1);
  addParticle(live);
  updateObjects();
  auto* waiting = new Probe(&log, 2);
  addParticle(waiting);

  scenes().scene = Leaderboard;
  scenes().lateCount = 1;  // no drawing here
  scenes().pauseState = scenes().prevPauseState = 1;
  for (int i = 0; i < 5; ++i) runFrame();
  EXPECT_EQ(live->age, 1);
  EXPECT_EQ(particleList().pending().size(), 1u);

  scenes().pauseState = 0;
  runFrame();  // takes effect from the next frame
  runFrame();
  EXPECT_EQ(live->age, 2);
  EXPECT_EQ(waiting->age, 1);
}

TEST_F(ObjectListTest, EightPlayersInSlotOrderWithOwnSources) {
  ASSERT_EQ(characterList().pending().size(), 8u);
  for (int slot = 0; slot < kPlayerSlots; ++slot) {
    EXPECT_EQ(characterList().pending()[static_cast<size_t>(slot)], &player(slot));
    EXPECT_EQ(player(slot).slot, slot);
  }
  EXPECT_EQ(&playerInputSource(0), &clientApp().input().sources[0]);
  EXPECT_EQ(&playerInputSource(1), &clientApp().input().sources[1]);
  // Sources 2 and 3 have no device without pads, so those slots are nobody's.
  EXPECT_EQ(&playerInputSource(2), &clientApp().input().emptySource);
  EXPECT_EQ(&playerInputSource(6), &clientApp().input().emptySource);
  EXPECT_TRUE(player(2).absent());
  EXPECT_FALSE(player(1).absent());
}

// Online the own miner is drawn after the others, so it stands in front of anyone sharing its
// cells, and its name tag over theirs.
TEST_F(ObjectListTest, TheOwnMinerIsDrawnLastOnline) {
  struct Drawn : CPlayer {
    Drawn(int slot, std::vector<int>* order) : CPlayer(slot), order(order) {}
    void update() override {}
    void drawWorld() override { order->push_back(slot); }
    void drawOverlay() override { order->push_back(100 + slot); }
    std::vector<int>* order;
  };
  std::vector<int> order;
  ObjectList list;  // owns and deletes the three
  Drawn* own = new Drawn(1, &order);
  list.add(new Drawn(0, &order));
  list.add(own);
  list.add(new Drawn(2, &order));
  list.update();
  list.drawWorld(own);
  list.drawOverlay(own);
  EXPECT_EQ(order, (std::vector<int>{0, 2, 1, 100, 102, 101}));
  order.clear();
  list.drawWorld();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2})) << "without an own miner, the list's order";
}

// A client built for a test has a world of its own: its objects neither see nor merge with the
// process's, and when it goes they go with it, pop-ups leaving their own game's registry.
TEST_F(ObjectListTest, AClientOfItsOwnKeepsItsObjectsApart) {
  CPlayer& miner = player(0);
  spawnPopup(&miner, 5, kPopDamage);
  {
    FreshClientApp own;
    EXPECT_FALSE(playersCreated());
    EXPECT_NE(&gameMap(), map.get());
    EXPECT_TRUE(popupRegistry().empty());
    spawnPopup(&miner, 7, kPopDamage);
    ASSERT_EQ(popupRegistry().size(), 1u);
    EXPECT_EQ(popupRegistry()[0]->value, 7) << "no merging across clients";
    EXPECT_EQ(particleList().pending().size(), 1u);
  }
  ASSERT_EQ(popupRegistry().size(), 1u);
  EXPECT_EQ(popupRegistry()[0]->value, 5);
  EXPECT_EQ(&player(0), &miner);
  EXPECT_EQ(&gameMap(), map.get());
}

// The object lists: pending and live sequences, retirement over three updates, pausing.
#include "client/game/objects/object_list.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "client/app/client_app.hpp"
#include "client/game/objects/object.hpp"
#include "client/game/objects/pop_damage.hpp"
#include "client/screens/scene.hpp"
#include "objects_fixture.hpp"

namespace {

// Logs its updates and draws; can spawn a child or retire on a chosen update.
struct Probe : CParticle {
  Probe(Game& game, std::vector<int>* log, int id) : CParticle(game), log(log), id(id) {}
  void update() override {
    log->push_back(id);
    if (spawnOnUpdate) {
      spawnOnUpdate = false;
      child = new Probe(game, log, id * 10);
      game.particles.add(child);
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
  auto* parent = new Probe(game, &log, 1);
  parent->spawnOnUpdate = true;
  game.particles.add(parent);
  EXPECT_EQ(game.particles.pending().size(), 1u);

  game.updateObjects();
  game.drawObjectsWorld();
  ASSERT_NE(parent->child, nullptr);
  EXPECT_EQ(log, std::vector<int>({1}));
  EXPECT_EQ(parent->child->draws, 0) << "a pending object is not drawn";
  EXPECT_EQ(parent->child->age, 0);

  game.updateObjects();
  EXPECT_EQ(log, std::vector<int>({1, 1, 10}));
  EXPECT_EQ(parent->child->age, 1);
}

TEST_F(ObjectListTest, RetiredObjectIsNotDrawnAndDeletedThreeFramesLater) {
  std::vector<int> log;
  auto* a = new Probe(game, &log, 1);
  auto* b = new Probe(game, &log, 2);
  auto* c = new Probe(game, &log, 3);
  b->retireOnAge = 0;
  for (Probe* p : {a, b, c}) game.particles.add(p);

  game.updateObjects();  // b retires in its own update
  game.drawObjectsWorld();
  EXPECT_EQ(b->dying, 1);
  EXPECT_EQ(b->dyingCalls, 1);
  EXPECT_EQ(b->draws, 0);
  retire(*b);
  EXPECT_EQ(b->dyingCalls, 1) << "retiring twice calls onDying once";

  game.updateObjects();  // dying 2
  game.updateObjects();  // dying 3
  EXPECT_EQ(game.particles.live().size(), 3u);
  log.clear();
  game.updateObjects();  // b is removed; c, behind it, must still be updated
  EXPECT_EQ(game.particles.live().size(), 2u);
  EXPECT_EQ(log, std::vector<int>({1, 3}));
  EXPECT_EQ(a->age, 4);
  EXPECT_EQ(c->age, 4);
}

// The client's frame runs the client's own game.
TEST_F(ObjectListTest, PausedFramesNeitherAgeNorPromote) {
  Game& clientGame = client->game();
  std::vector<int> log;
  auto* live = new Probe(clientGame, &log, 1);
  clientGame.particles.add(live);
  clientGame.updateObjects();
  auto* waiting = new Probe(clientGame, &log, 2);
  clientGame.particles.add(waiting);

  client->scenes().scene = Leaderboard;
  client->scenes().lateCount = 1;  // no drawing here
  client->scenes().pauseState = client->scenes().prevPauseState = 1;
  for (int i = 0; i < 5; ++i) client->frame();
  EXPECT_EQ(live->age, 1);
  EXPECT_EQ(clientGame.particles.pending().size(), 1u);

  client->scenes().pauseState = 0;
  client->frame();  // takes effect from the next frame
  client->frame();
  EXPECT_EQ(live->age, 2);
  EXPECT_EQ(waiting->age, 1);
  clientGame.particles.deleteAll();
}

TEST_F(ObjectListTest, EightPlayersInSlotOrderWithOwnSources) {
  ASSERT_EQ(game.characters.pending().size(), 8u);
  for (int slot = 0; slot < kPlayerSlots; ++slot) {
    EXPECT_EQ(game.characters.pending()[static_cast<size_t>(slot)], &game.player(slot));
    EXPECT_EQ(game.player(slot).slot, slot);
  }
  EXPECT_EQ(&game.playerInputSource(0), &game.input.sources[0]);
  EXPECT_EQ(&game.playerInputSource(1), &game.input.sources[1]);
  // Sources 2 and 3 have no device without pads, so those slots are nobody's.
  EXPECT_EQ(&game.playerInputSource(2), &game.input.emptySource);
  EXPECT_EQ(&game.playerInputSource(6), &game.input.emptySource);
  EXPECT_TRUE(game.player(2).absent());
  EXPECT_FALSE(game.player(1).absent());
}

// Online the own miner is drawn after the others, so it stands in front of anyone sharing its
// cells, and its name tag over theirs.
TEST_F(ObjectListTest, TheOwnMinerIsDrawnLastOnline) {
  struct Drawn : CPlayer {
    Drawn(Game& game, int slot, std::vector<int>* order) : CPlayer(game, slot), order(order) {}
    void update() override {}
    void drawWorld() override { order->push_back(slot); }
    void drawOverlay() override { order->push_back(100 + slot); }
    std::vector<int>* order;
  };
  std::vector<int> order;
  ObjectList list;  // owns and deletes the three
  Drawn* own = new Drawn(game, 1, &order);
  list.add(new Drawn(game, 0, &order));
  list.add(own);
  list.add(new Drawn(game, 2, &order));
  list.update();
  list.drawWorld(own);
  list.drawOverlay(own);
  EXPECT_EQ(order, (std::vector<int>{0, 2, 1, 100, 102, 101}));
  order.clear();
  list.drawWorld();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2})) << "without an own miner, the list's order";
}

// Every game has a world of its own: its objects neither see nor merge with another game's, and
// when it goes they go with it, pop-ups leaving their own game's registry.
TEST_F(ObjectListTest, AGameOfItsOwnKeepsItsObjectsApart) {
  CPlayer& miner = game.player(0);
  spawnPopup(&miner, 5, kPopDamage);
  {
    Game other{game.input, game.menuMouse, game.app, hud};
    EXPECT_FALSE(other.playersCreated());
    EXPECT_NE(&other.objectMap(), map.get());
    EXPECT_TRUE(other.popups.empty());
    other.particles.add(new CPopDamage(other, 7, &miner, kPopDamage));
    ASSERT_EQ(other.popups.size(), 1u);
    EXPECT_EQ(other.popups[0]->value, 7) << "no merging across games";
    EXPECT_EQ(other.particles.pending().size(), 1u);
  }
  ASSERT_EQ(game.popups.size(), 1u);
  EXPECT_EQ(game.popups[0]->value, 5);
  EXPECT_EQ(&game.player(0), &miner);
  EXPECT_EQ(&game.objectMap(), map.get());
}

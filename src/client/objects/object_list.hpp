// The character and particle lists that own every object of a game scene, the player table,
// and the per-frame update, touch test and two drawing passes over them.
//
// A new object waits in its list's pending sequence until the next updateObjects moves it to the
// live sequence; an object retires by setting dying to 1 and is deleted three updates later, so
// plain pointers to it stay valid while their holders notice and let go.
#pragma once
#include <array>
#include <vector>

#include "world/miner_rules.hpp"

class CMap;
class CObject;
class CPlayer;
struct InputSource;

class ObjectList {
 public:
  ObjectList() = default;
  ObjectList(const ObjectList&) = delete;
  ObjectList& operator=(const ObjectList&) = delete;
  ~ObjectList();

  void add(CObject* object) { pending_.push_back(object); }
  void update();
  // Draws every live object in list order, `last` after all the others.
  void drawWorld(const CObject* last = nullptr) const;
  void drawOverlay(const CObject* last = nullptr) const;
  void deleteAll();

  const std::vector<CObject*>& live() const { return live_; }
  const std::vector<CObject*>& pending() const { return pending_; }

 private:
  std::vector<CObject*> pending_;
  std::vector<CObject*> live_;
};

ObjectList& characterList();
ObjectList& particleList();

void addCharacter(CObject* object);
void addParticle(CObject* object);
// Marks the object as dying (once) and tells it.
void retire(CObject& object);

void updateObjects();
void touchObjects();
void drawObjectsWorld();
void drawObjectsOverlay();

// The eight players by slot; filled by createPlayers and never reordered.
CPlayer& player(int slot);
std::array<CPlayer*, kPlayerSlots>& playerTable();
bool playersCreated();

// Start-up: ties the objects to the client's world map and camera, then creates the eight
// players, resets them and adds them to the character list in slot order.
void createPlayers();
// The same over another world (a test's own map; null cameras read as 0).
void createPlayers(CMap* map, const double* camX, const double* camY);
// A fresh game: resets every player of the table.
void resetAllPlayers();
// The input source that steers the player of a slot (the empty source while nobody does).
const InputSource& playerInputSource(int slot);

// Deletes every object and empties the player table (a fresh process, for tests).
void deleteAllObjects();

// Object lists: pending and live sequences, retirement over three updates, drawing passes.
#include "client/objects/object_list.hpp"

#include "client/core/client_app.hpp"
#include "client/core/game.hpp"
#include "client/input/input.hpp"
#include "client/objects/object.hpp"
#include "client/objects/online_link.hpp"
#include "client/objects/player.hpp"
#include "client/objects/world_access.hpp"

namespace {
void makePlayers();
}  // namespace

// The destructor deletes every object the list still owns, the pending ones included.
ObjectList::~ObjectList() { deleteAll(); }

void ObjectList::update() {
  // Objects added since the last update join the live sequence behind the older ones, so an object
  // added during frame N gets its first update in frame N+1.
  live_.insert(live_.end(), pending_.begin(), pending_.end());
  pending_.clear();
  // Objects spawned during this walk land in pending_, so live_ only shrinks here, by the
  // deletions below, and an index walk neither skips nor repeats anything.
  for (size_t i = 0; i < live_.size();) {
    CObject* object = live_[i];
    // A dying value of 0 means active: only these are updated and aged. Retire sets it to 1, the
    // next two updates raise it to 2 and then 3, and the third update deletes the object.
    if (object->dying == 0) {
      object->update();
      object->age += 1;
    } else if (object->dying < 3) {
      object->dying += 1;
    } else {
      // The object is erased before it is deleted, and i is not advanced because the next object
      // has moved into slot i.
      live_.erase(live_.begin() + static_cast<std::ptrdiff_t>(i));
      delete object;
      continue;
    }
    ++i;
  }
}

// Two passes put `last` on top wherever it sits in the list. With no `last`, the first pass draws
// every active object in list order.
void ObjectList::drawWorld(const CObject* last) const {
  for (CObject* object : live_) {
    if (object->dying == 0 && object != last) object->drawWorld();
  }
  for (CObject* object : live_) {
    if (object->dying == 0 && object == last) object->drawWorld();
  }
}

// The overlay follows the same two-pass order as drawWorld, so the favoured object's overlay also
// lands on top.
void ObjectList::drawOverlay(const CObject* last) const {
  for (CObject* object : live_) {
    if (object->dying == 0 && object != last) object->drawOverlay();
  }
  for (CObject* object : live_) {
    if (object->dying == 0 && object == last) object->drawOverlay();
  }
}

void ObjectList::deleteAll() {
  // Destructors may look at the lists (a pop-up leaves its registry), so detach first.
  std::vector<CObject*> doomed;
  // After the swap live_ is already empty, so a destructor that reads the lists sees neither
  // sequence holding the objects being deleted.
  doomed.swap(live_);
  doomed.insert(doomed.end(), pending_.begin(), pending_.end());
  pending_.clear();
  for (CObject* object : doomed) delete object;
}

ObjectList& characterList() { return clientApp().game().characters; }
ObjectList& particleList() { return clientApp().game().particles; }

void addCharacter(CObject* object) { characterList().add(object); }
void addParticle(CObject* object) { particleList().add(object); }

void retire(CObject& object) {
  // A second retire of the same object returns here, so onDying runs once per object.
  if (object.dying != 0) return;
  object.dying = 1;
  object.onDying();
}

void updateObjects() {
  characterList().update();
  particleList().update();
}

// Only characters touch, and each unordered pair is tested once. Both sides are told, a first and
// then b.
void touchObjects() {
  const std::vector<CObject*>& live = characterList().live();
  for (size_t i = 0; i < live.size(); ++i) {
    for (size_t j = i + 1; j < live.size(); ++j) {
      CObject& a = *live[i];
      CObject& b = *live[j];
      // A retire inside an earlier onTouch shows up here, so a retired object takes part in no
      // later pair of the same call.
      if (a.dying != 0 || b.dying != 0) continue;
      double dx = a.x - b.x, dy = a.y - b.y;
      // The reach is the mean of the two touch sizes. With sizes 20 and 10 the reach is 15, and
      // the pair touches only while its distance is strictly below 15.
      double reach = (a.touchSize + b.touchSize) / 2;
      if (dx * dx + dy * dy < reach * reach) {
        a.onTouch(b);
        b.onTouch(a);
      }
    }
  }
}

namespace {
// Online, the own miner and its name are drawn over the others standing on the same cells.
const CObject* ownMiner() {
  const int slot = onlineLocalSlot();
  // Offline, or with a slot outside the table, there is no favoured object and characters draw in
  // plain list order.
  if (!isOnlineGame() || slot < 0 || slot >= kPlayerSlots) return nullptr;
  return playerTable()[static_cast<size_t>(slot)];
}
}  // namespace

void drawObjectsWorld() {
  characterList().drawWorld(ownMiner());
  particleList().drawWorld();
}

void drawObjectsOverlay() {
  characterList().drawOverlay(ownMiner());
  particleList().drawOverlay();
}

// There is no range or null check: the slot must be 0 to kPlayerSlots-1 and the players must
// already exist.
CPlayer& player(int slot) { return *playerTable()[static_cast<size_t>(slot)]; }
std::array<CPlayer*, kPlayerSlots>& playerTable() { return clientApp().game().players; }
// Slot 0 stands for the whole table, since makePlayers fills every slot in one loop and
// deleteAllObjects empties them together.
bool playersCreated() { return playerTable()[0] != nullptr; }

void createPlayers() {
  bindClientWorld();
  makePlayers();
}

void createPlayers(CMap* map, const double* camX, const double* camY) {
  bindGameWorld(map, camX, camY);
  makePlayers();
}

namespace {
void makePlayers() {
  for (int slot = 0; slot < kPlayerSlots; ++slot) {
    // The character list owns each player, and the table only keeps plain pointers to them.
    auto* p = new CPlayer(slot);
    playerTable()[static_cast<size_t>(slot)] = p;
    p->reset();
    addCharacter(p);
  }
}
}  // namespace

void resetAllPlayers() {
  // Before creation the table holds nulls, and calling reset through them would dereference null.
  if (!playersCreated()) return;
  for (CPlayer* p : playerTable()) p->reset();
}

const InputSource& playerInputSource(int slot) {
  if (slot < 0 || slot >= kPlayerSlots) return clientApp().input().emptySource;
  // Before the players exist, the slot's starting source is given instead.
  if (!playersCreated()) return startingInputSource(slot, false);
  return player(slot).inputSource();
}

void deleteAllObjects() {
  particleList().deleteAll();
  characterList().deleteAll();
  // characterList().deleteAll() has just deleted the players, so the table is cleared to keep it
  // from pointing at freed objects.
  playerTable().fill(nullptr);
}

// Object lists: pending and live sequences, retirement over three updates, drawing passes.
#include "client/game/objects/object_list.hpp"

#include <cstddef>

#include "client/game/objects/object.hpp"

ObjectList::~ObjectList() { deleteAll(); }

void ObjectList::update() {
  live_.insert(live_.end(), pending_.begin(), pending_.end());
  pending_.clear();
  // Objects spawned during this walk land in pending_, so live_ only shrinks here, by the
  // deletions below, and an index walk neither skips nor repeats anything.
  for (size_t i = 0; i < live_.size();) {
    CObject* object = live_[i];
    if (object->dying == 0) {
      object->update();
      object->age += 1;
    } else if (object->dying < 3) {
      object->dying += 1;
    } else {
      live_.erase(live_.begin() + static_cast<std::ptrdiff_t>(i));
      delete object;
      continue;
    }
    ++i;
  }
}

void ObjectList::drawWorld(const CObject* last) const {
  for (CObject* object : live_) {
    if (object->dying == 0 && object != last) object->drawWorld();
  }
  for (CObject* object : live_) {
    if (object->dying == 0 && object == last) object->drawWorld();
  }
}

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
  doomed.swap(live_);
  doomed.insert(doomed.end(), pending_.begin(), pending_.end());
  pending_.clear();
  for (CObject* object : doomed) delete object;
}

void retire(CObject& object) {
  if (object.dying != 0) return;
  object.dying = 1;
  object.onDying();
}

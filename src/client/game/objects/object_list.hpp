// The character and particle lists that own every object of a game scene: the per-frame update
// and the two drawing passes over one list.
//
// A new object waits in its list's pending sequence until the next update moves it to the
// live sequence; an object retires by setting dying to 1 and is deleted three updates later, so
// plain pointers to it stay valid while their holders notice and let go.
#pragma once
#include <array>
#include <vector>

#include "world/miner_rules.hpp"

class CObject;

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

// Marks the object as dying (once) and tells it.
void retire(CObject& object);

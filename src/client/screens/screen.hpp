// A screen of the client: what one scene updates and draws each frame. A screen never changes
// the scene itself; its update returns the transition it wants and the scene machine applies it.
#pragma once
#include "client/screens/scene_machine.hpp"

class ClientParts;

// A screen is built over the client it belongs to and reaches everything it uses through it.
class Screen {
 public:
  explicit Screen(ClientParts& client) : client_(client) {}
  virtual ~Screen() = default;
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // On every change to this screen's scene, also from the scene itself (an online game that
  // restarts changes to Playing again); from is the scene before. Out of a game, presence shows
  // no start time: that is what a screen does unless it says otherwise.
  virtual void enter(Scene from);
  virtual Transition update() = 0;
  virtual void draw() = 0;
  // When the scene changes to another one.
  virtual void leave() {}

 protected:
  ClientParts& client_;
};

// What every character has: health, defense, the defeated and destroyed states, and the rule by
// which it takes a hit.
#pragma once
#include <string>

#include "client/game/objects/object.hpp"

class CChar : public CObject {
 public:
  using CObject::CObject;

  // The hit after defense (at least 1), with push, pop-up and sound; nothing while
  // invulnerable or destroyed. sound: empty for the character's own hurt sound, "x" for none.
  virtual double takeDamage(double amount, double pushX, double pushY, const std::string& sound);

  double hp = 0.0;
  double maxHp = 0.0;
  double walkSpeed = 4.0;
  double defense = 0.0;
  bool defeated = false;
  bool spattered = false;
  int invulnerable = 0;  // frames
};

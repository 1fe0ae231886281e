// The character's damage rule.
#include "client/game/objects/char.hpp"

#include <algorithm>

#include "client/base/assets/sound.hpp"
#include "client/game/objects/pop_damage.hpp"

double CChar::takeDamage(double amount, double pushX, double pushY, const std::string& sound) {
  // Returns 0 with no push, pop-up or sound, so the caller can tell the hit did not land.
  if (invulnerable > 0 || spattered) return 0.0;
  // A body that is already down groans more quietly.
  double volume = hp <= 0 ? 0.7 : 1.0;
  // Defense can never cancel a hit: amount 5 against defense 9 deals 1; amount 12 deals 3.
  double dealt = std::max(1.0, amount - defense);
  hp -= dealt;
  vx += pushX;
  vy += pushY;
  spawnPopup(this, dealt, kPopDamage);
  if (sound.empty()) {
    playSoundAt(kind == 1 ? "damage_player" : "ballhit", volume, 1.0, x, y, 0.1);
  } else if (sound != "x") {
    playSoundAt(sound, volume, 1.0, x, y, 0.1);
  }
  return dealt;
}

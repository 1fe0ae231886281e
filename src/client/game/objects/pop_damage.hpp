// Floating numbers and labels that jump out of a character: damage, healing, experience, bombs
// and the diamond. Pop-ups of one character and kind that follow each other within a quarter
// second merge into one growing number.
#pragma once
#include <string>
#include <vector>

#include "client/game/objects/object.hpp"

class CChar;

enum PopKind : int { kPopDamage = 0, kPopExp = 1, kPopBomb = 2, kPopDiamond = 3, kPopNoBombs = 4 };

class CPopDamage : public CParticle {
 public:
  // Either a fresh pop-up, or one that its predecessor absorbed and that retires at once.
  CPopDamage(Game& game, double value, CChar* owner, int popKind);
  ~CPopDamage() override;

  void update() override;
  void drawOverlay() override;

  // What drawOverlay writes and in which colour and scale.
  std::string text() const;
  struct Look {
    int r, g, b;
    double scale;
  };
  Look look() const;

  double value;
  int popKind;
  CChar* owner;
  bool registered = false;
};

// Constructs a pop-up and hands it to the particle list of the owner's game.
void spawnPopup(CChar* owner, double value, int popKind);

// A sprite-sheet animation that plays once, additively, either where it was started or
// following an object, fading out over its second half.
#pragma once
#include <string>

#include "client/game/objects/object.hpp"

class CDupAnim : public CParticle {
 public:
  // Fixed at a place: a 7 × 1 sheet at 4 updates per frame.
  CDupAnim(Game& game, const std::string& imageName, double px, double py);
  // Following an object from its current position.
  CDupAnim(Game& game, CObject* follow, const std::string& imageName, int columns, int rows, int ticksPerFrame);
  ~CDupAnim() override = default;

  void update() override;
  void drawWorld() override;

  // Strength of the additive blend for the current frame and tick.
  int strength() const;

  int image = 0;
  int columns = 7, rows = 1;
  int frameWidth = 0, frameHeight = 0;
  CObject* follow = nullptr;
  double offsetY = 0.0;
  bool fade = true;
  int ticksPerFrame = 4;
  int frame = 0;
  int tick = 0;
  double scale = 1.0;

 private:
  void measure();
};

// Makes an animation following obj and hands it to the particle list of obj's game.
CDupAnim* spawnFollowingAnim(CObject* obj, const std::string& imageName, int columns, int rows, int ticksPerFrame,
                             double scale, double offsetY = 0.0);

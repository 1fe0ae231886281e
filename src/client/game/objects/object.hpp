// The root of everything that moves or animates in a game scene, and the base of the short-lived
// effects. The object lists own every object; see object_list.hpp for their life cycle.
#pragma once
#include <cstdint>

class Game;

class CObject {
 public:
  // Every object lives in one game: its map, camera, lists, players and host.
  explicit CObject(Game& g) : game(g) {}
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
  virtual ~CObject() = default;

  virtual void update() {}
  virtual void drawWorld() {}
  virtual void drawOverlay() {}
  virtual void onDying() {}
  virtual void onTouch(CObject& other) {}

  Game& game;

  // Clips the velocity (vx, vy) against the solid cells of the game map, sets the four contact
  // flags and writes the allowed velocity to rx, ry.
  void collideWithGrid(double& rx, double& ry);

  double x = 0.0, y = 0.0;
  double vx = 0.0, vy = 0.0;
  int32_t kind = 0;  // 1 for a player character
  int32_t age = 0;   // updates received
  double touchSize = 20.0;
  double width = 22.0, height = 28.0;
  bool hitLeft = false, hitRight = false, hitCeiling = false, onGround = false;
  uint8_t dying = 0;  // 0 alive; 1–3 retiring, deleted when it would pass 3
};

class CParticle : public CObject {
 public:
  using CObject::CObject;

  // Velocity times damping plus acceleration, then move.
  void stepMotion();
  // Retires the particle once its age has passed its lifetime.
  void retireWhenOld();

  int32_t lifetime = 20;
  double accelX = 0.0, accelY = 0.0;
  double dampX = 0.0, dampY = 0.0;
};

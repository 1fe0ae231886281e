// One world and everything that lives in it: the map, the objects and the eight players, the
// camera and the state of the game's flow.
#pragma once
#include <array>
#include <memory>
#include <vector>

#include "client/core/game_view.hpp"
#include "client/objects/object_list.hpp"
#include "client/world/map_draw.hpp"

class CMap;
class CPlayer;
class CPopDamage;
class OnlineLink;

class Game {
 public:
  Game();
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // The client's drawing map with its camera: the world of every game this client plays.
  CMapDraw map;
  // What makes the dust of a dig on the drawing map; set when the objects bind the map.
  DustSpawner dustSpawner = nullptr;

  // The world the objects walk, dig and light, and the camera corner that frames it: the
  // drawing map once the client binds it, or a test's own map. Null cameras read as 0.
  CMap* boundMap = nullptr;
  const double* boundCamX = nullptr;
  const double* boundCamY = nullptr;
  // The bound map; before anything is bound, an empty map of the game's own, so no object ever
  // meets a null map.
  CMap& objectMap();
  double cameraX() const { return boundCamX ? *boundCamX : 0.0; }
  double cameraY() const { return boundCamY ? *boundCamY : 0.0; }

  // The pop-ups that may still absorb newcomers. Declared before the lists, so the pop-ups
  // those delete can still leave it; the particles are deleted before the characters.
  std::vector<CPopDamage*> popups;
  ObjectList characters;
  ObjectList particles;
  // The eight players by slot, owned by the character list.
  std::array<CPlayer*, kPlayerSlots> players{};

  GameViewState view;

  // The online session's reporter and the local slot while it is in a game (null, −1 otherwise).
  OnlineLink* link = nullptr;
  int localSlot = -1;

 private:
  std::unique_ptr<CMap> fallbackMap_;
};

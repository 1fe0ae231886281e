// The world of the client: the map the objects see before one is bound.
#include "client/core/game.hpp"

#include "world/map.hpp"

Game::Game() = default;
Game::~Game() = default;

CMap& Game::objectMap() {
  if (boundMap) return *boundMap;
  if (!fallbackMap_) {
    fallbackMap_ = std::make_unique<CMap>();
    fallbackMap_->setupTable();
  }
  return *fallbackMap_;
}

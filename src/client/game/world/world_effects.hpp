// The view's side of the world's events: mine dust into the particle list and dig sounds placed
// where the dig was.
#pragma once
#include <memory>

#include "client/game/game_events.hpp"

class Game;

// Dust goes into the particle list of the game given.
std::unique_ptr<GameEvents> makeWorldEffects(Game& game);

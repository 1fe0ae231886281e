// One world and everything that lives in it: the map, the objects and the eight players, the
// camera and the state of the game's flow.
#pragma once

class Game {
 public:
};

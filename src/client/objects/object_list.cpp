#include "client/objects/object_list.hpp"

#include "client/input/input.hpp"

void createPlayers() {}
void resetAllPlayers() {}
void updateObjects() {}
void touchObjects() {}
void drawObjectsWorld() {}
void drawObjectsOverlay() {}
const InputSource& playerInputSource(int slot) { return sourceForSlot(slot); }

// The character and particle lists and the eight players.
#pragma once

struct InputSource;

void createPlayers();
void resetAllPlayers();
void updateObjects();
void touchObjects();
void drawObjectsWorld();
void drawObjectsOverlay();
// The input source that steers the player of a slot.
const InputSource& playerInputSource(int slot);

// Rules of the miners that the server checks as well as every client plays them: how many a
// world holds, how fast they fall, and the foothold put under one who is set down.
#pragma once

class CMap;

// Miners in one world, local or online: one per player slot 0–7.
inline constexpr int kPlayerSlots = 8;

// Added to a falling miner's vertical speed every frame, in pixels per frame.
inline constexpr double kGravity = 0.3;

// A miner set down in cell (cx, cy) over anything but solid ground gets a foothold block in the
// cell below; setBlock leaves bedrock and cells outside the shaft as they are.
void placeFoothold(CMap& map, int cx, int cy);

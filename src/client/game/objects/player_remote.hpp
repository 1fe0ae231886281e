// What the online session does to the miners when the server speaks: a remote player's hit
// replayed without breaking, a confirmed break, and the credit for a resolved blast.
#pragma once
#include <cstdint>
#include <span>

class CPlayer;

// Another player's pickaxe hit: cracks the cell with that player's power, never breaks it.
void replayRemoteHit(CPlayer& digger, int column, int row);
// The server confirmed a break by the digger: forced on this map unless the digger is the local
// miner (whose map already broke it), then the block's ore and item go to the digger.
void applyConfirmedBreak(CPlayer& digger, int column, int row, uint8_t removedId);
// The server's list of blocks a blast removed: each one's ore to the bomber, items at the centre.
void creditBlastIds(CPlayer& bomber, int column, int row, std::span<const uint8_t> removedIds);

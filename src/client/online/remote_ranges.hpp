// The ranges values from the wire are held to where they enter this client: whatever another
// player or a server sends, positions stay near the shaft, speeds and counters stay small, and
// cells lie in the grid, so nothing further on can overflow, index out of bounds or loop long.
#pragma once
#include <algorithm>

#include "protocol/messages.hpp"

class CMap;

namespace remote_range {

inline constexpr int kSideMarginPx = 640;     // beside the shaft's walls
inline constexpr int kSkyMarginPx = 3200;     // above the surface
inline constexpr int kRowsBelowEnd = 200;     // below the last row of terrain
inline constexpr double kMaxSpeed = 256.0;    // pixels per frame, far beyond any fall
inline constexpr int kMaxFrenzy = 1080;       // the longest frenzy any difficulty gives
inline constexpr int kMaxDamage = 4096;       // enough to destroy any miner the wire can describe
inline constexpr uint8_t kButtonMask = 0x3F;  // Left, Right, Up, Down, Jump, Dig

// A slot that names one of the players.
inline bool isSlot(int slot) { return slot >= 0 && slot < MAX_SLOTS; }
// The other way, out of this client: a cell number or counter held to the wire's 16 bits.
inline int16_t cellField(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Pixel positions, in the wire's fixed point.
int32_t wireX(int32_t x, const CMap& map);
int32_t wireY(int32_t y, const CMap& map);
// A cell row any message may name: the surface down to a little below the terrain.
bool rowInWorld(int row, const CMap& map);
bool columnInWorld(int column, const CMap& map);

void bringIntoRange(PlayerState& m, const CMap& map);
void bringIntoRange(PlayerLook& m);
void bringIntoRange(PlayerRespawn& m, const CMap& map);
void bringIntoRange(PlayerDamage& m);
void bringIntoRange(PingReport& m);
// The deepest row a JoinReply names.
int deepestRowInRange(int row, const CMap& map);

}  // namespace remote_range

// Rules of the miners that the server checks as well as every client plays them: how many a
// world holds, how fast they fall, the foothold put under one who is set down, and how far a
// pickaxe and a bomb can have grown from the ore credited to their miner.
#pragma once
#include <array>
#include <cstdint>

class CMap;

// Miners in one world, local or online: one per player slot 0–7.
inline constexpr int kPlayerSlots = 8;

// Added to a falling miner's vertical speed every frame, in pixels per frame.
inline constexpr double kGravity = 0.3;

// A miner set down in cell (cx, cy) over anything but solid ground gets a foothold block in the
// cell below; setBlock leaves bedrock and cells outside the shaft as they are.
void placeFoothold(CMap& map, int cx, int cy);

// The pickaxe tiers play reaches (0 wood … 12 adamantite; the drill pick needs more experience
// than play yields), the experience that climbs to each one and its hit's dig amount.
inline constexpr int kTopPickTier = 12;
inline constexpr std::array<int32_t, kTopPickTier + 1> kPickExpToReach{0,   9,   30,  63,  108,  192, 270,
                                                                       378, 528, 702, 900, 1155, 1440};
inline constexpr std::array<int32_t, kTopPickTier + 1> kPickDigAmount{1, 2, 3, 4, 5, 8, 10, 15, 20, 30, 45, 60, 100};

// Bombs: one goes off every kBombCooldownFrames at most; a diamond's frenzy lasts at most
// kLongestFrenzyFrames.
inline constexpr int kBombCooldownFrames = 60;
inline constexpr int kLongestFrenzyFrames = 1080;

// The most pickaxe experience one credit of ore level a can give: to the miner that broke it
// (own) or shared with another, at the most generous difficulty and from the lowest tier.
double mostPickExp(int ore, bool own);

// The highest pickaxe tier that credits can have raised a miner to: no tier above the best ore
// credited (a pickaxe climbs only on ore above its tier, one tier at a time), and no more
// tiers than the experience credited pays for.
int highestPickTier(int bestOre, double exp);

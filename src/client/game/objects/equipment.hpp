// The ladder of materials shared by the pickaxe and the armour: one row per tier.
#pragma once
#include <array>
#include <cstdint>

struct EquipmentTier {
  char name[16];       // material name (UTF-8), held in the row so the table is plain read-only data
  int32_t expToReach;  // experience to climb from the tier below to this one
  int32_t digAmount;   // pickaxe: damage one hit deals to a block
  double digDelay;     // pickaxe: frames added to the dig cooldown by a hit
  double swingTime;    // pickaxe: frames of one swing
  int32_t defense;     // armour: subtracted from every hit taken
  int32_t maxHp;       // armour: maximum health
  int32_t light;       // armour: strength of the lamp
};

inline constexpr int kTierCount = 20;
// The next tier needs at least this much experience: the ladder has ended.
inline constexpr int32_t kUnreachableExp = 1000000;

const std::array<EquipmentTier, kTierCount>& tierTable();
// The row of a tier. A tier outside the table (only a corrupt remote look can carry one) reads
// as the nearest row.
const EquipmentTier& tierRow(int tier);

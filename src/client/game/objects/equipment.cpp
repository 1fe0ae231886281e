// The tier table.
#include "client/game/objects/equipment.hpp"

#include <algorithm>

namespace {
// Pads the array out to kTierCount rows past the last material; like that row it needs
// kUnreachableExp.
constexpr EquipmentTier kFiller{"", kUnreachableExp, 100, 8, 10, 50, 99990, 30};

// Row n is tier n; expToReach is the cost of stepping up into that row, so row 0 costs 0.
constexpr std::array<EquipmentTier, kTierCount> kTiers{{
    {"木", 0, 1, 14, 14, 2, 100, 6},
    {"アルミ", 9, 2, 12, 12, 5, 110, 7},
    {"ドウ", 30, 3, 11, 11, 9, 130, 8},
    {"ナマリ", 63, 4, 10, 10, 13, 150, 9},
    {"テツ", 108, 5, 9, 9, 18, 170, 10},
    {"シルバー", 192, 8, 8, 8, 24, 200, 11},
    {"ゴールド", 270, 10, 7, 7, 31, 230, 12},
    {"プラチナ", 378, 15, 6, 6, 39, 260, 13},
    {"コバルト", 528, 20, 5, 5, 49, 300, 15},
    {"ミスリル", 702, 30, 4.5, 4.5, 60, 340, 17},
    {"チタン", 900, 45, 4, 4, 75, 390, 19},
    {"オリハル", 1155, 60, 3.5, 3.5, 95, 440, 21},
    {"アダマン", 1440, 100, 3, 3, 120, 500, 23},
    {"ドリピック", kUnreachableExp, 200, 2, 2, 150, 1000, 25},
    kFiller,
    kFiller,
    kFiller,
    kFiller,
    kFiller,
    kFiller,
}};
}  // namespace

const std::array<EquipmentTier, kTierCount>& tierTable() { return kTiers; }

// Clamps before indexing: tier −3 reads row 0, tier 25 reads row 19.
const EquipmentTier& tierRow(int tier) { return kTiers[static_cast<size_t>(std::clamp(tier, 0, kTierCount - 1))]; }

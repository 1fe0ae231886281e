// The block type table: what every block id means (how it digs, what it yields, how it
// looks and sounds). Built identically by the client and the server.
#pragma once
#include <array>
#include <cstdint>
#include <string>

// What a block does to movement and digging. Fluids (negative kinds) are passed through and
// only a blast removes them.
enum BlockKind : int32_t {
  kKindSolid = 1,
  kKindAir = 0,
  kKindLava = -1,
  kKindAcid = -2,
  kKindWater = -3,
};

// The block ids a generated world uses; ids 26–255 keep the default record.
enum BlockId : uint8_t {
  kBlockAir = 0,
  kBlockDirt = 1,
  kBlockStone = 2,
  kBlockBauxite = 3,
  kBlockCopper = 4,
  kBlockLead = 5,
  kBlockIron = 6,
  kBlockSilver = 7,
  kBlockGold = 8,
  kBlockBedrock = 9,
  kBlockHardRock = 10,
  kBlockPlutonic = 11,
  kBlockObsidian = 12,
  kBlockMarble = 13,
  kBlockPlatinum = 14,
  kBlockCobalt = 15,
  kBlockMithril = 16,
  kBlockTitanium = 17,
  kBlockOrichalcum = 18,
  kBlockAdamantite = 19,
  kBlockLava = 20,
  kBlockRevive = 21,
  kBlockGunpowder = 22,
  kBlockWater = 23,
  kBlockAcid = 24,
  kBlockDiamond = 25,
};

// Every block write leaves a cell holding bedrock as it is; the shaft walls are bedrock.
inline constexpr uint8_t bedrockId = kBlockBedrock;
// The block put under a miner who is set down over nothing.
inline constexpr uint8_t footholdId = kBlockMarble;

inline constexpr int kBlockTypeCount = 256;

// The tint of a block's dust, kept as its three components.
struct BlockColour {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  friend bool operator==(const BlockColour&, const BlockColour&) = default;
};

// One record per block id. The defaults are what ids outside the table get: a plain solid
// block of durability 4 with no picture and no sound.
struct BlockType {
  std::string name;   // UTF-8; shown at the dig cursor
  std::string image;  // chip image name; empty for air
  std::string sound;  // dig sound name; empty for air
  int32_t kind = kKindSolid;
  int32_t durability = 4;
  int32_t ore = 0;  // 1 bauxite … 12 adamantite, credited when the block breaks
  BlockColour colour;
  int32_t minPower = 0;
  int32_t item = 0;  // 1 revive, 2 gunpowder, 3 diamond

  bool isSolid() const { return kind > 0; }
  bool isFluid() const { return kind < 0; }
};

using BlockTable = std::array<BlockType, kBlockTypeCount>;

// Resets all 256 records to the defaults and fills ids 0–25.
void fillBlockTable(BlockTable& table);

// The 26 block types of the world; every other id keeps the default record.
#include "world/block_type.hpp"

namespace {

// One line of the table below, in its column order. fillBlockTable copies it into the record for
// its id.
struct BlockRow {
  uint8_t id;
  const char* name;
  const char* image;
  const char* sound;
  int32_t kind;
  int32_t durability;
  int32_t ore;
  // Copied as it stands; block_type.hpp documents no meaning for it.
  int32_t minPower;
  // Which item the block is: 1 revive, 2 gunpowder, 3 diamond, and 0 for none.
  int32_t item;
  // The tint of the block's dust.
  BlockColour colour;
};

// clang-format off
constexpr BlockRow kBlockRows[] = {
  // id  name              image        sound           kind        dur  ore pow item colour
  { 0, "空気",           "",          "",             kKindAir,     4,  0,   0, 0, {0, 0, 0}},
  { 1, "土",             "dirt01",    "mine_dirt01",  kKindSolid,   2,  0,   0, 0, {144, 70, 21}},
  { 2, "石",             "stone01",   "mine_stone01", kKindSolid,   4,  0,   0, 0, {79, 73, 117}},
  { 3, "ボーキ",         "dirt02",    "mine_dirt01",  kKindSolid,   2,  1,   0, 0, {124, 9, 1}},
  { 4, "ドウ",           "ore01",     "mine_stone01", kKindSolid,   4,  2,   0, 0, {202, 132, 95}},
  { 5, "ナマリ",         "ore02",     "mine_stone01", kKindSolid,   7,  3,   1, 0, {106, 127, 125}},
  { 6, "テツ",           "ore03",     "mine_stone01", kKindSolid,  12,  4,   2, 0, {252, 196, 128}},
  { 7, "シルバー",       "ore04",     "mine_stone01", kKindSolid,  18,  5,   2, 0, {225, 225, 185}},
  { 8, "ゴールド",       "ore05",     "mine_stone01", kKindSolid,  25,  6,   3, 0, {237, 237, 92}},
  { 9, "岩盤",           "bedrock01", "mine_stone01", kKindSolid, 127,  0, 127, 0, {20, 20, 20}},
  {10, "固い岩",         "stone04",   "mine_stone01", kKindSolid,  10,  0,   3, 0, {32, 53, 31}},
  {11, "深成岩",         "stone02",   "mine_stone01", kKindSolid,  40,  0,   5, 0, {67, 61, 76}},
  {12, "黒曜石",         "stone03",   "mine_stone01", kKindSolid, 160,  0,   9, 0, {42, 13, 75}},
  {13, "大理石",         "stone05",   "mine_stone01", kKindSolid,  70,  0,   7, 0, {87, 97, 117}},
  {14, "プラチナ",       "ore06",     "mine_stone01", kKindSolid,  35,  7,   3, 0, {230, 230, 230}},
  {15, "コバルト",       "ore07",     "mine_stone01", kKindSolid,  50,  8,   6, 0, {87, 99, 255}},
  {16, "ミスリル",       "ore08",     "mine_stone01", kKindSolid,  80,  9,   6, 0, {74, 255, 78}},
  {17, "チタン",         "ore09",     "mine_stone01", kKindSolid, 120, 10,   7, 0, {179, 93, 241}},
  {18, "オリハルコン",   "ore10",     "mine_stone01", kKindSolid, 180, 11,   8, 0, {113, 154, 125}},
  {19, "アダマンタイト", "ore11",     "mine_stone01", kKindSolid, 250, 12,  11, 0, {245, 96, 103}},
  {20, "溶岩",           "lava01",    "water01",      kKindLava,    4,  0,   0, 0, {255, 27, 8}},
  {21, "リバイブ",       "item01",    "mine_glass01", kKindSolid,   5,  0,   0, 1, {0, 255, 0}},
  {22, "火薬",           "item02",    "mine_dirt01",  kKindSolid,  10,  0,   0, 2, {180, 180, 180}},
  {23, "水",             "water01",   "water01",      kKindWater,   4,  0,   0, 0, {0, 102, 225}},
  {24, "強酸",           "water02",   "water01",      kKindAcid,    4,  0,   0, 0, {124, 33, 255}},
  {25, "ダイヤモンド",   "diamond01", "mine_glass01", kKindSolid,  10,  0,   0, 3, {108, 210, 250}},
};
// clang-format on

}  // namespace

// The whole table is reset first, so calling this again on a table already in use leaves no stale
// record. Ids absent from kBlockRows (26 to 255) keep the default: a solid block of durability 4
// with no image and no sound.
void fillBlockTable(BlockTable& table) {
  table.fill(BlockType{});
  for (const BlockRow& row : kBlockRows) {
    // The id is a uint8_t, so it always falls inside the 256 records. If two rows named the same
    // id, the later row would win.
    BlockType& type = table[row.id];
    type.name = row.name;
    type.image = row.image;
    type.sound = row.sound;
    type.kind = row.kind;
    type.durability = row.durability;
    type.ore = row.ore;
    type.colour = row.colour;
    type.minPower = row.minPower;
    type.item = row.item;
  }
}

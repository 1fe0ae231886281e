// Costs of the world code that runs inside a frame: a generation batch, a dig, a lamp's flood.
#include <benchmark/benchmark.h>

#include <memory>

#include "common/random.hpp"
#include "world/map.hpp"

namespace {

std::unique_ptr<CMap> makeWorld() {
  seedRandom(42);
  auto map = std::make_unique<CMap>();
  map->setupTable();
  map->newWorld();
  return map;
}

// Darkens the rows a flood of the given level can reach, so every run does the full work.
void darken(CMap& map, int y, int level) {
  for (int row = y - level; row <= y + level; ++row)
    for (int x = 0; x < map.width; ++x) map.setLight(x, row, 0);
}

}  // namespace

// One 100-row batch of both passes, starting at the given depth.
static void BM_GenerationBatch(benchmark::State& state) {
  auto map = makeWorld();
  const int start = static_cast<int>(state.range(0));
  map->fillBase(start + 100, 100);  // the rows below that the shapes reach into
  for (auto _ : state) {
    map->fillBase(start, 100);
    map->placeFeatures(start, 100);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GenerationBatch)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(1500)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond);

// One pickaxe hit on stone; every fourth hit breaks it and a new stone is put back.
static void BM_Dig(benchmark::State& state) {
  auto map = makeWorld();
  map->setBlock(12, 300, kBlockStone);
  for (auto _ : state) {
    if (map->dig(12, 300, 0, 1) == 2) map->setBlock(12, 300, kBlockStone);
  }
}
BENCHMARK(BM_Dig);

static void BM_SpreadLightOpenAir(benchmark::State& state) {
  auto map = makeWorld();
  map->clearWorld();  // all air
  for (auto _ : state) {
    darken(*map, 500, 25);
    map->spreadLight(12, 500, 25);
  }
}
BENCHMARK(BM_SpreadLightOpenAir)->Unit(benchmark::kMicrosecond);

static void BM_SpreadLightInRock(benchmark::State& state) {
  auto map = makeWorld();
  map->clearWorld();
  for (int y = 450; y <= 550; ++y)
    for (int x = 0; x < map->width; ++x) map->setBlock(x, y, kBlockStone);
  for (auto _ : state) {
    darken(*map, 500, 25);
    map->spreadLight(12, 500, 25);
  }
}
BENCHMARK(BM_SpreadLightInRock)->Unit(benchmark::kMicrosecond);

// The usual lamp: the same flood again from a cell it already lit.
static void BM_SpreadLightRepeated(benchmark::State& state) {
  auto map = makeWorld();
  map->clearWorld();
  map->spreadLight(12, 500, 25);
  for (auto _ : state) map->spreadLight(12, 500, 25);
}
BENCHMARK(BM_SpreadLightRepeated);

// The darkening alone, to subtract from the two floods above.
static void BM_DarkenOnly(benchmark::State& state) {
  auto map = makeWorld();
  for (auto _ : state) {
    darken(*map, 500, 25);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DarkenOnly);

// The computer miner's decision work over whole games, per miner per frame, and its worst frame.
// With DOLVEK_SEED_TABLE=1 it also plays the ten seeds of the table the computer is measured by.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "computer_game.hpp"

namespace {

constexpr int kFrameLimit = 200000;

void reportGame(benchmark::State& state, const ComputerGameResult& r) {
  state.counters["avg_ms_per_miner_frame"] = r.minerFrames ? r.decisionMs / r.minerFrames : 0.0;
  state.counters["worst_frame_ms"] = r.worstMs;
  state.counters["deepest_m"] = r.deepestMetres;
  state.counters["game_frames"] = r.frames;
}

// One whole game: four miners on Easy, and one on Normal.
void BM_ComputerDecisionsWholeGame(benchmark::State& state) {
  const int miners = static_cast<int>(state.range(0));
  const int difficulty = static_cast<int>(state.range(1));
  ComputerGameResult r;
  for (auto _ : state) r = playComputerGame(1, miners, difficulty, kFrameLimit);
  reportGame(state, r);
}
BENCHMARK(BM_ComputerDecisionsWholeGame)->Args({4, 0})->Args({1, 1})->Iterations(1)->Unit(benchmark::kMillisecond);

const char* resultName(int result) { return result == 2 ? "world_end" : result == 1 ? "defeated" : "running"; }

// The table: seeds 1–10, one miner on Normal and on Easy, four on Easy.
void BM_ComputerSeedTable(benchmark::State& state) {
  for (auto _ : state) {
    const int setups[3][2] = {{1, 1}, {1, 0}, {4, 0}};
    for (const auto& setup : setups) {
      for (uint32_t seed = 1; seed <= 10; ++seed) {
        const ComputerGameResult r = playComputerGame(seed, setup[0], setup[1], kFrameLimit);
        std::printf("table: miners=%d difficulty=%d seed=%u result=%s deepest_m=%d frames=%d ended_by=%s\n", setup[0],
                    setup[1], seed, resultName(r.result), r.deepestMetres, r.frames, r.endedBy);
        std::fflush(stdout);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("DOLVEK_SEED_TABLE"))
    benchmark::RegisterBenchmark("BM_ComputerSeedTable", BM_ComputerSeedTable)->Iterations(1)->Unit(benchmark::kSecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

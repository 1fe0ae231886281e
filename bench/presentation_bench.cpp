// Cost of drawing the world in the software renderer: background, cells and light for one
// full screen, at the surface and deep underground, and a menu's worth of cached labels.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "client/base/assets/images.hpp"
#include "client/base/assets/sprite_sets.hpp"
#include "client/base/assets/text.hpp"
#include "client/game/world/map_draw.hpp"
#include "common/random.hpp"
#include "platform/draw.hpp"
#include "platform/system.hpp"
#include "platform/window.hpp"

namespace {

std::string resourceRoot() {
  for (const char* root : {"./res", "../game/res", "./game/res"}) {
    if (std::filesystem::exists(std::string(root) + "/chip")) return root;
  }
  return "./res";
}

CMapDraw& benchMap() {
  static CMapDraw* map = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    plat::RunOptions ro;
    ro.headless = true;
    plat::init(ro);
    plat::openWindow(plat::WindowConfig{});
    loadImages(resourceRoot());
    makeSpriteSets();
    registerFonts(resourceRoot());
    seedRandom(5);
    auto* m = new CMapDraw;
    m->setupTable();
    m->newWorld();
    for (int y = 297; y <= 303; ++y)
      for (int x = 6; x <= 18; ++x) m->setBlock(x, y, 0);
    m->spreadLight(12, 300, 12);
    return m;
  }();
  return *map;
}

// Draws are batched: reading one pixel makes the renderer finish the frame's work.
void finish() { benchmark::DoNotOptimize(plat::readTargetPixels(0, 0, 1, 1)); }

void drawWorld(benchmark::State& state, double camY) {
  CMapDraw& map = benchMap();
  map.camY = camY;
  int frame = 0;
  for (auto _ : state) {
    map.drawBackground();
    map.drawMap(frame++);
    map.drawLight();
    finish();
  }
}

void BM_WorldAtSurface(benchmark::State& state) { drawWorld(state, -480.0); }
void BM_WorldAtRow300(benchmark::State& state) { drawWorld(state, 300 * 32 - 300); }

void BM_MenuLabels(benchmark::State& state) {
  benchMap();
  const char* labels[] = {"はじめる", "オンライン", "設定", "ランキング", "終了", "Dolvek"};
  for (auto _ : state) {
    for (int i = 0; i < 12; ++i)
      drawText(400, 100 + 40 * i, plat::rgb(255, 255, 255), fontHandle(1), 0, 1.0, 1.0, labels[i % 6]);
    finish();
  }
}

// A miner on the move: the camera crosses a cell every frame and the light changes with it.
void BM_WorldAtRow300Moving(benchmark::State& state) {
  CMapDraw& map = benchMap();
  int frame = 0;
  for (auto _ : state) {
    map.camY = 300 * 32 - 300 + 32 * (frame % 4) + 0.5 * frame;
    map.drawBackground();
    map.drawMap(frame++);
    map.drawLight();
    finish();
  }
}

BENCHMARK(BM_WorldAtSurface)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldAtRow300Moving)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldAtRow300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuLabels)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
// The three layers one by one, deep underground.
void BM_Layer(benchmark::State& state) {
  CMapDraw& map = benchMap();
  map.camY = 300 * 32 - 300;
  int frame = 0;
  for (auto _ : state) {
    if (state.range(0) == 0) map.drawBackground();
    if (state.range(0) == 1) map.drawMap(frame++);
    if (state.range(0) == 2) map.drawLight();
    finish();
  }
}
BENCHMARK(BM_Layer)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
}  // namespace

// The world of the client: the map the objects see before one is bound, and the passes over
// the object lists and the player table.
#include "client/game/game.hpp"

#include "client/base/input/input.hpp"
#include "client/game/objects/object.hpp"
#include "client/game/objects/player.hpp"
#include "world/map.hpp"

Game::Game(InputState& in, const MenuMouseState& mouse, const AppState& appState, HudScreen& hudScreen)
    : input(in), menuMouse(mouse), app(appState), hud(hudScreen) {}
Game::~Game() = default;

// The fallback map is made once, on first need, with its table set up before any object reads it,
// and it is kept even after a map is bound.
CMap& Game::objectMap() {
  if (boundMap) return *boundMap;
  if (!fallbackMap_) {
    fallbackMap_ = std::make_unique<CMap>();
    fallbackMap_->setupTable();
  }
  return *fallbackMap_;
}

void Game::updateObjects() {
  characters.update();
  particles.update();
}

void Game::touchObjects() {
  const std::vector<CObject*>& live = characters.live();
  // Starting j at i + 1 tests each pair once, and both objects get onTouch. Reach is the mean of
  // the two touch sizes, compared squared: sizes 20 and 30 give reach 25, so they touch when dx² +
  // dy² < 625.
  for (size_t i = 0; i < live.size(); ++i) {
    for (size_t j = i + 1; j < live.size(); ++j) {
      CObject& a = *live[i];
      CObject& b = *live[j];
      if (a.dying != 0 || b.dying != 0) continue;
      double dx = a.x - b.x, dy = a.y - b.y;
      double reach = (a.touchSize + b.touchSize) / 2;
      if (dx * dx + dy * dy < reach * reach) {
        a.onTouch(b);
        b.onTouch(a);
      }
    }
  }
}

namespace {
// Online, the own miner and its name are drawn over the others standing on the same cells.
const CObject* ownMiner(Game& game) {
  const int slot = game.localSlot;
  // Offline, or with no valid local slot, nobody is drawn on top.
  if (!game.online() || slot < 0 || slot >= kPlayerSlots) return nullptr;
  return game.players[static_cast<size_t>(slot)];
}
}  // namespace

void Game::drawObjectsWorld() {
  characters.drawWorld(ownMiner(*this));
  particles.drawWorld();
}

void Game::drawObjectsOverlay() {
  characters.drawOverlay(ownMiner(*this));
  particles.drawOverlay();
}

void Game::createPlayers() { createPlayers(&map, &map.camX, &map.camY); }

void Game::createPlayers(CMap* world, const double* camX, const double* camY) {
  // The world is bound before any player is built or reset, so objectMap already returns it during
  // reset.
  bindWorld(world, camX, camY);
  for (int slot = 0; slot < kPlayerSlots; ++slot) {
    auto* p = new CPlayer(*this, slot);
    players[static_cast<size_t>(slot)] = p;
    p->reset();
    characters.add(p);
  }
}

void Game::resetAllPlayers() {
  if (!playersCreated()) return;
  for (CPlayer* p : players) p->reset();
}

const InputSource& Game::playerInputSource(int slot) {
  if (slot < 0 || slot >= kPlayerSlots) return input.emptySource;
  // Before the players exist, the starting source for the slot is used instead.
  if (!playersCreated()) return startingInputSource(*this, slot, false);
  return player(slot).inputSource();
}

void Game::deleteAllObjects() {
  particles.deleteAll();
  characters.deleteAll();
  // The character list owned the players, so the table is nulled and playersCreated turns false.
  players.fill(nullptr);
}

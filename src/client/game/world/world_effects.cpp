// Dust and dig sounds for the world's events.
#include "client/game/world/world_effects.hpp"

#include "client/base/assets/sound.hpp"
#include "client/game/world/mine_dust.hpp"

namespace {
// Each event is forwarded to the dust and sound helpers; the object holds a reference to the game,
// so the game must outlive it.
class WorldEffects : public GameEvents {
 public:
  explicit WorldEffects(Game& game) : game_(game) {}

  void dust(const CMap& map, double px, double py, int blockId, int result, DigMode mode) override {
    spawnMineDust(game_, map, px, py, blockId, result, mode);
  }
  void digSound(const std::string& name, double volume, double px, double py) override {
    playSoundAt(name, volume, 1.0, px, py, 0.2);
  }

 private:
  Game& game_;
};
}  // namespace

// The caller owns the returned events object.
std::unique_ptr<GameEvents> makeWorldEffects(Game& game) { return std::make_unique<WorldEffects>(game); }

// Looking, planning and steering: the computer's hands on the eight actions.
#include "client/game/computer/computer_miner.hpp"

#include <cmath>

#include "client/game/computer/sight.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/player.hpp"
#include "world/blast.hpp"

namespace {
// Close enough to a cell's centre to dig straight down or to stop walking.
constexpr double kCentred = 5.0;

// Collects what planRoute needs from the miner. Frenzy divides the dig delay by 1.5 (30 becomes
// 20) and feeds blastPower. partnerDown is set when any other joined player is defeated.
Digger diggerOf(const CPlayer& p) {
  Digger d;
  const bool frenzy = p.frenzy > 0;
  d.power = p.digPower();
  d.pickTier = p.pickTier;
  d.armourTier = p.armourTier;
  d.digAmount = p.pickaxe().digAmount;
  d.digDelay = p.pickaxe().digDelay / (frenzy ? 1.5 : 1.0);
  d.bombs = p.bombs;
  d.blastPower = blastPower(p.pickTier, frenzy);
  d.hp = p.hp;
  d.maxHp = p.maxHp;
  d.defense = p.defense;
  d.damageFactor = difficultyRules(p.game.objectMap()).damageFactor;
  for (const CPlayer* other : p.game.players) {
    if (other && other != &p && other->joined && other->defeated) d.partnerDown = true;
  }
  return d;
}
}  // namespace

ComputerControl::ComputerControl(const CPlayer& miner, bool startsGame) : miner_(miner), startsGame_(startsGame) {}

// Frames an action has been held, counted in beginFrame; an index outside the actions gives 0.
int ComputerControl::held(int action) const {
  return action >= 0 && action < kActionCount ? holds_[static_cast<size_t>(action)] : 0;
}

bool ComputerControl::joinPressed() const {
  const GameStage stage = miner_.game.host().stage();
  // Joins whenever the game is Playing; in the lobby, only a control made to start the game
  // presses join.
  return stage == GameStage::Playing || (startsGame_ && stage == GameStage::Lobby);
}

Route ComputerControl::think() const {
  const CPlayer& p = miner_;
  const CMap& map = p.game.objectMap();
  const int cx = CMap::pixelToCell(p.x), cy = CMap::pixelToCell(p.y);
  // Plans from the miner's own cell, with a sight taken from the camera position and the miner's
  // row.
  const Sight sight = Sight::look(map, p.game.cameraY(), cy);
  return planRoute(sight, map.blockTable(), diggerOf(p), cx, cy);
}

void ComputerControl::beginFrame() {
  frame_ += 1;
  std::array<bool, kActionCount> want{};
  const CPlayer& p = miner_;
  // A miner that has not joined, is defeated, has finished or is falling wants nothing, so every
  // hold drops back to 0.
  const bool playing = p.joined && !p.defeated && !p.reachedEnd && p.fallFrames == 0;
  if (playing) {
    // The miners look in turn, so four of them spread their thinking over the frames.
    if ((frame_ + p.slot) % kThinkFrames == 0) {
      pending_ = think();
      pendingFromX_ = CMap::pixelToCell(p.x);
      pendingFromY_ = CMap::pixelToCell(p.y);
      // A fresh plan waits kReactionFrames before it replaces the route. The cell it was planned
      // from is kept, because step 0 starts there.
      pendingAt_ = frame_ + kReactionFrames;
      plans_ += 1;
      cellsSettled_ += pending_.expanded;
    }
    // Only the frame equal to pendingAt_ adopts the plan, restarting at step 0; a newer plan taken
    // before then overwrites the pending one.
    if (pendingAt_ == frame_) {
      current_ = pending_;
      fromX_ = pendingFromX_;
      fromY_ = pendingFromY_;
      step_ = 0;
    }
    steer(want);
  }
  // A wanted action counts up each frame it stays wanted, so 1 means it was pressed this frame. An
  // action not wanted resets to 0.
  for (int a = 0; a < kActionCount; ++a) holds_[a] = want[a] ? holds_[a] + 1 : 0;
}

int ComputerControl::currentStep(int cx, int cy) {
  // Searches forward from the current step, so the route never goes back. Step i starts where step
  // i−1 ended, or at the planned-from cell for step 0.
  for (int i = step_; i < current_.length; ++i) {
    const int fx = i == 0 ? fromX_ : current_.steps[i - 1].x;
    const int fy = i == 0 ? fromY_ : current_.steps[i - 1].y;
    if (fx == cx && fy == cy) return step_ = i;
  }
  // Between the cells of a step (falling, or still walking over) the step goes on.
  if (step_ < current_.length) {
    const RouteStep& s = current_.steps[step_];
    if (!(s.x == cx && s.y == cy)) return step_;
  }
  // Also -1 when the route is used up, or when the miner stands on the current step's target cell
  // but that cell starts no later step.
  return -1;
}

void ComputerControl::steer(std::array<bool, kActionCount>& want) {
  const CPlayer& p = miner_;
  const CMap& map = p.game.objectMap();
  const int cx = CMap::pixelToCell(p.x), cy = CMap::pixelToCell(p.y);
  // Presses toward the column's centre, column × 32 + 16 (column 3 gives x 112), and reports
  // whether the miner is within 5 pixels of it.
  auto walkTo = [&](int column) {
    const double dx = column * 32.0 + 16.0 - p.x;
    if (dx < -kCentred) want[kActionLeft] = true;
    if (dx > kCentred) want[kActionRight] = true;
    return std::fabs(dx) <= kCentred;
  };
  auto digDown = [&]() {
    // Digs only once centred over its own column; until then it only walks.
    if (!walkTo(cx)) return;
    want[kActionDown] = true;
    want[kActionDig] = true;
  };

  const int i = current_.found ? currentStep(cx, cy) : -1;
  if (i < 0) {
    // No route, or off it until the next look: keep digging down where it stands.
    if (p.onGround) digDown();
    return;
  }
  const RouteStep& s = current_.steps[i];
  const int fx = i == 0 ? fromX_ : current_.steps[i - 1].x;
  const int fy = i == 0 ? fromY_ : current_.steps[i - 1].y;
  const int tx = fx + s.dx, ty = fy + s.dy;
  // Solidity is taken at the step's target cell, from the start cell plus the step's offset.
  const bool solid = map.blockType(map.getBlock(tx, ty)).isSolid();
  const bool inFluid = p.fluidFrames > 0;

  switch (s.move) {
    case Move::Bomb:
      // Bomb is wanted only when it was not held last frame, so every drop is a fresh press, and
      // only on the ground or in fluid.
      if (p.onGround || inFluid) want[kActionBomb] = holds_[kActionBomb] == 0;
      if (s.dy > 0) walkTo(fx);
      return;
    case Move::Jump:
      // A straight-up jump holds Jump and stays centred on its column.
      if (s.dx == 0) {
        want[kActionJump] = true;
        walkTo(fx);
        return;
      }
      if (p.onGround) want[kActionJump] = holds_[kActionJump] == 0;
      // A sideways jump only presses Jump while still standing in the starting row; once airborne
      // it steers to the target column.
      if (cy == fy && p.onGround) return;
      walkTo(tx);
      return;
    default: break;
  }
  // Downward into open space, it stays over the column and falls; into a solid cell, it digs down
  // when standing or in fluid.
  if (s.dy > 0) {
    if (!solid) {
      walkTo(fx);
      return;
    }
    if (p.onGround || inFluid) digDown();
    return;
  }
  if (solid) {
    // Sideways into a solid cell, it faces the block and digs.
    want[s.dx < 0 ? kActionLeft : kActionRight] = true;
    want[kActionDig] = true;
    return;
  }
  walkTo(tx);
}

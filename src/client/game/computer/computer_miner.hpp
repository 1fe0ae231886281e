// The computer's control of a miner: it looks at the screen about ten times a second, plans a
// route and, after a short reaction time, holds the same eight actions a person would.
#pragma once
#include <array>

#include "client/base/input/input.hpp"
#include "client/game/computer/planner.hpp"
#include "client/game/objects/miner_control.hpp"

class CPlayer;

class ComputerControl final : public MinerControl {
 public:
  // Frames between two looks at the screen, and from a look to acting on it.
  static constexpr int kThinkFrames = 6;
  static constexpr int kReactionFrames = 5;
  static_assert(kReactionFrames < kThinkFrames, "a look is acted on before the next one is taken");

  // startsGame: nobody else is there to start the game, so the computer joins in the lobby.
  ComputerControl(const CPlayer& miner, bool startsGame);

  void beginFrame() override;
  int held(int action) const override;
  bool joinPressed() const override;
  bool computer() const override { return true; }
  // The order seats were given to the computer in: the last one seated leaves first.
  int seatOrder = 0;

  // Work counters for measurements: plans made and the cells they settled.
  int plans() const { return plans_; }
  long long cellsSettled() const { return cellsSettled_; }

 private:
  Route think() const;
  void steer(std::array<bool, kActionCount>& want);
  // Index of the step the miner is about to take, or −1 when it has left the route.
  int currentStep(int cx, int cy);

  const CPlayer& miner_;
  bool startsGame_;
  int frame_ = 0;
  Route current_{};
  Route pending_{};
  int pendingAt_ = -1;
  int fromX_ = 0, fromY_ = 0;
  int pendingFromX_ = 0, pendingFromY_ = 0;
  int step_ = 0;
  std::array<int, kActionCount> holds_{};
  int plans_ = 0;
  long long cellsSettled_ = 0;
};

// Where a miner's actions come from: the devices of a seat, a remote peer's last record or the
// computer. The miner reads its eight actions through one of these and nothing else.
#pragma once
#include <cstdint>

class Game;
struct InputSource;

class MinerControl {
 public:
  virtual ~MinerControl() = default;
  // Called once at the start of the miner's frame, before any action is read.
  virtual void beginFrame() {}
  // Hold count of an action: the frames it has been held, 0 while it is up.
  virtual int held(int action) const = 0;
  // Whether a direction or button is down; a remote copy's last record says so without holding.
  virtual bool down(int action) const { return held(action) > 0; }
  // The press that makes a waiting miner join a local game this frame.
  virtual bool joinPressed() const { return false; }
  // Felt by whoever holds the device: only a pad shakes.
  virtual void vibrate(int /*strength*/, int /*ms*/) const {}
  virtual bool computer() const { return false; }
};

// The keys or pad of a seat, through the input source the seat is steered with.
class SeatControl final : public MinerControl {
 public:
  SeatControl(const Game& game, const InputSource* const& source) : game_(game), source_(source) {}
  int held(int action) const override;
  bool joinPressed() const override;
  void vibrate(int strength, int ms) const override;

 private:
  const Game& game_;
  const InputSource* const& source_;
};

// A miner another machine steers: the buttons of its last state record, never a press.
class RemoteControl final : public MinerControl {
 public:
  explicit RemoteControl(const uint8_t& buttons) : buttons_(buttons) {}
  int held(int) const override { return 0; }
  bool down(int action) const override;

 private:
  const uint8_t& buttons_;
};

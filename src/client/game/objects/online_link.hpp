// What the local miner of an online game tells the server. The online session implements the
// reporter and names the local slot; a local game has neither and reports nothing.
#pragma once

class OnlineLink {
 public:
  virtual ~OnlineLink() = default;
  virtual void reportBlockBroken(int slot, int column, int row) = 0;
  virtual void reportDigHit(int slot, int column, int row) = 0;
  virtual void reportBombBlast(int slot, int column, int row, int pickTier, int digAmount) = 0;
  virtual void reportFallOut(int slot, double damage) = 0;
  virtual void reportSetDown(int slot, double x, double y) = 0;
};

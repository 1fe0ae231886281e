// Seating and unseating computer miners.
#include "client/game/computer/computer_seats.hpp"

#include <algorithm>
#include <memory>

#include "client/base/input/input.hpp"
#include "client/game/computer/computer_miner.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/player.hpp"

namespace {
// Null unless computerSteered() reports true for the seat, so callers can test the pointer instead
// of asking twice; the downcast relies on that flag meaning the control is a ComputerControl.
const ComputerControl* computerOf(const CPlayer& p) {
  return p.computerSteered() ? static_cast<const ComputerControl*>(&p.control()) : nullptr;
}

// A seat counts as a person's when the computer does not steer it and it is not absent, whether or
// not that person has joined yet.
bool personSeat(const Game& game, int slot) {
  const CPlayer& p = game.player(slot);
  return !p.computerSteered() && !p.absent();
}
}  // namespace

bool overComputerButtons(const MenuMouse& mouse) {
  auto over = [&](const ItemBox& b) {
    return mouse.x >= b.x - b.halfWidth && mouse.x <= b.x + b.halfWidth && mouse.y >= b.y - b.halfHeight &&
           mouse.y <= b.y + b.halfHeight;
  };
  return over(kRemoveComputerButton) || over(kAddComputerButton);
}

int computerCount(const Game& game) {
  // Before createPlayers the player table holds null pointers, so player(s) must not be reached.
  if (!game.playersCreated()) return 0;
  int n = 0;
  for (int s = 0; s < kLocalSeats; ++s) n += game.player(s).computerSteered() ? 1 : 0;
  return n;
}

// Absent seats go first, lowest number first; only when two or more person seats exist does it
// take the highest-numbered one not yet joined. With persons in seats 0 and 1, none absent and
// seat 1 unjoined, it returns 1; with one person it returns -1.
int nextComputerSeat(const Game& game) {
  if (!game.playersCreated()) return -1;
  int persons = 0;
  for (int s = 0; s < kLocalSeats; ++s) persons += personSeat(game, s) ? 1 : 0;
  for (int s = 0; s < kLocalSeats; ++s) {
    if (game.player(s).absent()) return s;
  }
  if (persons <= 1) return -1;
  for (int s = kLocalSeats - 1; s >= 0; --s) {
    if (personSeat(game, s) && !game.player(s).joined) return s;
  }
  return -1;
}

bool addComputerMiner(Game& game, bool startsGame) {
  // A miner that starts the game ignores nextComputerSeat and takes the lowest seat the computer
  // does not already hold.
  const int slot = startsGame ? -1 : nextComputerSeat(game);
  int seat = slot;
  if (startsGame) {
    // Nobody plays: the seats fill from the first.
    for (int s = 0; s < kLocalSeats && seat < 0; ++s)
      if (!game.player(s).computerSteered()) seat = s;
  }
  if (seat < 0) return false;
  // The new seat order is one above the highest held, so computers with orders 1 and 3 give 4;
  // orders are never renumbered after a removal.
  int order = 0;
  for (int s = 0; s < kLocalSeats; ++s)
    if (const ComputerControl* c = computerOf(game.player(s))) order = std::max(order, c->seatOrder);
  CPlayer& p = game.player(seat);
  auto control = std::make_unique<ComputerControl>(p, startsGame);
  control->seatOrder = order + 1;
  p.setComputer(std::move(control));
  return true;
}

bool removeComputerMiner(Game& game) {
  if (!game.playersCreated()) return false;
  int last = -1, lastOrder = 0;
  for (int s = 0; s < kLocalSeats; ++s) {
    const ComputerControl* c = computerOf(game.player(s));
    // Joined computer miners stay; lastOrder starts at 0, which works because addComputerMiner
    // always hands out orders of 1 or more.
    if (c && !game.player(s).joined && c->seatOrder > lastOrder) {
      last = s;
      lastOrder = c->seatOrder;
    }
  }
  if (last < 0) return false;
  game.player(last).setComputer(nullptr);
  return true;
}

void removeAllComputerMiners(Game& game) {
  if (!game.playersCreated()) return;
  // Unlike removeComputerMiner, this also clears seats whose computer miner has joined.
  for (int s = 0; s < kLocalSeats; ++s) game.player(s).setComputer(nullptr);
}

bool computerJoined(const Game& game) {
  if (!game.playersCreated()) return false;
  for (int s = 0; s < kLocalSeats; ++s) {
    const CPlayer& p = game.player(s);
    if (p.computerSteered() && p.joined) return true;
  }
  return false;
}

// Seating computer miners in the lobby: the keys, the mouse buttons and the seat rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/app/client_app.hpp"
#include "client/base/app.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/menu_mouse.hpp"
#include "client/game/computer/computer_seats.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/player.hpp"
#include "client/game/world/map_view.hpp"
#include "client/screens/game_record.hpp"
#include "client/screens/scene.hpp"
#include "client/screens/title_scene.hpp"

namespace {

// Each test gets a fresh client in the lobby with a new map and players created, so seat state
// from one test never reaches another.
class LobbySeats : public testing::Test {
 protected:
  FreshClientApp fresh_;
  ClientApp& client = *fresh_;
  Game& game = client.game();

  void SetUp() override {
    client.input().assignDevices(0, false);  // two keyboard seats (slots 0 and 1), two empty ones
    client.input().applyKeyboardLayouts();
    setupWorldMap(game);
    newWorldMap(game);
    game.createPlayers();
    client.scenes().scene = Lobby;
  }

  // One lobby frame with a key pressed ('C' adds, 'V' removes) or a click at a point ('+', '-').
  void act(char what) {
    MenuMouse& mouse = client.menuMouse().mouse;
    const int code = what == 'C' ? kAddComputerKey : what == 'V' ? kRemoveComputerKey : -1;
    // A key counts as pressed for exactly one frame: its count is set to 1 here and back to 0
    // after the lobby update.
    if (code >= 0) client.input().keyCounts[static_cast<size_t>(code)] = 1;
    if (what == '+' || what == '-') {
      const ItemBox& b = what == '+' ? kAddComputerButton : kRemoveComputerButton;
      mouse.x = b.x;
      mouse.y = b.y;
      mouse.clicked = true;
    }
    // Objects update before the lobby reads its input, and the click is cleared afterwards so a
    // later act does not click again.
    game.updateObjects();
    updateLobby(client);
    if (code >= 0) client.input().keyCounts[static_cast<size_t>(code)] = 0;
    mouse.clicked = false;
  }

  std::string seats() const {
    std::string s;
    // One character per local seat, C where that player is computer-steered.
    for (int slot = 0; slot < kLocalSeats; ++slot) s += game.player(slot).computerSteered() ? 'C' : '.';
    return s;
  }
};

struct SeatCase {
  const char* presses;
  const char* seats;  // C a computer, . not
};

const SeatCase kSeatCases[] = {
    {"C", "..C."},    {"CC", "..CC"}, {"CCC", ".CCC"}, {"CCCC", ".CCC"},  // the first keyboard seat stays a person's
    {"CCCV", "..CC"},                                                     // the last one seated leaves first
    {"CCVV", "...."}, {"V", "...."},  {"+", "..C."},   {"++-", "..C."},
};

TEST_F(LobbySeats, KeysAndButtonsSeatAndUnseatComputers) {
  for (const SeatCase& c : kSeatCases) {
    // Every case in this loop shares one fixture, so computers seated by the previous case are
    // removed first.
    removeAllComputerMiners(game);
    for (const char* p = c.presses; *p; ++p) act(*p);
    EXPECT_EQ(seats(), c.seats) << c.presses;
    EXPECT_EQ(client.scenes().scene, Lobby) << c.presses << ": a click on the buttons starts no game";
    EXPECT_FALSE(game.player(0).joined) << c.presses;
  }
}

TEST_F(LobbySeats, ComputersJoinWhenAPersonStartsAndTheGameIsNotRanked) {
  act('C');
  for (int f = 0; f < 3; ++f) game.updateObjects();
  EXPECT_FALSE(game.player(2).joined) << "a computer waits for a person to start";
  // While the computer is only seated, peopleAlone holds; it turns false once the computer has
  // joined.
  EXPECT_TRUE(peopleAlone(game));

  // Pressing seat 0's dig key for one frame starts the game. The scene turns to Playing at once,
  // but both players count as joined only after one more update.
  client.input().keyCounts[static_cast<size_t>(client.input().sources[0].keys[kActionDig])] = 1;
  game.updateObjects();
  client.input().keyCounts[static_cast<size_t>(client.input().sources[0].keys[kActionDig])] = 0;
  EXPECT_EQ(client.scenes().scene, Playing);
  game.updateObjects();
  EXPECT_TRUE(game.player(0).joined);
  EXPECT_TRUE(game.player(2).joined);
  EXPECT_FALSE(peopleAlone(game));
}

}  // namespace

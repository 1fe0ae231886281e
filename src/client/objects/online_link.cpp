// The reporter of the online session, if any.
#include "client/objects/online_link.hpp"

#include "client/core/client_app.hpp"
#include "client/core/game.hpp"
#include "client/core/scene.hpp"

// The local slot stored here is the one ownMiner reads and range-checks. A null link is stored as
// given.
void setOnlineLink(OnlineLink* l, int slot) {
  Game& game = clientApp().game();
  game.link = l;
  game.localSlot = slot;
}
OnlineLink* onlineLink() { return clientApp().game().link; }
int onlineLocalSlot() { return clientApp().game().localSlot; }
bool isOnlineGame() { return scenes().online; }

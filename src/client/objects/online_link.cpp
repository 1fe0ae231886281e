// The reporter of the online session, if any.
#include "client/objects/online_link.hpp"

#include "client/core/scene.hpp"

namespace {
OnlineLink* link = nullptr;
int localSlot = -1;
}  // namespace

void setOnlineLink(OnlineLink* l, int slot) {
  link = l;
  localSlot = slot;
}
OnlineLink* onlineLink() { return link; }
int onlineLocalSlot() { return localSlot; }
bool isOnlineGame() { return scenes().online; }

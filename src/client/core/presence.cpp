#include "client/core/presence.hpp"

void connectPresence() {}
void refreshPresence() {}
void closePresence() {}

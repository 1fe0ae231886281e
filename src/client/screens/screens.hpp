// The screens of the scenes: the title, the lobby, the game and its end screens, the records,
// the configuration with its options, the online menu with its server list and reconnect offer,
// and the frame between two games.
#pragma once
#include <memory>

#include "client/screens/screen.hpp"

// The screen that runs scene s in a client.
std::unique_ptr<Screen> makeScreen(Scene s, ClientParts& client);
// A page opened over a screen of the client; it starts afresh.
std::unique_ptr<Screen> makePage(Page page, ClientParts& client);

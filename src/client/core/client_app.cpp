#include "client/core/client_app.hpp"

#include "client/assets/assets.hpp"
#include "client/core/game.hpp"
#include "client/lang/texts.hpp"
#include "client/objects/player_hud.hpp"
#include "client/online/online_client.hpp"

namespace {
ClientApp* current = nullptr;
}

ClientApp::ClientApp()
    : assets_(std::make_unique<Assets>()),
      texts_(std::make_unique<Texts>()),
      hud_(std::make_unique<HudScreen>()),
      game_(std::make_unique<Game>()),
      online_(std::make_unique<OnlineClient>()) {}

// The online side goes first: it may still tell the server goodbye through the game's parts.
ClientApp::~ClientApp() {
  online_.reset();
  game_.reset();
}

ClientApp& clientApp() {
  if (!current) current = new ClientApp();  // lives until the process ends, as before
  return *current;
}

FreshClientApp::FreshClientApp() : app_(std::make_unique<ClientApp>()), previous_(current) { current = app_.get(); }

FreshClientApp::~FreshClientApp() { current = previous_; }

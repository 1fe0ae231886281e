#include "client/core/client_app.hpp"

#include "client/core/game.hpp"
#include "client/core/scene_host.hpp"
#include "client/online/online_client.hpp"
#include "client/world/world_effects.hpp"

namespace {
ClientApp* current = nullptr;
}

ClientApp::ClientApp() : game_(std::make_unique<Game>()), online_(std::make_unique<OnlineClient>()) {
  game_->setHost(makeSceneHost());
  game_->setEvents(makeWorldEffects());
}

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

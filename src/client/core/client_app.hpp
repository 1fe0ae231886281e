// Everything the client has for the whole run, owned by one object: main builds it and tears it
// down in the reverse order of its parts; a test builds one of its own. The free functions of the
// client modules reach their state through the current one.
#pragma once
#include <memory>

class Game;
class OnlineClient;

class ClientApp {
 public:
  ClientApp();
  ~ClientApp();
  ClientApp(const ClientApp&) = delete;
  ClientApp& operator=(const ClientApp&) = delete;

  // The world and what lives in it: map, objects, players, camera.
  Game& game() { return *game_; }
  // The online side: session, menus, chat and votes.
  OnlineClient& online() { return *online_; }

 private:
  std::unique_ptr<Game> game_;
  std::unique_ptr<OnlineClient> online_;
};

// The client this process runs (made on first use).
ClientApp& clientApp();

// Makes a fresh client current for as long as it lives, then brings back the one before it:
// a test's own client, with nothing left over from another test.
class FreshClientApp {
 public:
  FreshClientApp();
  ~FreshClientApp();
  FreshClientApp(const FreshClientApp&) = delete;
  FreshClientApp& operator=(const FreshClientApp&) = delete;

  ClientApp& operator*() { return *app_; }
  ClientApp* operator->() { return app_.get(); }

 private:
  std::unique_ptr<ClientApp> app_;
  ClientApp* previous_;
};

// Everything the client has for the whole run, owned by one object: main builds it and tears it
// down in the reverse order of its parts; a test builds one of its own. The free functions of the
// client modules reach their state through the current one.
#pragma once
#include <memory>

class Assets;
struct HudScreen;
struct Texts;
class Game;
class OnlineClient;

class ClientApp {
 public:
  ClientApp();
  ~ClientApp();
  ClientApp(const ClientApp&) = delete;
  ClientApp& operator=(const ClientApp&) = delete;

  // What is drawn and heard: loaded images, sounds and fonts; the language with its texts; what
  // the HUD draws on.
  Assets& assets() { return *assets_; }
  Texts& texts() { return *texts_; }
  HudScreen& hud() { return *hud_; }
  // The world and what lives in it: map, objects, players, camera.
  Game& game() { return *game_; }
  // The online side: session, menus, chat and votes.
  OnlineClient& online() { return *online_; }

 private:
  std::unique_ptr<Assets> assets_;  // made first and gone last: the other parts may use it
  std::unique_ptr<Texts> texts_;
  std::unique_ptr<HudScreen> hud_;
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

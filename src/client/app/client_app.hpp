// Everything the client has for the whole run, owned by one object: main builds it and tears it
// down in the reverse order of its parts; a test builds one of its own. Each part is handed the
// others it uses when it is made; the screens see the client as its ClientParts.
#pragma once
#include <memory>

#include "client/screens/client_parts.hpp"

class Presentation;
struct HudScreen;
class Game;
class OnlineClient;
class COptionsFile;
struct AppState;
struct SceneState;
class SceneMachine;
struct TitleState;
struct InputState;
struct MenuMouseState;
struct ConfigScreenState;
struct KeyConfigFile;
struct OptionsScreenState;
struct Preferences;
struct RankingState;
struct FirstGameTips;
struct PresenceState;

class ClientApp final : public ClientParts {
 public:
  ClientApp();
  ~ClientApp();
  ClientApp(const ClientApp&) = delete;
  ClientApp& operator=(const ClientApp&) = delete;

  // One main-loop iteration: the world's objects, the current screen, the online side, drawing,
  // presence and sound, in that order.
  void frame();

  // What is drawn and heard: loaded images, sounds and fonts; the language with its texts; what
  // the HUD draws on.
  Presentation& presentation() { return *presentation_; }
  HudScreen& hud() { return *hud_; }
  // The world and what lives in it: map, objects, players, camera.
  Game& game() override { return *game_; }
  // The online side: session, menus, chat and votes.
  OnlineClient& online() override { return *online_; }

  // The shell around the game: the run's window and loop state, the scene machine and its
  // screens, input, the player's options and records, and rich presence.
  AppState& app() override { return *app_; }
  SceneState& scenes() override { return *scenes_; }
  // Runs the screen of the current scene and applies the transitions screens ask for.
  SceneMachine& sceneMachine() override { return *sceneMachine_; }
  TitleState& title() override { return *title_; }
  InputState& input() override { return *input_; }
  MenuMouseState& menuMouse() override { return *menuMouse_; }
  ConfigScreenState& configScreen() override { return *configScreen_; }
  KeyConfigFile& keyConfig() { return *keyConfig_; }
  COptionsFile& options() override { return *options_; }
  OptionsScreenState& optionsScreen() override { return *optionsScreen_; }
  Preferences& preferences() override { return *preferences_; }
  RankingState& rankings() override { return *rankings_; }
  FirstGameTips& tips() override { return *tips_; }
  PresenceState& presence() { return *presence_; }

 private:
  void drawFrame();

  // Made in this order and torn down in the reverse one (see the destructor).
  std::unique_ptr<Presentation> presentation_;  // made first and gone last: the other parts may use it
  std::unique_ptr<HudScreen> hud_;
  std::unique_ptr<AppState> app_;
  std::unique_ptr<COptionsFile> options_;
  std::unique_ptr<Preferences> preferences_;
  std::unique_ptr<InputState> input_;
  std::unique_ptr<MenuMouseState> menuMouse_;
  std::unique_ptr<KeyConfigFile> keyConfig_;
  std::unique_ptr<RankingState> rankings_;
  std::unique_ptr<FirstGameTips> tips_;
  std::unique_ptr<SceneState> scenes_;
  std::unique_ptr<SceneMachine> sceneMachine_;
  std::unique_ptr<TitleState> title_;
  std::unique_ptr<ConfigScreenState> configScreen_;
  std::unique_ptr<OptionsScreenState> optionsScreen_;
  std::unique_ptr<PresenceState> presence_;
  std::unique_ptr<Game> game_;
  std::unique_ptr<OnlineClient> online_;
};

// A client of its own on the heap, as the run and the tests hold one (`client->game()`): made
// fresh, with nothing left over from another, and torn down with its holder.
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
};

#include "client/app/client_app.hpp"

#include "client/app/client_session_host.hpp"
#include "client/app/presence.hpp"
#include "client/app/scene_host.hpp"
#include "client/base/app.hpp"
#include "client/base/assets/presentation.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/key_config.hpp"
#include "client/base/input/menu_mouse.hpp"
#include "client/base/options/options_file.hpp"
#include "client/base/options/preferences.hpp"
#include "client/base/records/rankings.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/player_hud.hpp"
#include "client/game/world/world_effects.hpp"
#include "client/online/online_client.hpp"
#include "client/screens/config_screen.hpp"
#include "client/screens/first_game_tips.hpp"
#include "client/screens/options_screen.hpp"
#include "client/screens/scene.hpp"
#include "client/screens/scene_machine.hpp"
#include "client/screens/title_scene.hpp"

ClientApp::ClientApp()
    : presentation_(std::make_unique<Presentation>()),
      hud_(std::make_unique<HudScreen>()),
      app_(std::make_unique<AppState>()),
      options_(std::make_unique<COptionsFile>()),
      preferences_(std::make_unique<Preferences>()),
      // The layouts and hot keys exist with their defaults before devices are assigned and the
      // file is read.
      input_(std::make_unique<InputState>(defaultInputState())),
      menuMouse_(std::make_unique<MenuMouseState>()),
      keyConfig_(std::make_unique<KeyConfigFile>()),
      rankings_(std::make_unique<RankingState>()),
      tips_(std::make_unique<FirstGameTips>()),
      scenes_(std::make_unique<SceneState>()),
      sceneMachine_(std::make_unique<SceneMachine>(*this)),
      title_(std::make_unique<TitleState>()),
      configScreen_(std::make_unique<ConfigScreenState>()),
      optionsScreen_(std::make_unique<OptionsScreenState>()),
      presence_(std::make_unique<PresenceState>()),
      game_(std::make_unique<Game>(*input_, *menuMouse_, *app_, *hud_)),
      online_(std::make_unique<OnlineClient>(*game_, *input_, *menuMouse_, *app_,
                                             std::make_unique<ClientSessionHost>(*this))) {
  game_->setHost(makeSceneHost(*scenes_, *sceneMachine_));
  game_->setEvents(makeWorldEffects(*game_));
}

// The online side goes first: it may still tell the server goodbye through the game's parts.
// The presence link is closed before the screens and settings it reports on; the run's own state
// goes last. The run closes the window and the platform only after this.
ClientApp::~ClientApp() {
  online_.reset();
  game_.reset();
  presence_.reset();
  optionsScreen_.reset();
  configScreen_.reset();
  title_.reset();
  sceneMachine_.reset();
  scenes_.reset();
  tips_.reset();
  rankings_.reset();
  keyConfig_.reset();
  menuMouse_.reset();
  input_.reset();
  preferences_.reset();
  options_.reset();
  app_.reset();
  hud_.reset();
  presentation_.reset();
}

FreshClientApp::FreshClientApp() : app_(std::make_unique<ClientApp>()) {}

FreshClientApp::~FreshClientApp() = default;

// The parts of one client that its screens read and change, as the screens see them: the
// ClientApp is one, and a screen never needs more of it (the run's window, presence and the
// frame stay above the screens).
#pragma once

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
struct OptionsScreenState;
struct Preferences;
struct RankingState;
struct FirstGameTips;

class ClientParts {
 public:
  virtual Game& game() = 0;
  virtual OnlineClient& online() = 0;
  virtual AppState& app() = 0;
  virtual SceneState& scenes() = 0;
  virtual SceneMachine& sceneMachine() = 0;
  virtual TitleState& title() = 0;
  virtual InputState& input() = 0;
  virtual MenuMouseState& menuMouse() = 0;
  virtual ConfigScreenState& configScreen() = 0;
  virtual COptionsFile& options() = 0;
  virtual OptionsScreenState& optionsScreen() = 0;
  virtual Preferences& preferences() = 0;
  virtual RankingState& rankings() = 0;
  virtual FirstGameTips& tips() = 0;

 protected:
  ~ClientParts() = default;
};

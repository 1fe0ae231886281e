// Each scene's screen, over the modules that hold its state, rules and picture.
#include "client/screens/screens.hpp"

#include "client/assets/text.hpp"
#include "client/core/app.hpp"
#include "client/core/client_app.hpp"
#include "client/core/game_flow.hpp"
#include "client/core/title_scene.hpp"
#include "client/input/config_screen.hpp"
#include "client/input/input.hpp"
#include "client/online/online.hpp"
#include "client/records/rankings.hpp"
#include "client/records/records_screen.hpp"
#include "common/clock.hpp"

void Screen::enter(Scene) { scenes().presenceStart = 0; }

namespace {

class TitleScreen final : public Screen {
 public:
  Transition update() override { return stepMainMenu(); }
  void draw() override { drawMainMenu(); }
};

class LobbyScreen final : public Screen {
 public:
  Transition update() override { return stepLobby(); }
  void draw() override { drawLobby(); }
};

class PlayingScreen final : public Screen {
 public:
  void enter(Scene from) override {
    SceneState& s = scenes();
    // A local game starts when the first miner joins in the lobby: from here on a finished game
    // is recorded afresh, and the mark of the game recorded before no longer means "just played".
    if (from == Lobby && !s.online) {
      clientApp().rankings().clearRecordGuard();
      clientApp().rankings().lastRecordedDifficulty = -1;
    }
    s.presenceStart = processClock().unixSeconds();
  }
  Transition update() override {
    updatePlaying();
    return Transition::stay();
  }
  void draw() override { drawPlaying(); }
};

// Defeat (kind 1) and the world's end (kind 2).
class EndScreen final : public Screen {
 public:
  explicit EndScreen(int kind) : kind_(kind) {}
  // The game's start time stays on presence while its end is shown.
  void enter(Scene) override {}
  Transition update() override { return stepEndScreen(kind_); }
  void draw() override { drawEndScreen(kind_); }

 private:
  int kind_;
};

class RecordsScreen final : public Screen {
 public:
  Transition update() override {
    updateRecordsScreen();
    SceneState& s = scenes();
    if (s.sceneFrame > 30 &&
        (anyStartPressed() || clientApp().input().menuKeyCount(kActionNg, clientApp().app().textInputActive) == 1)) {
      s.sceneFrame = 0;
      // After any game, counted frames or not, the way on passes through a fresh world: a game
      // nobody descended in still left its miners joined, defeated and lying on the grass.
      if (gamePlayedInWorld()) return Transition::to(Restart);
      return Transition::to(clientApp().app().exhibitionMode ? Lobby : MainMenu);
    }
    return Transition::stay();
  }
  void draw() override {
    drawRecordsScreen();
    drawVersionLabel();
  }
};

// The configuration, with the options screen it opens in its place.
class ConfigScreen final : public Screen {
 public:
  Transition update() override { return updateConfigScreen() ? Transition::to(MainMenu) : Transition::stay(); }
  void draw() override { drawConfigScreen(); }
};

// The online menu, and in its place the server list or the offer to reconnect.
class OnlineScreen final : public Screen {
 public:
  Transition update() override {
    if (!updateOnlineMenu()) return Transition::stay();
    // Closed by a join the game is on; closed without one, back to the title in a fresh world.
    return scenes().online ? Transition::to(Playing) : Transition::newWorld(true);
  }
  void draw() override { drawOnlineMenu(); }
};

// The frame between two games: the world is made anew and the next game starts.
class RestartScreen final : public Screen {
 public:
  Transition update() override { return Transition::newWorld(false); }
  void draw() override {}
};

}  // namespace

std::unique_ptr<Screen> makeScreen(Scene s) {
  switch (s) {
    case MainMenu: return std::make_unique<TitleScreen>();
    case Lobby: return std::make_unique<LobbyScreen>();
    case Playing: return std::make_unique<PlayingScreen>();
    case Defeat: return std::make_unique<EndScreen>(1);
    case WorldEnd: return std::make_unique<EndScreen>(2);
    case Leaderboard: return std::make_unique<RecordsScreen>();
    case Config: return std::make_unique<ConfigScreen>();
    case OnlineMenu: return std::make_unique<OnlineScreen>();
    case Restart: return std::make_unique<RestartScreen>();
  }
  return std::make_unique<TitleScreen>();
}

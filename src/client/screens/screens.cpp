// Each scene's screen, over the modules that hold its state, rules and picture.
#include "client/screens/screens.hpp"

#include "client/base/app.hpp"
#include "client/base/assets/text.hpp"
#include "client/base/input/input.hpp"
#include "client/base/records/rankings.hpp"
#include "client/game/objects/player.hpp"
#include "client/online/online_client.hpp"
#include "client/screens/attract.hpp"
#include "client/screens/client_parts.hpp"
#include "client/screens/config_screen.hpp"
#include "client/screens/first_game_tips.hpp"
#include "client/screens/game_flow.hpp"
#include "client/screens/options_screen.hpp"
#include "client/screens/records_screen.hpp"
#include "client/screens/title_scene.hpp"
#include "common/clock.hpp"

void Screen::enter(Scene) { client_.scenes().presenceStart = 0; }

namespace {

class TitleScreen final : public Screen {
 public:
  using Screen::Screen;
  Transition update() override { return stepMainMenu(client_); }
  void draw() override { drawMainMenu(client_); }
};

class LobbyScreen final : public Screen {
 public:
  using Screen::Screen;
  Transition update() override { return stepLobby(client_); }
  void draw() override { drawLobby(client_); }
};

class PlayingScreen final : public Screen {
 public:
  using Screen::Screen;
  void enter(Scene from) override {
    SceneState& s = client_.scenes();
    // A local game starts when the first miner joins in the lobby: from here on a finished game
    // is recorded afresh, and the mark of the game recorded before no longer means "just played".
    if (from == Lobby && !s.online) {
      client_.rankings().clearRecordGuard();
      client_.rankings().lastRecordedDifficulty = -1;
      client_.tips().newGame();
    }
    s.presenceStart = processClock().unixSeconds();
  }
  Transition update() override {
    if (client_.title().attract) {
      const Transition t = stepAttract(client_, false);
      if (t.kind != Transition::Kind::Stay) return t;
    }
    updatePlaying(client_);
    return Transition::stay();
  }
  void draw() override { client_.title().attract ? drawAttract(client_) : drawPlaying(client_); }
};

// Defeat (kind 1) and the world's end (kind 2).
class EndScreen final : public Screen {
 public:
  EndScreen(ClientParts& client, int kind) : Screen(client), kind_(kind) {}
  // The game's start time stays on presence while its end is shown.
  void enter(Scene) override {}
  Transition update() override {
    if (client_.title().attract) {
      const Transition t = stepAttract(client_, true);
      if (t.kind != Transition::Kind::Stay) return t;
      if (!client_.title().attract || client_.scenes().scene != kindScene()) return Transition::stay();
    }
    return stepEndScreen(client_, kind_);
  }
  void draw() override { drawEndScreen(client_, kind_); }
  Scene kindScene() const { return kind_ == 2 ? WorldEnd : Defeat; }

 private:
  int kind_;
};

class RecordsScreen final : public Screen {
 public:
  using Screen::Screen;
  Transition update() override {
    updateRecordsScreen(client_);
    SceneState& s = client_.scenes();
    if (s.sceneFrame <= 30) return Transition::stay();
    const bool back = client_.input().menuKeyCount(kActionNg, client_.app().textInputActive) == 1;
    if (back || anyStartPressed(client_.game(), client_.menuMouse())) {
      s.sceneFrame = 0;
      const bool toTitle = back && !client_.app().exhibitionMode;
      // After any game, counted frames or not, the way on passes through a fresh world: a game
      // nobody descended in still left its miners joined, defeated and lying on the grass.
      // Escape leaves for the title; the start keys play again.
      if (gamePlayedInWorld(s, joinedCount(client_.game())))
        return toTitle ? Transition::newWorld(true) : Transition::to(Restart);
      return Transition::to(client_.app().exhibitionMode ? Lobby : MainMenu);
    }
    return Transition::stay();
  }
  void draw() override {
    drawRecordsScreen(client_);
    drawVersionLabel();
  }
};

// The configuration; it opens the options page over itself.
class ConfigScreen final : public Screen {
 public:
  using Screen::Screen;
  Transition update() override { return updateConfigScreen(client_); }
  void draw() override { drawConfigScreen(client_); }
};

// The options: volumes, full screen and language, until the player backs out.
class OptionsPage final : public Screen {
 public:
  explicit OptionsPage(ClientParts& client) : Screen(client) { client_.optionsScreen() = OptionsScreenState{true, 0}; }
  Transition update() override {
    updateOptionsScreen(client_);
    return client_.optionsScreen().open ? Transition::stay() : Transition::pop();
  }
  void draw() override { drawOptionsScreen(client_); }
};

// The online menu, and in its place the server list or the offer to reconnect.
class OnlineScreen final : public Screen {
 public:
  using Screen::Screen;
  Transition update() override {
    if (!client_.online().updateMenu()) return Transition::stay();
    // Closed by a join the game is on; closed without one, back to the title in a fresh world.
    return client_.scenes().online ? Transition::to(Playing) : Transition::newWorld(true);
  }
  void draw() override { client_.online().drawMenu(); }
};

// The frame between two games: the world is made anew and the next game starts.
class RestartScreen final : public Screen {
 public:
  using Screen::Screen;
  Transition update() override { return Transition::newWorld(false); }
  void draw() override {}
};

}  // namespace

std::unique_ptr<Screen> makeScreen(Scene s, ClientParts& client) {
  switch (s) {
    case MainMenu: return std::make_unique<TitleScreen>(client);
    case Lobby: return std::make_unique<LobbyScreen>(client);
    case Playing: return std::make_unique<PlayingScreen>(client);
    case Defeat: return std::make_unique<EndScreen>(client, 1);
    case WorldEnd: return std::make_unique<EndScreen>(client, 2);
    case Leaderboard: return std::make_unique<RecordsScreen>(client);
    case Config: return std::make_unique<ConfigScreen>(client);
    case OnlineMenu: return std::make_unique<OnlineScreen>(client);
    case Restart: return std::make_unique<RestartScreen>(client);
  }
  return std::make_unique<TitleScreen>(client);
}

std::unique_ptr<Screen> makePage(Page page, ClientParts& client) {
  switch (page) {
    case Page::Options: return std::make_unique<OptionsPage>(client);
  }
  return std::make_unique<OptionsPage>(client);
}

// An online side of a test's own, over a game, input, run state and HUD of its own, whose host
// starts and ends nothing: for the parts that need no running client around them.
#pragma once
#include <memory>

#include "client/base/app.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/menu_mouse.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/player_hud.hpp"
#include "client/online/online_client.hpp"
#include "client/online/session_host.hpp"

struct IdleSessionHost final : SessionHost {
  int frame() const override { return 0; }
  void startOnlineGame(OnlineLink&, int, int) override {}
  void endOnlineGame() override {}
  void followServerScene(int) override {}
  void resumeGame() override {}
  const InputSource* digPressed() override { return nullptr; }
  void countSent(int) override {}
  void countReceived(int) override {}
};

struct OnlineParts {
  InputState input = defaultInputState();
  MenuMouseState mouse;
  AppState app;
  HudScreen hud;
  Game game{input, mouse, app, hud};
  OnlineClient online{game, input, mouse, app, std::make_unique<IdleSessionHost>()};
};

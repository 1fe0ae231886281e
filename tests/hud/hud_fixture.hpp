// The HUD tests' world: a game of their own over a plain map, the eight players over it with a
// camera of their own, and a canvas that records every piece the HUD paints instead of drawing it.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/app/client_app.hpp"
#include "client/app/scene_host.hpp"
#include "client/base/app.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/menu_mouse.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/object_list.hpp"
#include "client/game/objects/online_link.hpp"
#include "client/game/objects/player.hpp"
#include "client/game/objects/player_hud.hpp"
#include "client/screens/scene.hpp"
#include "client/screens/scene_machine.hpp"

struct Piece {
  enum Kind { Image, Stretched, Scaled, Text } kind;
  std::string name;  // image name, or the text
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double scale = 1.0;
  HudText text;
  HudLook look;

  int tint() const { return static_cast<int>(plat::rgb(look.tintR, look.tintG, look.tintB)); }
};

class RecordingCanvas : public HudCanvas {
 public:
  void image(const char* name, double x, double y, const HudLook& look) override {
    pieces.push_back({Piece::Image, name, x, y, 0, 0, 1.0, {}, look});
  }
  void stretched(const char* name, double x1, double y1, double x2, double y2, const HudLook& look) override {
    pieces.push_back({Piece::Stretched, name, x1, y1, x2, y2, 1.0, {}, look});
  }
  void scaled(const char* name, double cx, double cy, double scale, const HudLook& look) override {
    pieces.push_back({Piece::Scaled, name, cx, cy, 0, 0, scale, {}, look});
  }
  void text(const HudText& t, const HudLook& look) override {
    pieces.push_back({Piece::Text, t.text, t.x, t.y, 0, 0, t.scale, t, look});
  }

  std::vector<Piece> named(const std::string& name) const {
    std::vector<Piece> out;
    for (const Piece& p : pieces) {
      if (p.name == name) out.push_back(p);
    }
    return out;
  }
  // The one text piece reading s; fails the test when there is not exactly one.
  Piece textOf(const std::string& s) const {
    std::vector<Piece> found = named(s);
    EXPECT_EQ(found.size(), 1u) << "pieces reading \"" << s << "\"";
    return found.empty() ? Piece{} : found.front();
  }
  // The text piece at a screen or world point, if any.
  const Piece* textAt(double x, double y) const {
    for (const Piece& p : pieces) {
      if (p.kind == Piece::Text && p.x1 == x && p.y1 == y) return &p;
    }
    return nullptr;
  }

  std::vector<Piece> pieces;
};

class HudTest : public testing::Test {
 protected:
  void SetUp() override {
    game.setHost(makeSceneHost(client->scenes(), client->sceneMachine()));
    client->scenes() = SceneState{};
    client->app() = AppState{};
    game.input = defaultInputState();
    client->menuMouse() = MenuMouseState{};
    game.input.assignDevices(0, false);
    game.input.applyKeyboardLayouts();
    map = std::make_unique<CMap>();
    map->setupTable();
    client->scenes().scene = Playing;
    game.createPlayers(map.get(), &camX, &camY);
    hud.canvas = &canvas;
  }

  void TearDown() override { game.deleteAllObjects(); }

  // A playing miner of a local game, steered by the keyboard source of its slot, standing in
  // open air well inside the view, past the bounce of its name label.
  CPlayer& miner(int slot) {
    CPlayer& p = game.player(slot);
    p.setInputSource(&game.input.sources[static_cast<size_t>(slot)]);
    p.joined = true;
    p.nameBounce = 0;
    p.x = 100 + slot * 160;
    p.y = camY + 300;
    return p;
  }

  // An online game as the session leaves it: the local slot, and remote copies of others.
  void goOnline(int localSlot) {
    client->scenes().online = true;
    game.setOnlineLink(nullptr, localSlot);
  }

  std::vector<Piece> draw(const CPlayer& p) {
    canvas.pieces.clear();
    drawPlayerHud(p);
    return canvas.pieces;
  }

  // The test's own client, made before anything built from it; the test's own game over its
  // input, mouse and loop state, painting on the canvas; its scenes steer the game.
  FreshClientApp client;
  HudScreen hud;
  Game game{client->input(), client->menuMouse(), client->app(), hud};
  std::unique_ptr<CMap> map;
  double camX = 0.0;
  double camY = -480.0;
  RecordingCanvas canvas;
};

// One world and everything that lives in it: the map, the objects and the eight players, the
// camera and the state of the game's flow.
#pragma once
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "client/game/game_events.hpp"
#include "client/game/game_host.hpp"
#include "client/game/game_view.hpp"
#include "client/game/objects/object_list.hpp"
#include "client/game/world/map_draw.hpp"

class CMap;
class CObject;
class CPlayer;
class CPopDamage;
class OnlineLink;
struct AppState;
struct HudScreen;
struct InputSource;
struct InputState;
struct MenuMouseState;

class Game {
 public:
  // The parts of the client the game reads: the input it steers the miners with, the menu
  // mouse (a click joins in the lobby), the loop state and what the HUD draws on.
  Game(InputState& input, const MenuMouseState& menuMouse, const AppState& app, HudScreen& hud);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // The screens that show the game; the client sets them before the first frame.
  GameHost& host() { return *host_; }
  const GameHost& host() const { return *host_; }
  void setHost(std::unique_ptr<GameHost> host) {
    host_ = std::move(host);
    map.setHost(host_.get());
  }
  bool online() const { return host_->online(); }
  // The view that turns the world's events into dust and sound; the client sets it.
  void setEvents(std::unique_ptr<GameEvents> events) {
    events_ = std::move(events);
    map.setEvents(events_.get());
  }

  InputState& input;
  const MenuMouseState& menuMouse;
  const AppState& app;
  HudScreen& hud;

  // The client's drawing map with its camera: the world of every game this client plays.
  CMapDraw map;

  // The world the objects walk, dig and light, and the camera corner that frames it: the
  // drawing map once the client binds it, or a test's own map. Null cameras read as 0.
  CMap* boundMap = nullptr;
  const double* boundCamX = nullptr;
  const double* boundCamY = nullptr;
  // The bound map; before anything is bound, an empty map of the game's own, so no object ever
  // meets a null map.
  CMap& objectMap();
  double cameraX() const { return boundCamX ? *boundCamX : 0.0; }
  double cameraY() const { return boundCamY ? *boundCamY : 0.0; }
  // Ties the objects to a world and camera; null cameras read as 0.
  void bindWorld(CMap* world, const double* camX, const double* camY) {
    boundMap = world;
    boundCamX = camX;
    boundCamY = camY;
  }

  // The pop-ups that may still absorb newcomers. Declared before the lists, so the pop-ups
  // those delete can still leave it; the particles are deleted before the characters.
  std::vector<CPopDamage*> popups;
  ObjectList characters;
  ObjectList particles;
  // The eight players by slot, owned by the character list.
  std::array<CPlayer*, kPlayerSlots> players{};

  GameViewState view;

  // The online session's reporter and the local slot while it is in a game (null, −1 otherwise).
  OnlineLink* link = nullptr;
  int localSlot = -1;
  // The session sets both when it joins a game and clears them (null, −1) when it leaves.
  void setOnlineLink(OnlineLink* reporter, int slot) {
    link = reporter;
    localSlot = slot;
  }

  // The per-frame passes over the objects: update both lists, then the touch test among the
  // characters; draw the world pass and the overlay pass.
  void updateObjects();
  void touchObjects();
  void drawObjectsWorld();
  void drawObjectsOverlay();

  // The player of a slot; filled by createPlayers and never reordered.
  CPlayer& player(int slot) { return *players[static_cast<size_t>(slot)]; }
  const CPlayer& player(int slot) const { return *players[static_cast<size_t>(slot)]; }
  bool playersCreated() const { return players[0] != nullptr; }
  // Start-up: ties the objects to the game's own map and camera, then creates the eight
  // players, resets them and adds them to the character list in slot order.
  void createPlayers();
  // The same over another world (a test's own map; null cameras read as 0).
  void createPlayers(CMap* world, const double* camX, const double* camY);
  // A fresh game: resets every player of the table.
  void resetAllPlayers();
  // The input source that steers the player of a slot (the empty source while nobody does).
  const InputSource& playerInputSource(int slot);
  // Deletes every object and empties the player table.
  void deleteAllObjects();

 private:
  std::unique_ptr<GameHost> host_;
  std::unique_ptr<GameEvents> events_;
  std::unique_ptr<CMap> fallbackMap_;
};

// The scene machine: a screen for each scene, the current one run every frame, and the
// transitions screens ask for applied where they ask.
#pragma once
#include <array>
#include <cstddef>
#include <memory>

#include "client/core/scene.hpp"

inline constexpr int kSceneCount = 9;

// What a screen asks for at the end of its frame: to stay, to change to another scene, or a fresh
// world (a local game's opens on the title or in the lobby; an online one goes on Playing).
struct Transition {
  enum class Kind { Stay, To, NewWorld };
  Kind kind = Kind::Stay;
  Scene scene = MainMenu;   // To
  bool toMainMenu = false;  // NewWorld

  static Transition stay() { return {}; }
  static Transition to(Scene s) { return {Kind::To, s, false}; }
  static Transition newWorld(bool toMainMenu) { return {Kind::NewWorld, MainMenu, toMainMenu}; }
};

class ClientApp;
class Screen;

// Holds a screen for each scene, built over the client it runs in, runs the current one and
// applies the transitions. Changing the scene leaves the old screen and enters the new one at
// once, in the step that asked for it: the frame counters and everything later in the frame
// already see the new scene.
class SceneMachine {
 public:
  // The client's scene state must exist already; the screens reach the rest of it when they run.
  explicit SceneMachine(ClientApp& client);
  ~SceneMachine();
  SceneMachine(const SceneMachine&) = delete;
  SceneMachine& operator=(const SceneMachine&) = delete;

  // The current screen's frame, then the transition it asked for.
  void update();
  void draw();

  void apply(const Transition& transition);
  void change(Scene s);
  // A finished local game shows its end screen (result 1 defeat, 2 the world's end).
  int finishGame(int result);
  // The players reset and the world made anew; the scene the next game starts from.
  void newWorld(bool toMainMenu);
  // The hold-to-title key: out of any game or menu, back to the title with a fresh world.
  void escapeToTitle();

 private:
  // The screen of a scene; none for a value that names no scene.
  Screen* screenOf(Scene s) { return s >= 0 && s < kSceneCount ? screens_[static_cast<size_t>(s)].get() : nullptr; }

  ClientApp& client_;
  SceneState& state_;
  std::array<std::unique_ptr<Screen>, kSceneCount> screens_;
};

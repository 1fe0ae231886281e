// The scene machine: a screen for each scene, the current one run every frame, and the
// transitions screens ask for applied where they ask.
#pragma once
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "client/screens/scene.hpp"

inline constexpr int kSceneCount = 9;

// A page a screen opens over itself: it runs and is drawn in the screen's place until it closes.
enum class Page { Options };

// What a screen asks for at the end of its frame: to stay, to change to another scene, a fresh
// world (a local game's opens on the title or in the lobby; an online one goes on Playing), or
// to open a page over itself; a page asks to close.
struct Transition {
  enum class Kind { Stay, To, NewWorld, Push, Pop };
  Kind kind = Kind::Stay;
  Scene scene = MainMenu;     // To
  bool toMainMenu = false;    // NewWorld
  Page page = Page::Options;  // Push

  static Transition stay() { return {}; }
  static Transition to(Scene s) { return {Kind::To, s, false}; }
  static Transition newWorld(bool toMainMenu) { return {Kind::NewWorld, MainMenu, toMainMenu}; }
  static Transition push(Page p) { return {Kind::Push, MainMenu, false, p}; }
  static Transition pop() { return {Kind::Pop}; }
};

class ClientParts;
class Screen;

// Holds a screen for each scene, built over the client it runs in, runs the current one (or the
// page on top of it) and applies the transitions. Changing the scene leaves the old screen and
// enters the new one at once, in the step that asked for it: the frame counters and everything
// later in the frame already see the new scene. Pages open and close at once too; a change to
// another scene closes them all.
class SceneMachine {
 public:
  // The client's scene state must exist already; the screens reach the rest of it when they run.
  explicit SceneMachine(ClientParts& client);
  ~SceneMachine();
  SceneMachine(const SceneMachine&) = delete;
  SceneMachine& operator=(const SceneMachine&) = delete;

  // The frame of the page on top, or else of the current screen, then the transition it asked for.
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

  // The page open on top of the current screen, if any.
  std::optional<Page> topPage() const;

 private:
  // The screen of a scene; none for a value that names no scene.
  Screen* screenOf(Scene s) { return s >= 0 && s < kSceneCount ? screens_[static_cast<size_t>(s)].get() : nullptr; }
  // What runs and is drawn this frame: the top page, else the current scene's screen.
  Screen* running();

  struct OpenPage {
    Page page;
    std::unique_ptr<Screen> screen;
  };

  ClientParts& client_;
  SceneState& state_;
  std::array<std::unique_ptr<Screen>, kSceneCount> screens_;
  std::vector<OpenPage> pages_;
};

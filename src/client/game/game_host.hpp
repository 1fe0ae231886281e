// What a game tells the screens that show it, and the little it asks of them: the objects reach
// the screens through this alone.
#pragma once

// Where the screens stand, as far as the miners care.
enum class GameStage {
  Menu,     // the title menu
  Lobby,    // the miners wait to join
  Playing,  // a game is on
  Records,  // the records stand over the finished game
  Other,    // the end screens, configuration and the online menus
};

class GameHost {
 public:
  virtual ~GameHost() = default;
  virtual GameStage stage() const = 0;
  // An online session runs the game.
  virtual bool online() const = 0;
  // A miner joined in the lobby or during play: the game is on.
  virtual void joined() = 0;
  // Every miner is down (1), or one went through the world's end (2).
  virtual void ended(int result) = 0;
};

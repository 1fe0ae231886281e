// After a game cut by silence (never after a kick, a server shutdown or a refusal): the offer to
// join the same server again with the same name, and the attempts, further apart each time, until
// one is granted or the player gives up. A granted attempt is an ordinary join: a new slot, and
// the world is fetched anew.
#pragma once
#include <string>

class Clock;
class ServerLink;

class ReconnectScreen {
 public:
  enum Phase { kHidden, kOffered, kTrying, kRefused };
  enum Outcome { kStaying, kLeave };

  static constexpr int kFirstDelayMs = 1000;
  static constexpr int kLongestDelayMs = 60000;
  static constexpr int kGuardFrames = 30;  // keys still held from the game do not choose at once

  // The wait after the n-th attempt (0 first): 1 s, 2 s, 4 s … at most a minute.
  static int delayAfter(int attempt);

  explicit ReconnectScreen(Clock& clock) : clock_(clock) {}

  // The link has just gone idle under a running game: offers a reconnect when it went silent.
  // False (nothing offered) for any other reason.
  bool offerAfterCut(const ServerLink& link);
  void hide() { phase_ = kHidden; }
  bool shown() const { return phase_ != kHidden; }
  Phase phase() const { return phase_; }

  // One frame: the keys, and the next attempt when its time has come. A granted attempt starts
  // the game through the link's listener, which hides this screen.
  Outcome step(ServerLink& link);
  void draw(const ServerLink& link) const;

  // Choosing reconnect, and giving up on the attempts (back to the offer).
  void begin(ServerLink& link);
  void cancel(ServerLink& link);

  const std::string& address() const { return address_; }
  const std::string& name() const { return name_; }
  int attempts() const { return attempts_; }
  // Milliseconds until the next attempt may start (0 when it is due); an attempt still
  // connecting is let run out first.
  int waitLeftMs() const;

 private:
  void attempt(ServerLink& link);

  Clock& clock_;
  Phase phase_ = kHidden;
  std::string address_;
  std::string name_;
  int frames_ = 0;
  int attempts_ = 0;
  int32_t attemptAt_ = 0;  // clock of the latest attempt
  int waitMs_ = 0;         // the least time from it to the next one
  int refusal_ = 0;
};

// The run's reconnect screen, shown in the online menu's place.
ReconnectScreen& reconnectScreen();

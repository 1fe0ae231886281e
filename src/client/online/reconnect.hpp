// The screen of a game that was cut. After silence, or after the server closed, it offers to join
// the same server again with the same name, and makes the attempts, further apart each time,
// until one is granted or the player gives up; a granted attempt is an ordinary join (a new slot,
// the world fetched anew). The wire says the same Leave for a kick and for a server that closes,
// so after a Leave the screen first asks the server for its status: a server that still answers
// removed the player, and no reconnect is offered. Every phase offers the server list.
#pragma once
#include <string>

#include "client/online/server_query.hpp"

class Clock;
class ServerLink;
struct AppState;
struct InputState;

class ReconnectScreen {
 public:
  enum Phase { kHidden, kOffered, kTrying, kRefused, kChecking, kRemoved };
  enum Outcome { kStaying, kLeave, kToServerList };

  static constexpr int kFirstDelayMs = 1000;
  static constexpr int kLongestDelayMs = 60000;
  static constexpr int kGuardFrames = 30;  // keys still held from the game do not choose at once
  static constexpr int kCheckMs = 2000;    // a server that closed has not answered by then

  // The wait after the n-th attempt (0 first): 1 s, 2 s, 4 s … at most a minute.
  static int delayAfter(int attempt);

  explicit ReconnectScreen(Clock& clock, ServerQuery::TransportFactory probeTransport = {})
      : clock_(clock), probe_(clock, std::move(probeTransport), nullptr, nullptr) {}
  // Where the status request after a Leave goes out from (tests use an in-process network).
  void setProbeTransport(ServerQuery::TransportFactory f) { probe_.setTransportFactory(std::move(f)); }

  // The link has just gone idle under a running game: shows the screen for a silent server
  // (offered at once) or a Leave (checked first). False (nothing shown) for any other reason.
  bool offerAfterCut(const ServerLink& link);
  void hide() {
    phase_ = kHidden;
    probe_.stop();
  }
  bool shown() const { return phase_ != kHidden; }
  Phase phase() const { return phase_; }

  // One frame: the keys, and the next attempt when its time has come. A granted attempt starts
  // the game through the link's listener, which hides this screen.
  Outcome step(ServerLink& link, const InputState& input, const AppState& app);
  // The screen with the keys of the input's first layout named.
  void draw(const ServerLink& link, const InputState& input) const;

  // Choosing reconnect, and giving up on the attempts (back to the offer).
  void begin(ServerLink& link);
  void cancel(ServerLink& link);

  const std::string& address() const { return address_; }
  const std::string& name() const { return name_; }
  int attempts() const { return attempts_; }
  // The server closed (rather than fell silent): the reason shown with the offer.
  bool serverClosed() const { return serverClosed_; }
  // Milliseconds until the next attempt may start (0 when it is due); an attempt still
  // connecting is let run out first.
  int waitLeftMs() const;

 private:
  void attempt(ServerLink& link);
  void stepCheck();

  Clock& clock_;
  Phase phase_ = kHidden;
  std::string address_;
  std::string name_;
  int frames_ = 0;
  int attempts_ = 0;
  int32_t attemptAt_ = 0;  // clock of the latest attempt
  int waitMs_ = 0;         // the least time from it to the next one
  int refusal_ = 0;
  bool serverClosed_ = false;
  int32_t checkStart_ = 0;
  ServerQuery probe_;
};

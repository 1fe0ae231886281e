// What the online session needs of the screens around the game it feeds, as one narrow
// interface: the loop's frame, starting and ending an online game, following the server's game
// state, the local miner's controls and the traffic counters.
#pragma once

class OnlineLink;
struct InputSource;

class SessionHost {
 public:
  virtual ~SessionHost() = default;

  // The loop's frame count: the age of chat entries and of world events seen.
  virtual int frame() const = 0;

  // The server granted a slot: the game goes online (at the server's difficulty when it names
  // one below 4), the link reports the local miner, and a fresh game starts in an empty world.
  virtual void startOnlineGame(OnlineLink& link, int slot, int difficulty) = 0;
  // The session is over: nothing reports the local miner any longer.
  virtual void endOnlineGame() = 0;
  // The scene of the server's game, as a Heartbeat names it.
  virtual void followServerScene(int heartbeatCode) = 0;
  // A join from the online menu goes straight back into the game the cut had paused.
  virtual void resumeGame() = 0;
  // The last input source whose Dig went down in this frame, or null.
  virtual const InputSource* digPressed() = 0;

  // Bytes of a datagram sent or received, as the traffic counters count them.
  virtual void countSent(int length) = 0;
  virtual void countReceived(int length) = 0;
};

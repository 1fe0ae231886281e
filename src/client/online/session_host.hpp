// What the online session needs of the game it feeds and of the screens around it, as one narrow
// interface: the loop's frame, the world and the miners, starting and ending an online game,
// following the server's game state, the local miner's controls and the traffic counters.
#pragma once

class CMapDraw;
class CPlayer;
class OnlineLink;
struct InputSource;

class SessionHost {
 public:
  virtual ~SessionHost() = default;

  // The loop's frame count: the age of chat entries and of world events seen.
  virtual int frame() const = 0;
  virtual CMapDraw& map() = 0;
  // The miner in a slot, or null while the game has none.
  virtual CPlayer* player(int slot) = 0;

  // The server granted a slot: the game goes online (at the server's difficulty when it names
  // one below 4), the link reports the local miner, and a fresh game starts in an empty world.
  virtual void startOnlineGame(OnlineLink& link, int slot, int difficulty) = 0;
  // The session is over: nothing reports the local miner any longer.
  virtual void endOnlineGame() = 0;
  // The scene of the server's game, as a Heartbeat names it.
  virtual void followServerScene(int heartbeatCode) = 0;
  // The last input source whose Dig went down in this frame, or null.
  virtual const InputSource* digPressed() = 0;

  virtual void countSent(int length) = 0;
  virtual void countReceived(int length) = 0;
};

// The host of this client: the game, the scenes and the input as the rest of the client holds
// them today.
class ClientSessionHost final : public SessionHost {
 public:
  int frame() const override;
  CMapDraw& map() override;
  CPlayer* player(int slot) override;
  void startOnlineGame(OnlineLink& link, int slot, int difficulty) override;
  void endOnlineGame() override;
  void followServerScene(int heartbeatCode) override;
  const InputSource* digPressed() override;
  void countSent(int length) override;
  void countReceived(int length) override;
};

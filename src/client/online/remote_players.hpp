// The other miners of an online game as the server relays them: their state, look, ping, name,
// falls and set-downs. A miner that comes or goes is written in the chat.
#pragma once
#include "protocol/messages.hpp"

class CPlayer;
class Game;
class SessionHost;
class ServerLink;
struct ChatState;

class RemotePlayers {
 public:
  RemotePlayers(Game& game, SessionHost& host, ChatState& chat, const ServerLink& link)
      : game_(game), host_(host), chat_(chat), link_(link) {}

  // Every value is held to its range here, where it enters; see remote_ranges.hpp. Our own
  // miner is ours to move: what names its slot is not applied to it.
  void receive(PlayerState m);
  void receive(PlayerLook m);
  void receive(PingReport m);
  void receive(PlayerDamage m);
  void receive(PlayerRespawn m);
  // A player joined; named tells whether the notice carries the name to show on its miner.
  void receiveJoinNotice(const NameAnnounce& m, bool named);

 private:
  // The remote miner a message may change, or null (our own slot, no such slot, no miners).
  CPlayer* other(int slot);

  Game& game_;
  SessionHost& host_;
  ChatState& chat_;
  const ServerLink& link_;
};

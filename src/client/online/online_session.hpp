// The online game on this client: it starts the game when the server grants a slot, hands what
// the server says to the part it is for (the other miners, the world, the chat, the vote panel)
// and follows the server's game state itself, and sends the local miner's state, look, band
// requests and events.
#pragma once
#include "client/game/objects/online_link.hpp"
#include "client/online/remote_players.hpp"
#include "client/online/server_link.hpp"
#include "client/online/world_feed.hpp"

class Game;
class SessionHost;
struct ChatState;
struct VoteView;

class OnlineSession final : public LinkListener, public OnlineLink {
 public:
  static constexpr int kStateEvery = 8;      // countdowns: one PlayerState every 9 frames
  static constexpr int kLookEvery = 180;     // one PlayerLook every 181 frames
  static constexpr int kBandScanEvery = 10;  // band requests every 11 frames

  // The session feeds the game, the chat and the vote panel it is given, and tells its host
  // about the game's start, end and scenes.
  OnlineSession(Game& game, SessionHost& host, ChatState& chat, VoteView& votes,
                ServerLink::TransportFactory makeTransport, ServerLink::Resolver resolve);

  ServerLink& link() { return link_; }
  const ServerLink& link() const { return link_; }

  // Once a frame of a game scene while online: the local miner's input source and joining,
  // then its defeat, state, look and the band requests.
  void sendStep();

  // The online game started again in place (the server's next game): what this client kept
  // about its digs and the events it saw belongs to the ended world.
  void onGameRestarted();

  // LinkListener.
  void onJoined(int slot, int difficulty, int deepestRow) override;
  // Decodes what the server says and hands it to the part it is for.
  void onMessage(Bytes bytes) override;
  void onDisconnected() override;
  void onSent(int length) override;
  void onReceived(int length) override;

  // OnlineLink: the local miner's events.
  void reportBlockBroken(int slot, int column, int row) override;
  void reportDigHit(int slot, int column, int row) override;
  void reportBombBlast(int slot, int column, int row, int pickTier, int digAmount) override;
  void reportFallOut(int slot, double damage) override;
  void reportSetDown(int slot, double x, double y) override;

  void sendChat(const std::string& text);
  void sendVoteAnswer(int answer);

  // The bands asked for again in turn: loaded ones on screen and around the miners.
  std::vector<int> bandsToRefresh() const { return world_.bandsToRefresh(); }
  const WorldSync& worldSync() const { return world_.sync(); }

 private:
  void send(const Packet& p) { link_.send(p); }
  void chooseInputSource(CPlayer& me);
  void follow(const Heartbeat& h);
  void follow(const DifficultyChange& m);

  Game& game_;
  SessionHost& host_;
  ChatState& chat_;
  VoteView& votes_;
  ServerLink link_;
  RemotePlayers players_;
  WorldFeed world_;
  Packet out_;
  int stateCountdown_ = 0;
  int lookCountdown_ = 0;
  int bandCountdown_ = 0;
  bool defeatedSent_ = false;
};

// The world as the server sends it to this client: the bands of rows it asks for (and asks for
// again in turn, to mend losses), the breaks and blasts the server confirms, and other miners'
// hits. It also keeps the local miner's own breaks open until the server has confirmed them.
#pragma once
#include <vector>

#include "client/online/world_sync.hpp"
#include "protocol/messages.hpp"

class Game;
class SessionHost;
class ServerLink;

class WorldFeed {
 public:
  static constexpr int kBandsPerScan = 5;

  WorldFeed(Game& game, SessionHost& host, ServerLink& link) : game_(game), host_(host), link_(link) {}

  // A fresh world (a join, or the server's next game): nothing kept from the one before.
  void reset();
  // False for a break or blast the network delivered twice, which would be credited twice and,
  // for a blast, dug twice.
  bool firstDelivery(Bytes bytes);

  void receive(const MapRows& m);
  void receive(const BlockBroken& m);
  void receive(const BombBlast& m);
  void receive(const DigHit& m);

  // The local miner's break, reported to the server; its blast, already reported.
  void reportOwnBreak(int slot, int column, int row);
  void ownBlast(int column, int row);

  // Asks for the first missing band of each scan (above the view, above the deepest row).
  void requestBands();
  // Asks for one band again in turn, when its time has come.
  void refreshBands();
  // The bands asked for again in turn: loaded ones on screen and around the miners.
  std::vector<int> bandsToRefresh() const;
  const WorldSync& sync() const { return sync_; }

  // The first band of each scan: 30 rows above the view, and 30 rows above the deepest row.
  static int cameraScanStart(double camY);
  static int depthScanStart(int deepestRow);

 private:
  void sendBlockBroken(int slot, int column, int row);

  Game& game_;
  SessionHost& host_;
  ServerLink& link_;
  Packet out_;
  WorldSync sync_;
  EchoFilter echoes_;
};

// A protocol-exact client model for driving our server in process.
#pragma once
#include "server_fixture.hpp"

// A client that follows the online session's rules word for word, as another implementation of
// the protocol would: each frame runs its scene, sends, then reads every waiting datagram. On a
// Heartbeat it replies first and then follows the code, taking Restart for Playing only out of
// Defeat or WorldEnd; Restart lasts one frame and starts a fresh game. A granting JoinReply is
// obeyed in any state.
struct ExactClient {
  enum Scene { Playing, Defeat, WorldEnd, Restart, NotJoined };

  explicit ExactClient(TestClient& wire) : wire(wire) {}

  void join() { wire.send(ByteVec{0, 1, 0xBA, 0x04}); }

  void frame() {
    if (scene == Restart) {  // the world and the miners are reset; online the game goes on
      ++restarts;
      deepestRow = -1;
      hp16 = 1600;
      joined = false;
      scene = Playing;
    }
    if (scene != NotJoined && !paused) sendStep();
    // A late client frame reads what two server frames sent at once.
    if (++framesRun % readEvery == 0)
      for (const ByteVec& d : wire.drain()) receive(d);
  }

  void sendStep() {
    if (scene == Playing && !joined && pressesDig) joined = true;
    const bool defeated = joined && hp16 <= 0;
    if (defeated != defeatedSent) {
      defeatedSent = defeated;
      wire.send(ByteVec{uint8_t(defeated ? 38 : 39), uint8_t(slot)});
    }
    if (stateCountdown <= 0) {
      wire.send(ServerFixture::stateOf(slot, hp16, deepestRow, joined ? kPresenceJoined : kPresenceConnected));
      stateCountdown = 8;
    } else {
      --stateCountdown;
    }
  }

  void receive(const ByteVec& d) {
    if (d[0] == static_cast<uint8_t>(MessageKind::JoinReply)) {
      JoinReply m;
      if (!decode(Bytes(d), m) || m.result >= 8) return;
      ++joins;
      slot = m.result;
      scene = Playing;
      deepestRow = m.deepestRow;
      hp16 = 1600;
      joined = false;
      Packet p;
      encode(NameAnnounce{static_cast<uint8_t>(slot), name}, p);
      if (!loseName) wire.send(p);
      return;
    }
    if (d[0] != static_cast<uint8_t>(MessageKind::Heartbeat) || d.size() < 3) return;
    const int code = d[1];
    const bool endCode = code == kHeartbeatGameOver || code == kHeartbeatGameClear;
    if (!(endCode && loseEndReplies) && !(loseRepliesOf == code && lostReplies-- > 0)) wire.send(ByteVec{19});
    Scene wanted = scene;
    if (code == kHeartbeatPlaying) wanted = Playing;
    if (code == kHeartbeatGameOver) wanted = Defeat;
    if (code == kHeartbeatGameClear) wanted = WorldEnd;
    if (code == kHeartbeatResetPending) wanted = Restart;
    if (wanted != scene) {
      if ((scene == Defeat || scene == WorldEnd) && wanted == Playing) wanted = Restart;
      scene = wanted;
    }
  }

  TestClient& wire;
  Scene scene = NotJoined;
  int slot = -1;
  int hp16 = 1600;
  int deepestRow = -1;
  bool joined = false;
  bool pressesDig = true;
  bool defeatedSent = false;
  int stateCountdown = 0;
  bool loseEndReplies = false;
  bool loseName = false;   // its NameAnnounce is lost on the way
  bool paused = false;     // sends nothing but heartbeat replies
  int loseRepliesOf = -1;  // the next lostReplies replies to Heartbeats of this code are lost
  int lostReplies = 0;
  int readEvery = 1;
  int framesRun = 0;
  std::string name = "Exact";
  int restarts = 0;
  int joins = 0;
};

class ExactClientTest : public ServerFixture {
 protected:
  // One frame of the server, then one of every model client.
  void run(int n) {
    for (int i = 0; i < n; ++i) {
      frames(1);
      for (ExactClient* c : models) c->frame();
    }
  }
  std::vector<ExactClient*> models;
};

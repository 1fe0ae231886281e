// Our client against a server that does only what the protocol says, word for word: every
// JoinRequest gets a slot of its own, a connecting slot times out after 10 s with a Leave to
// its address and port, and nothing ties two requests together.
#include "common/frame_pacer.hpp"
#include "online_fixture.hpp"

namespace {

constexpr NetAddress kExactAt{{10, 0, 0, 9}, 51200};

struct ExactServer {
  struct Slot {
    int state = 0;  // 0 free, 1 connecting, 2 in game
    NetAddress endpoint;
    int32_t lastHeard = 0;
  };

  ExactServer(LoopbackNetwork& net, ManualClock& clock) : transport(net, kExactAt), clock(clock) {}

  void send(const NetAddress& to, const ByteVec& bytes) { transport.send(to, bytes); }

  // One frame: receive everything, send the delayed reply when due, heartbeat, time-outs.
  void frame() {
    ReceivedDatagram d;
    while (transport.receive(d))
      handle(d.from, ByteVec(d.packet.bytes.begin(), d.packet.bytes.begin() + d.packet.size));
    if (delayed && --delayFrames <= 0) {
      send(delayed->first, delayed->second);
      delayed.reset();
    }
    if (++heartbeat >= 181) {
      heartbeat = 0;
      for (const Slot& s : slots)
        if (s.state != 0) send(s.endpoint, ByteVec{19, 1, 1});
    }
    for (Slot& s : slots) {
      const int32_t silent = clockDiff(clock.millis(), s.lastHeard);
      if ((s.state == 1 && silent >= 10000) || (s.state == 2 && silent >= 60000)) {
        send(s.endpoint, ByteVec{255});
        s.state = 0;
      }
    }
  }

  void handle(const NetAddress& from, const ByteVec& b) {
    if (b.empty()) return;
    if (b[0] == 0 && b.size() == 4 && b[1] == 1) {
      for (int i = 0; i < MAX_SLOTS; ++i) {
        if (slots[i].state != 0) continue;
        slots[i] = Slot{1, from, clock.millis()};
        const ByteVec reply{2, uint8_t(i), 0xFF, 0xFF, 1};
        if (replies++ == 0 && delayFirstReplyFrames > 0) {
          delayed = std::make_pair(from, reply);
          delayFrames = delayFirstReplyFrames;
        } else if (!(replies == 1 && loseFirstReply)) {
          send(from, reply);
        }
        return;
      }
      return;
    }
    Slot* s = nullptr;
    for (Slot& o : slots)
      if (o.state != 0 && o.endpoint == from) s = &o;
    if (!s) return;
    s->lastHeard = clock.millis();
    if (b[0] == 2 && b.size() >= 4 && b[1] == s - slots.data()) s->state = 2;
    if (b[0] == 255) s->state = 0;
  }

  int occupied() const {
    int n = 0;
    for (const Slot& s : slots) n += s.state != 0;
    return n;
  }

  LoopbackTransport transport;
  ManualClock& clock;
  std::array<Slot, MAX_SLOTS> slots{};
  int heartbeat = 0;
  int replies = 0;
  bool loseFirstReply = false;
  int delayFirstReplyFrames = 0;
  std::optional<std::pair<NetAddress, ByteVec>> delayed;
  int delayFrames = 0;
};

using ExactServerTest = OnlineTest;

// The first JoinReply lost, or late enough that a repeat went out before it came: the player is
// in, stays in for as long as a spare slot could last, and the server holds one slot only.
TEST_F(ExactServerTest, ARepeatedJoinLeavesOneSlotAndThePlayerStaysIn) {
  struct Case {
    const char* what;
    bool lose;
    int delayFrames;
  };
  const Case cases[] = {{"first reply lost", true, 0}, {"first reply 1.5 s late", false, 90}};
  serverRunning = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExactServer exact(net, clock);
    exact.loseFirstReply = c.lose;
    exact.delayFirstReplyFrames = c.delayFrames;
    link().setMyName("Alice");
    ASSERT_EQ(link().connect("10.0.0.9:51200"), 0);
    for (int i = 0; i < 20 * 60; ++i) {
      exact.frame();
      frames(1);
    }
    EXPECT_TRUE(link().joined());
    EXPECT_EQ(exact.occupied(), 1);
    int inGame = 0;
    for (const auto& s : exact.slots) inGame += s.state == 2;
    EXPECT_EQ(inGame, 1);
    link().disconnect();
    exact.frame();
    EXPECT_EQ(exact.occupied(), 0);
  }
}

}  // namespace

// Presence on the wire: a fake desktop chat client listens on a Unix socket in a scratch runtime
// folder and records the frames the game sends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "client/app/client_app.hpp"
#include "client/app/presence.hpp"
#include "client/game/game.hpp"
#include "client/game/world/map_draw.hpp"
#include "client/screens/scene.hpp"
#include "client/screens/scene_machine.hpp"
#include "common/clock.hpp"
#include "platform/presence_ipc.hpp"

namespace fs = std::filesystem;

namespace {

// One message of the link: an 8-byte header of two little-endian 32-bit words (op, then payload
// length) followed by that many JSON bytes.
struct Frame {
  uint32_t op = 0;
  std::string json;
};

// The desktop chat client's side of the link, just enough to record and answer.
class FakeService {
 public:
  explicit FakeService(const std::string& path) {
    // The parent folder is created first so sockets can sit in the sandbox subfolders the game
    // also searches.
    fs::create_directories(fs::path(path).parent_path());
    listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // addr{} zeroes sun_path and at most size-1 bytes are copied, so the path stays terminated.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << path;
    EXPECT_EQ(::listen(listener_, 4), 0);
  }
  // Closing does not unlink the socket file; it stays on disk until the test or TearDown removes
  // it.
  ~FakeService() {
    if (peer_ >= 0) ::close(peer_);
    ::close(listener_);
  }

  bool accept() {
    pollfd p{listener_, POLLIN, 0};
    // A 2 s wait, so a game that never connects fails the test instead of hanging it.
    if (::poll(&p, 1, 2000) != 1) return false;
    peer_ = ::accept(listener_, nullptr, nullptr);
    return peer_ >= 0;
  }

  // Every whole frame that arrives while pump() runs, until nothing more comes.
  std::vector<Frame> drain(const std::function<void()>& pump) {
    std::string bytes;
    // pump runs before every read so the game can flush queued bytes. Reading stops after three
    // rounds in a row bring nothing, and any data resets the count.
    for (int quiet = 0; quiet < 3;) {
      pump();
      char buf[65536];
      ssize_t got = ::recv(peer_, buf, sizeof buf, MSG_DONTWAIT);
      if (got > 0) {
        bytes.append(buf, static_cast<size_t>(got));
        quiet = 0;
      } else {
        ++quiet;
      }
    }
    std::vector<Frame> frames;
    // Header bytes 01 00 00 00 05 00 00 00 decode to op 1 and a 5-byte payload, which is then cut
    // off the front of the buffer.
    while (bytes.size() >= 8) {
      Frame f;
      uint32_t length = 0;
      for (int i = 0; i < 4; ++i) {
        f.op |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
        length |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[4 + i])) << (8 * i);
      }
      // A frame whose payload has not fully arrived stops decoding, and its bytes are left over
      // for the check below.
      if (bytes.size() < 8 + length) break;
      f.json = bytes.substr(8, length);
      bytes.erase(0, 8 + length);
      frames.push_back(f);
    }
    EXPECT_TRUE(bytes.empty()) << "a frame cut short";
    return frames;
  }

  Frame read() {
    // Reads exactly one frame: first the 8-byte header, then exactly the length it announces.
    std::string head = readBytes(8);
    Frame f;
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) {
      f.op |= static_cast<uint32_t>(static_cast<unsigned char>(head[i])) << (8 * i);
      length |= static_cast<uint32_t>(static_cast<unsigned char>(head[4 + i])) << (8 * i);
    }
    f.json = readBytes(length);
    return f;
  }

  void write(uint32_t op, const std::string& json) {
    // The frame is built with the game's own encoder, so both sides agree on the header.
    // MSG_NOSIGNAL turns a closed game side into a send error instead of SIGPIPE.
    std::string frame = plat::presenceFrame(op, json);
    ASSERT_EQ(::send(peer_, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
  }

  // The game sends activities only after this READY dispatch, so connectAndReady sends it between
  // reading the handshake and asking for a refresh.
  void ready() { write(plat::kOpFrame, R"J({"cmd": "DISPATCH", "data": {"v": 1}, "evt": "READY", "nonce": null})J"); }

  // Writes as much of bytes as the socket takes now; the rest stays in bytes.
  void writeSome(std::string& bytes) {
    // MSG_DONTWAIT sends only what the socket buffer takes now, so the flood tests feed the game
    // no faster than it drains.
    ssize_t n = ::send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) bytes.erase(0, static_cast<size_t>(n));
  }
  // The number of pong frames waiting to be read (each is 8 bytes and the ping's text).
  size_t readAll() {
    size_t total = 0;
    char buf[65536];
    // This counts bytes, not frames, and never waits. With a 1-byte ping text each pong is 9
    // bytes, and that is how the flood test compares the total.
    for (ssize_t n; (n = ::recv(peer_, buf, sizeof buf, MSG_DONTWAIT)) > 0;) total += static_cast<size_t>(n);
    return total;
  }

 private:
  std::string readBytes(size_t n) {
    std::string out;
    // Each chunk gets up to 2 s, and fewer than n bytes come back on a timeout or a closed peer.
    // Asking for at most the remainder leaves the next frame's bytes in the socket.
    while (out.size() < n) {
      pollfd p{peer_, POLLIN, 0};
      if (::poll(&p, 1, 2000) != 1) break;
      char buf[4096];
      ssize_t got = ::recv(peer_, buf, std::min(sizeof buf, n - out.size()), 0);
      if (got <= 0) break;
      out.append(buf, static_cast<size_t>(got));
    }
    return out;
  }

  // -1 means no socket; peer_ is set only by accept.
  int listener_ = -1;
  int peer_ = -1;
};

class PresenceLinkTest : public testing::Test {
 protected:
  FreshClientApp fresh_;
  ClientApp& client = *fresh_;

  // The runtime folder named by XDG_RUNTIME_DIR is searched first, so the fake socket placed there
  // is found. The app id comes from the environment, and the manual clock makes rate limits and
  // timestamps exact.
  void SetUp() override {
    runtime = fs::temp_directory_path() / ("dolvek_presence_" + std::to_string(::getpid()));
    fs::remove_all(runtime);
    fs::create_directories(runtime);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("DOLVEK_DISCORD_APP_ID", "123456789012345678", 1);
    setProcessClock(&clock);
    // Unix time is the base plus elapsed manual time: after one 20 000 ms advance, a game start
    // stamps 1700000020.
    clock.setUnixBase(1'700'000'000);
    // Difficulty 1 and deepest row 0 are what produce "Local Game - Normal" and "Digging (1 m)" in
    // the expected activities.
    client.game().map.difficulty = 1;
    client.game().map.deepestRow = 0;
  }
  void TearDown() override {
    // The game's socket is closed before its folder is removed, and the clock pointer is cleared
    // before this fixture's ManualClock is destroyed.
    closePresence(client.presence());
    setProcessClock(nullptr);
    unsetenv("DOLVEK_DISCORD_APP_ID");
    fs::remove_all(runtime);
  }

  // Connects, checks the handshake and answers it; returns the first activity (the menu's).
  Frame connectAndReady(FakeService& service) {
    // The handshake must be op 0 with version 1 and the id from the environment. After READY, one
    // refresh sends the menu activity, which this helper returns.
    connectPresence(client);
    EXPECT_TRUE(service.accept());
    Frame hello = service.read();
    EXPECT_EQ(hello.op, 0u);
    EXPECT_EQ(hello.json, R"J({"v":1,"client_id":"123456789012345678"})J");
    service.ready();
    refreshPresence(client);
    return service.read();
  }

  fs::path runtime;
  ManualClock clock{0};
};

std::string activityOf(const Frame& f) {
  size_t at = f.json.find("\"activity\":");
  // 11 is the length of "activity": and the 2 dropped characters close args and the whole message,
  // so {…,"activity":{X}}} yields {X}.
  return at == std::string::npos ? "" : f.json.substr(at + 11, f.json.size() - at - 11 - 2);
}

}  // namespace

TEST(PresenceJson, ActivityFieldsAndEscaping) {
  PresenceRecord r;
  r.details = "Online Game - Hard";
  r.state = "Digging (120 m)";
  r.startTimestamp = 1'700'000'123;
  r.largeImageKey = "mainicon";
  r.partySize = 2;
  r.partyMax = 8;
  // Keys come in a fixed order: details, state, timestamps, assets, party. A party is written as
  // [size,max].
  EXPECT_EQ(presenceActivityJson(r, 42, "42-1"),
            R"J({"cmd":"SET_ACTIVITY","nonce":"42-1","args":{"pid":42,"activity":{"details":"Online Game - Hard",)J"
            R"J("state":"Digging (120 m)","timestamps":{"start":1700000123},"assets":{"large_image":"mainicon"},)J"
            R"J("party":{"size":[2,8]}}}})J");

  PresenceRecord menu;
  menu.details = "Main Menu";
  menu.largeImageKey = "mainicon";
  menu.partyMax = 4;  // nobody joined yet: no party
  // With no state, a zero start time and a party size of 0, those keys are left out entirely, even
  // though partyMax is set.
  EXPECT_EQ(presenceActivityJson(menu, 1, "n"),
            R"J({"cmd":"SET_ACTIVITY","nonce":"n","args":{"pid":1,"activity":{"details":"Main Menu",)J"
            R"J("assets":{"large_image":"mainicon"}}}})J");

  PresenceRecord odd;
  odd.state = "a\"b\\c\nd\x01\xE6\x97\xA5";
  EXPECT_EQ(activityOf({1, presenceActivityJson(odd, 1, "n")}), R"J({"state":"a\"b\\c\nd\u0001日"})J");
}

TEST(PresenceJson, SocketFoldersInOrder) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> env;
    const char* base;
  } cases[] = {
      {{{"XDG_RUNTIME_DIR", "/run/user/1000"}, {"TMPDIR", "/var/tmp"}}, "/run/user/1000"},
      {{{"TMPDIR", "/var/tmp/"}, {"TMP", "/x"}}, "/var/tmp"},
      {{{"TEMP", "/t"}}, "/t"},
      {{}, "/tmp"},
  };
  for (const Case& c : cases) {
    // The lookup stands in for getenv. The base is the first of XDG_RUNTIME_DIR, TMPDIR, TMP and
    // TEMP that is set, else /tmp, and a trailing slash is trimmed.
    auto paths = plat::presenceSocketPaths([&](const char* name) -> const char* {
      for (auto& [k, v] : c.env)
        if (std::strcmp(k, name) == 0) return v;
      return nullptr;
    });
    // Thirty paths: numbers 0 to 9 in the base folder, then 0 to 9 in each of two sandbox
    // subfolders.
    ASSERT_EQ(paths.size(), 30u);
    EXPECT_EQ(paths[0], std::string(c.base) + "/discord-ipc-0");
    EXPECT_EQ(paths[9], std::string(c.base) + "/discord-ipc-9");
    EXPECT_EQ(paths[10], std::string(c.base) + "/app/com.discordapp.Discord/discord-ipc-0");
    EXPECT_EQ(paths[20], std::string(c.base) + "/snap.discord/discord-ipc-0");
  }
}

TEST_F(PresenceLinkTest, HandshakeThenOneActivityPerUpdate) {
  FakeService service((runtime / "discord-ipc-0").string());
  Frame menu = connectAndReady(service);
  EXPECT_EQ(menu.op, 1u);
  EXPECT_NE(menu.json.find(R"J("cmd":"SET_ACTIVITY")J"), std::string::npos);
  // The activity carries this process's own pid.
  EXPECT_NE(menu.json.find(R"J("pid":)J" + std::to_string(::getpid())), std::string::npos);
  EXPECT_EQ(activityOf(menu), R"J({"details":"Main Menu","assets":{"large_image":"mainicon"}})J");

  struct Case {
    Scene scene;
    const char* activity;
  } cases[] = {
      {Lobby, R"J({"details":"Local Game - Normal","state":"Lobby","assets":{"large_image":"mainicon"}})J"},
      {Playing, R"J({"details":"Local Game - Normal","state":"Digging (1 m)","timestamps":{"start":1700000020},)J"
                R"J("assets":{"large_image":"mainicon"}})J"},
      {Defeat, R"J({"details":"Local Game - Normal","state":"Defeated","timestamps":{"start":1700000020},)J"
               R"J("assets":{"large_image":"mainicon"}})J"},
      // Out of the game, nothing of it stays.
      {MainMenu, R"J({"details":"Main Menu","assets":{"large_image":"mainicon"}})J"},
  };
  for (const Case& c : cases) {
    // Each change is followed by a 20 s advance, which keeps every refresh inside the rate limit,
    // so each one yields exactly one op-1 frame. Playing is entered at 20 s, which gives a start
    // of 1700000020, and Defeat keeps that start.
    client.sceneMachine().change(c.scene);
    clock.advance(20'000);
    refreshPresence(client);
    Frame f = service.read();
    EXPECT_EQ(f.op, 1u);
    EXPECT_EQ(activityOf(f), c.activity) << c.scene;
  }
  closePresence(client.presence());
  // Closing sends an op-2 frame before the socket closes.
  EXPECT_EQ(service.read().op, 2u) << "a close frame before the socket closes";
}

TEST_F(PresenceLinkTest, FindsTheServiceInSandboxFoldersAndLaterNumbers) {
  for (const char* where :
       {"app/com.discordapp.Discord/discord-ipc-0", "discord-ipc-3", "snap.discord/discord-ipc-1"}) {
    FakeService service((runtime / where).string());
    connectAndReady(service);
    EXPECT_TRUE(client.presence().record.connected) << where;
    closePresence(client.presence());
    // The socket file is removed so the next location is not beaten by a stale earlier one;
    // discord-ipc-3 is found only after 0 to 2 turn up nothing.
    fs::remove(runtime / where);
  }
}

TEST_F(PresenceLinkTest, AServiceThatStartsLaterIsFoundAtTheNextUpdate) {
  connectPresence(client);
  // With no listener, connecting fails but the record is kept for later.
  EXPECT_FALSE(client.presence().record.connected);
  clock.advance(10'000);
  refreshPresence(client);
  FakeService service((runtime / "discord-ipc-0").string());
  clock.advance(20'000);
  refreshPresence(client);
  // The retry happens at a later refresh, once the service exists.
  ASSERT_TRUE(service.accept());
  EXPECT_EQ(service.read().op, 0u);
  service.ready();
  refreshPresence(client);
  EXPECT_EQ(service.read().op, 1u);
  // Only the activity after READY counts as an update.
  EXPECT_EQ(client.presence().record.updates, 1);
}

TEST_F(PresenceLinkTest, AServiceThatStopsReadingNeverBlocksAFrame) {
  FakeService service((runtime / "discord-ipc-0").string());
  connectAndReady(service);
  auto start = std::chrono::steady_clock::now();
  // Every iteration changes the state and asks for a refresh against a service that never reads,
  // so the socket fills. The time is printed for information only.
  for (int i = 0; i < 5000; ++i) {
    client.game().map.deepestRow = i;
    client.sceneMachine().change(i % 2 ? Playing : Lobby);
    updatePresence(client);
    refreshPresence(client);
  }
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("5000 updates against a service that reads nothing: %.1f ms\n", ms);
  EXPECT_GT(client.presence().record.dropped, 0) << "a full socket drops updates instead of waiting";
  EXPECT_TRUE(client.presence().record.connected);
  // Whatever got through is whole frames.
  std::vector<Frame> frames = service.drain([this] { refreshPresence(client); });
  for (const Frame& f : frames) {
    ASSERT_EQ(f.op, 1u);
    // 23 characters cover {"cmd":"SET_ACTIVITY"," up to its closing quote, so every received frame
    // starts as a whole activity.
    ASSERT_EQ(f.json.substr(0, 23), R"J({"cmd":"SET_ACTIVITY",")J");
  }
  // Every update either arrived whole or was counted as dropped, never split.
  EXPECT_EQ(static_cast<int>(frames.size()) + client.presence().record.dropped, 5000);
}

TEST_F(PresenceLinkTest, ARefusedIdIsLoggedOnceAndTriedAgainLater) {
  FakeService service((runtime / "discord-ipc-0").string());
  testing::internal::CaptureStderr();
  connectPresence(client);
  ASSERT_TRUE(service.accept());
  service.read();
  // Code 4000 in a close frame is how the refusal is reported.
  const char* refusal = R"J({"code":4000,"message":"Invalid Client ID"})J";
  service.write(plat::kOpClose, refusal);
  refreshPresence(client);
  EXPECT_FALSE(client.presence().record.connected);

  // 20 s later the game reconnects and is refused the same way again.
  clock.advance(20'000);
  refreshPresence(client);  // connects again
  ASSERT_TRUE(service.accept());
  EXPECT_EQ(service.read().op, 0u);
  service.write(plat::kOpClose, refusal);
  refreshPresence(client);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Invalid Client ID"), std::string::npos);
  // The first and last occurrences of the message are at the same offset, which means it was
  // logged only once.
  EXPECT_EQ(log.find("Invalid Client ID"), log.rfind("Invalid Client ID")) << log;
}

// A peer that reports a different long error at every poll: the diagnostics take one cut
// line every ten seconds, saying how many were left out.
TEST_F(PresenceLinkTest, ErrorsOfAChattyPeerAreLoggedRarelyAndCut) {
  FakeService service((runtime / "discord-ipc-0").string());
  testing::internal::CaptureStderr();
  connectPresence(client);
  ASSERT_TRUE(service.accept());
  service.read();
  // Every payload differs and is over 60 000 bytes. Over 30 s, one line per 10 s gives about 3
  // lines; the bound of 4 allows one extra, and 300 characters per line shows the text is cut.
  for (int i = 0; i < 600; ++i) {  // 30 s of polls, 20 a second
    const std::string error = R"J({"evt":"ERROR","data":{"message":")J" + std::to_string(i) +
                              std::string(60000, 'x') + R"J("}})J";
    service.write(plat::kOpFrame, error);
    refreshPresence(client);
    clock.advance(50);
  }
  const std::string log = testing::internal::GetCapturedStderr();
  size_t lines = 0;
  // at is advanced past each hit so the search moves on to the next one.
  for (size_t at = 0; (at = log.find("presence: ", at)) != std::string::npos; ++at) ++lines;
  EXPECT_GE(lines, 1u);
  EXPECT_LE(lines, 4u) << log.size();
  EXPECT_LE(log.size(), lines * 300) << log.substr(0, 600);
  EXPECT_NE(log.find("more errors)"), std::string::npos);
}

TEST_F(PresenceLinkTest, AnEmptyOrZeroIdSendsNothing) {
  FakeService service((runtime / "discord-ipc-0").string());
  // Neither id connects, yet the record is still filled with the menu's details.
  for (const char* id : {"", "0"}) {
    setenv("DOLVEK_DISCORD_APP_ID", id, 1);
    connectPresence(client);
    EXPECT_FALSE(client.presence().record.connected) << id;
    EXPECT_EQ(client.presence().record.details, "Main Menu") << "the record is still kept";
  }
}

// A peer that floods the link: each poll handles a bounded number of frames and bytes, so one
// frame of the game never waits for the flood to end.
TEST_F(PresenceLinkTest, AFloodOfFramesIsHandledABoundedAmountAtATime) {
  const std::string path = (runtime / "discord-ipc-0").string();
  FakeService service(path);
  plat::PresenceLink link;
  // The link is driven directly: a list of paths to try and the handshake text.
  ASSERT_TRUE(link.open({path}, "{}"));
  ASSERT_TRUE(service.accept());
  service.read();
  std::string flood;
  // 20 000 pings, each with the 1-byte text "1".
  for (int i = 0; i < 20000; ++i) flood += plat::presenceFrame(plat::kOpPing, "1");
  service.writeSome(flood);
  link.poll();
  // A pong is the 8-byte header plus the echoed 1-byte text.
  const size_t pongBytes = 9;
  size_t answered = service.readAll();
  // One poll answers at most kMaxFramesPerPoll pings, however much is waiting.
  EXPECT_LE(answered, pongBytes * plat::PresenceLink::kMaxFramesPerPoll);
  EXPECT_TRUE(link.isOpen());
  // Poll after poll the rest is answered, every ping once.
  for (int i = 0; i < 2000 && answered < 20000 * pongBytes; ++i) {
    service.writeSome(flood);
    link.poll();
    answered += service.readAll();
  }
  EXPECT_TRUE(flood.empty());
  EXPECT_EQ(answered, 20000 * pongBytes);
  EXPECT_TRUE(link.isOpen());
}

// A peer that pings and never reads: the pongs wait up to a bound, then the link is closed
// (and opened again at a later update) instead of growing without end.
TEST_F(PresenceLinkTest, APeerThatNeverReadsIsLetGo) {
  const std::string path = (runtime / "discord-ipc-0").string();
  FakeService service(path);
  plat::PresenceLink link;
  ASSERT_TRUE(link.open({path}, "{}"));
  ASSERT_TRUE(service.accept());
  // Each ping carries 60 000 bytes, so the link's unsent pongs grow fast while the service reads
  // nothing.
  const std::string ping = plat::presenceFrame(plat::kOpPing, std::string(60000, 'x'));
  std::string waiting;
  std::string said;
  for (int i = 0; i < 400 && link.isOpen(); ++i) {
    // Another ping is added only when less than one is waiting, so the service side stays bounded
    // while the link's side grows.
    if (waiting.size() < ping.size()) waiting += ping;
    service.writeSome(waiting);
    // said keeps the message from the poll that closed the link.
    said = link.poll();
  }
  EXPECT_FALSE(link.isOpen());
  EXPECT_EQ(said, "the presence service does not read what is sent to it");
}

// The socket folders searched last are open to every user: a socket there that belongs to
// someone else is not used. A link of one's own to one's own socket still is.
TEST_F(PresenceLinkTest, OnlyASocketOfThisUsersIsUsed) {
  const std::string path = (runtime / "discord-ipc-0").string();
  FakeService service(path);
  const std::string linked = (runtime / "discord-ipc-1").string();
  // A symlink to the user's own socket is accepted, so the check is made on the link's target.
  fs::create_symlink(path, linked);
  {
    // The first link is scoped so it is closed before the socket's owner changes.
    plat::PresenceLink link;
    EXPECT_TRUE(link.open({linked}, "{}"));
  }
  // Changing a file's owner needs privilege; without it the test is skipped.
  if (::chown(path.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "only a privileged user can hand a socket to another";
  plat::PresenceLink link;
  EXPECT_FALSE(link.open({path}, "{}"));
  // Once the socket belongs to another user, it is refused both directly and through the symlink.
  EXPECT_FALSE(link.open({linked}, "{}"));
}

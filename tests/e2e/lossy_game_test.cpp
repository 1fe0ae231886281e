// Two real clients play through a link that loses a fifth of the datagrams each way, delays
// them 50 ms and doubles a few; the real server in between. Each digs for half a minute, then
// rests; at the end each client's bands on screen and around the miners equal the server's.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>

#include "lossy_relay.hpp"
#include "server_process.hpp"

namespace {

using e2e::fs::path;

path clientFolder(const path& root, const std::string& who, int port) {
  path dir = root / who;
  e2e::fs::create_directories(dir / "save");
  e2e::fs::create_directory_symlink(e2e::fs::path(DOLVEK_GAME_DIR) / "res", dir / "res");
  writeWholeFile((dir / "save" / "online.ini").string(),
                 "[LastSession]\nname=" + who + "\nconnect=127.0.0.1:" + std::to_string(port) + "\n\n[ServerList]\n\n");
  return dir;
}

int runClient(const path& dir, const std::string& script, int frames) {
  std::ofstream(dir / "script.txt") << script;
  const std::string shots =
      " --shot " + std::to_string(frames / 4) + ":early.png --shot " + std::to_string(frames - 10) + ":end.png";
  const std::string cmd = "cd '" + dir.string() +
                          "' && DOLVEK_WORLD_DUMP=world.txt '" DOLVEK_GAME_DIR "/Dolvek' --headless --frames " +
                          std::to_string(frames) + " --input script.txt" + shots + " >client.out 2>&1";
  return std::system(cmd.c_str());
}

// Main menu to "オンライン", the online menu to "接続", connect; Dig joins the game.
const std::string kJoin =
    "10 tap Down Arrow\n20 tap Z\n"
    "60 tap Down Arrow\n65 tap Down Arrow\n80 tap Z\n"
    "150 tap Z\n";

// Walks to one side, digs down, then sideways, then down again; rests from frame `rest` on.
// The two miners dig their own shafts: a fall down the other's would only end in a fall-out.
std::string digScript(const std::string& side, int rest) {
  const int third = (rest - 260) / 3;
  const int a = 260, b = a + third, c = b + third;
  std::ostringstream s;
  s << kJoin << "170 down " << side << "\n"
    << "230 up " << side << "\n"
    << a << " down Down Arrow\n"
    << a << " down Z\n"
    << b << " up Down Arrow\n"
    << b << " down " << side << "\n"
    << c << " up " << side << "\n"
    << c << " down Down Arrow\n"
    << rest << " up Down Arrow\n"
    << rest << " up Z\n";
  return s.str();
}

struct Dump {
  std::map<int, std::string> bands;     // band → ids in hex
  std::map<std::string, bool> players;  // name → remote
};

Dump readDump(const path& file) {
  Dump d;
  std::istringstream in(readWholeFile(file.string()).value_or(""));
  std::string word;
  while (in >> word) {
    if (word == "band") {
      int band;
      std::string hex;
      in >> band >> hex;
      d.bands[band] = hex;
    } else if (word == "player") {
      int slot, remote, joined;
      std::string name;
      in >> slot >> remote >> joined;
      std::getline(in, name);
      d.players[name.substr(1)] = remote != 0;
    }
  }
  return d;
}

// The server's copy of one band, asked for by a joined (but never announced) observer.
std::string serverBand(e2e::UdpClient& observer, int band) {
  static const char kHex[] = "0123456789abcdef";
  observer.send({34, static_cast<uint8_t>(band)});
  for (;;) {
    e2e::ByteVec rows = observer.waitFor(33);
    if (rows.size() < 7) return "";
    if (rows[3] + 256 * rows[4] != band * 20) continue;
    std::string hex;
    for (size_t i = 7; i < rows.size(); ++i) {
      hex += kHex[rows[i] >> 4];
      hex += kHex[rows[i] & 15];
    }
    return hex;
  }
}

int envInt(const char* name, int otherwise) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : otherwise;
}

}  // namespace

TEST(LossyGame, TwoClientsThroughALossyLinkEndWithTheServersWorld) {
  // DOLVEK_LOSSY_SECONDS plays longer by hand (the digging takes the first half of it).
  const int seconds = envInt("DOLVEK_LOSSY_SECONDS", 60);
  const int frames = seconds * 60;
  const int rest = frames / 2 + 100;
  const int port = e2e::freeUdpPort();
  e2e::ServerProcess server({"port=" + std::to_string(port)});
  ASSERT_TRUE(server.waitForOutput("Port = " + std::to_string(port)));
  e2e::LossyRelay relay(port, e2e::LinkFaults{0.2, 50, 0.02, 2},
                        static_cast<uint32_t>(envInt("DOLVEK_LOSSY_SEED", 21)));

  // The server's world as an observer sees it, twice a second: a slot that connected and never
  // announced itself asks for the bands directly, past the relay.
  using Clock = std::chrono::steady_clock;
  struct Snapshot {
    Clock::time_point at;
    std::map<int, std::string> bands;
  };
  std::vector<Snapshot> snapshots;
  std::mutex snapshotsMutex;
  std::atomic<bool> polling{true};
  e2e::UdpClient observer(port);
  observer.send({0, 1, 0xBA, 0x04});
  const e2e::ByteVec granted = observer.waitFor(2);
  ASSERT_EQ(granted.size(), 5u);
  ASSERT_LT(granted[1], 8) << "the observer has a slot";
  std::thread poll([&] {
    while (polling) {
      Snapshot snap;
      for (int band = 0; band < 40; ++band) snap.bands[band] = serverBand(observer, band);
      snap.at = Clock::now();
      observer.clearSkipped();
      {
        std::lock_guard<std::mutex> lock(snapshotsMutex);
        snapshots.push_back(std::move(snap));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    observer.send({255});
  });

  const path root = server.dir() / "clients";
  const path ann = clientFolder(root, "Ann", relay.port());
  const path ben = clientFolder(root, "Ben", relay.port());
  int annStatus = -1, benStatus = -1;
  Clock::time_point annExit, benExit;
  std::thread annRun([&] {
    annStatus = runClient(ann, digScript("Right Arrow", rest), frames);
    annExit = Clock::now();
  });
  std::thread benRun([&] {
    benStatus = runClient(ben, digScript("Left Arrow", rest), frames);
    benExit = Clock::now();
  });
  annRun.join();
  benRun.join();
  polling = false;
  poll.join();
  EXPECT_EQ(annStatus, 0);
  EXPECT_EQ(benStatus, 0);
  // The server's copy a second before a client's exit: its dump was written just before.
  auto serverBefore = [&](Clock::time_point exit) {
    const Snapshot* last = nullptr;
    for (const Snapshot& snap : snapshots)
      if (snap.at <= exit - std::chrono::seconds(1)) last = &snap;
    return last ? last->bands : std::map<int, std::string>{};
  };

  const e2e::LossyRelay::Counts n = relay.counts();
  const double secs = seconds;
  std::cout << "lossy link: to server " << n.datagrams[0] << " datagrams (" << n.lost[0] << " lost, " << n.doubled[0]
            << " doubled), to clients " << n.datagrams[1] << " (" << n.lost[1] << " lost, " << n.doubled[1]
            << " doubled); MapRequest " << n.kindDatagrams[0][34] << " = " << n.kindBytes[0][34] / secs
            << " B/s up, MapRows " << n.kindDatagrams[1][33] << " = " << n.kindBytes[1][33] / secs << " B/s down; all "
            << n.bytes[0] / secs << " B/s up, " << n.bytes[1] / secs << " B/s down\n";

  for (const auto& [who, other, exit] : {std::tuple{ann, "Ben", annExit}, std::tuple{ben, "Ann", benExit}}) {
    std::map<int, std::string> onServer = serverBefore(exit);
    const Dump d = readDump(who / "world.txt");
    ASSERT_FALSE(d.bands.empty()) << who << "\n" << readWholeFile((who / "client.out").string()).value_or("");
    EXPECT_TRUE(d.players.count(other)) << who << " never saw " << other;
    int compared = 0;
    for (const auto& [band, hex] : d.bands) {
      ASSERT_TRUE(onServer.count(band)) << band;
      EXPECT_EQ(hex, onServer[band]) << who << " band " << band;
      compared += 1;
    }
    EXPECT_GE(compared, 1) << who;
    std::cout << who.filename() << ": " << compared << " bands equal to the server's, from band "
              << d.bands.begin()->first << "\n";
  }
  EXPECT_GT(n.kindDatagrams[e2e::LossyRelay::kToServer][35], 10u) << "the miners dug";
  EXPECT_GT(n.lost[0] + n.lost[1], 0u);
  EXPECT_GT(n.doubled[0] + n.doubled[1], 0u);
  server.stop();
  if (const char* keep = std::getenv("DOLVEK_KEEP_SHOTS")) {
    for (const path& who : {ann, ben})
      for (const char* file : {"early.png", "end.png", "world.txt"})
        e2e::fs::copy_file(who / file, path(keep) / ("lossy_" + who.filename().string() + "_" + file),
                           e2e::fs::copy_options::overwrite_existing);
    std::ofstream(path(keep) / "lossy_server.txt") << server.output();
  }
}

// Writes the fuzz targets' seed corpus from valid messages and files: fuzz_seeds OUT_FOLDER.
// Each seed is a short, meaningful session (a join, a game's messages) that the fuzzer mutates.
#include <filesystem>
#include <string>
#include <vector>

#include "client/base/input/input.hpp"
#include "client/base/input/key_config.hpp"
#include "client/online/online_menu.hpp"
#include "common/file_io.hpp"
#include "common/sjis.hpp"
#include "protocol/messages.hpp"
#include "server/server_config.hpp"

namespace fs = std::filesystem;
using Seed = std::vector<uint8_t>;

namespace {

// Copies only the first p.size bytes of the packet's buffer, which is the part the writer filled.
template <class M>
Seed bytesOf(const M& m) {
  Packet p;
  encode(m, p);
  return Seed(p.bytes.begin(), p.bytes.begin() + static_cast<long>(p.size));
}

// For messages whose writers take extra arguments: the caller encodes them and passes the finished
// packet.
Seed bytesOf(const Packet& p) { return Seed(p.bytes.begin(), p.bytes.begin() + static_cast<long>(p.size)); }

// Makes the folder if it is missing, then writes the seed as the whole file.
void write(const fs::path& folder, const std::string& name, const Seed& seed) {
  fs::create_directories(folder);
  writeWholeFile((folder / name).string(), std::string(seed.begin(), seed.end()));
}

// Server script: ops as fuzz_server reads them.
struct ServerScript {
  Seed s;
  // Op 0 falls in fuzz_server's datagram range (op % 8 below 4); then comes the peer byte, which
  // fuzz_server takes % 6, and a single length byte. A message longer than 255 bytes would have
  // its length wrapped, and fuzz_server would read the rest as ops.
  void datagram(int peer, const Seed& bytes) {
    s.push_back(0);
    s.push_back(static_cast<uint8_t>(peer));
    s.push_back(static_cast<uint8_t>(bytes.size()));
    s.insert(s.end(), bytes.begin(), bytes.end());
  }
  // Op 4 is a frame: fuzz_server runs one frame and advances the clock by 16.
  void frames(int n) { s.insert(s.end(), static_cast<size_t>(n), 4); }
  // Op 6 then a byte: the clock jumps by units × 400 before one frame, so 30 gives 12000.
  void silence(int units) {
    s.push_back(6);
    s.push_back(static_cast<uint8_t>(units));
  }
  // fuzz_server takes the length byte % 120, so a line must stay under 120 bytes to be read whole.
  void console(const std::string& line) {
    s.push_back(7);
    s.push_back(static_cast<uint8_t>(line.size()));
    s.insert(s.end(), line.begin(), line.end());
  }
};

// Client script: the join answer, then messages (op 0: short, op 1: long) and frames (op 200+).
struct ClientScript {
  // The join answer as fuzz_client_dispatch reads it: a slot byte, a difficulty byte, then the
  // deepest row as a low and a high byte.
  Seed s{0, 1, 0, 0};  // slot 0, Normal, deepest row 0
  // An odd op adds 256 to the length byte, so a 300-byte message is written as op 1 and byte 44,
  // read back as 44 + 256 = 300.
  void message(const Seed& bytes) {
    bool longer = bytes.size() > 255;
    s.push_back(longer ? 1 : 0);
    s.push_back(static_cast<uint8_t>(longer ? bytes.size() - 256 : bytes.size()));
    s.insert(s.end(), bytes.begin(), bytes.end());
  }
  // Any op of 200 or more runs one client frame; 200 is even, so the clock advances by 16.
  void frames(int n) { s.insert(s.end(), static_cast<size_t>(n), 200); }
};

// Valid messages, each paired with the name of its seed file. The ones whose writers take a kind
// are encoded into packets first.
std::vector<std::pair<std::string, Seed>> sampleMessages() {
  PlayerState state;
  state.slot = 1;
  state.x = 12 * 32 * 128;
  state.y = 40 * 128;
  state.hp = 100 * 16;
  PlayerLook look;
  look.slot = 1;
  look.pickTier = 3;
  look.hasName = true;
  look.name = "ボブ";
  MapRows rows;
  rows.firstColumn = 0;
  rows.firstRow = 0;
  rows.columns = 25;
  rows.rows = 4;
  rows.ids.assign(100, 1);
  BombBlast blast;
  blast.slot = 1;
  blast.column = 5;
  blast.row = 12;
  blast.fromServer = true;
  blast.removedIds = {1, 2, 3};
  BlockBroken broken;
  broken.slot = 1;
  broken.column = 4;
  broken.row = 9;
  broken.hasRemovedId = true;
  broken.removedId = 2;
  Chat chat;
  chat.text = "やあ hello";
  chat.hasName = true;
  chat.name = "Bob";
  NameAnnounce joinNotice;
  joinNotice.slot = 1;
  joinNotice.name = "Bob";
  Packet notice;
  encode(joinNotice, notice, MessageKind::JoinNotice);
  Heartbeat playing;
  VoteOpen vote;
  vote.starter = 1;
  vote.kind = 1;
  vote.target = 0;
  vote.voters = 2;
  VoteResult result;
  result.kind = 1;
  result.result = kVotePassed;
  ServerMessage said;
  said.text = "ようこそ";
  PlayerRespawn respawn;
  respawn.slot = 0;
  respawn.x = 400 * 128;
  PlayerDamage damage;
  damage.slot = 1;
  damage.damage = 5 * 128;
  DifficultyChange diff;
  diff.difficulty = 2;
  SlotEvent defeated;
  defeated.slot = 1;
  Packet defeatedPacket;
  encode(defeated, MessageKind::Defeated, defeatedPacket);
  return {{"state", bytesOf(state)},     {"look", bytesOf(look)},         {"rows", bytesOf(rows)},
          {"blast", bytesOf(blast)},     {"broken", bytesOf(broken)},     {"chat", bytesOf(chat)},
          {"notice", bytesOf(notice)},   {"heartbeat", bytesOf(playing)}, {"vote", bytesOf(vote)},
          {"result", bytesOf(result)},   {"said", bytesOf(said)},         {"respawn", bytesOf(respawn)},
          {"damage", bytesOf(damage)},   {"difficulty", bytesOf(diff)},   {"defeated", bytesOf(defeatedPacket)}};
}

// Two server scripts: a short game between peers 0 and 1, and an operator's session.
void serverSeeds(const fs::path& out) {
  JoinRequest join;
  JoinRequest info;
  info.subCode = kJoinSubInfo;
  NameAnnounce name;
  name.slot = 0;
  name.name = "Alice";
  PlayerState state;
  state.slot = 0;
  state.x = 12 * 32 * 128;
  state.y = 2 * 32 * 128;
  state.hp = 100 * 16;
  state.maxDepthRow = 3;
  MapRequest band;
  band.band = 0;
  BlockBroken broken;
  broken.slot = 0;
  broken.column = 12;
  broken.row = 3;
  BombBlast blast;
  blast.slot = 0;
  blast.column = 12;
  blast.row = 5;
  blast.pickTier = 2;
  blast.digAmount = 40;
  Chat chat;
  chat.text = "/restart";
  VoteAnswer yes;
  yes.answer = 1;
  Packet heartbeatReply;
  encodeHeartbeatReply(heartbeatReply);
  Packet leave;
  encodeLeave(leave);

  // Peer 0 joins and plays (name, state, map band, a dig, a bomb, a chat) while peer 1 joins,
  // votes and later leaves.
  ServerScript game;
  game.datagram(0, bytesOf(join));
  game.frames(2);
  game.datagram(0, bytesOf(name));
  game.datagram(1, bytesOf(join));
  game.datagram(0, bytesOf(state));
  game.frames(3);
  game.datagram(0, bytesOf(band));
  game.datagram(0, bytesOf(broken));
  game.datagram(0, bytesOf(blast));
  game.datagram(0, bytesOf(chat));
  game.datagram(1, bytesOf(yes));
  game.frames(10);
  game.datagram(0, bytesOf(heartbeatReply));
  game.silence(30);
  game.datagram(1, bytesOf(leave));
  game.frames(5);
  write(out / "fuzz_server", "game", game.s);

  // Peer 4 asks for info only; after the console lines, the 200-unit silence jumps the clock by
  // 80000.
  ServerScript ops;
  ops.datagram(4, bytesOf(info));
  ops.datagram(0, bytesOf(join));
  ops.datagram(0, bytesOf(join));  // a repeated join
  ops.console("say hello");
  ops.console("diff 3");
  ops.console("kick 1");
  ops.frames(4);
  ops.silence(200);
  write(out / "fuzz_server", "operator", ops.s);
}

// Every sample message, each followed by a frame, then 20 more frames to let the effects play out.
void clientSeeds(const fs::path& out) {
  ClientScript all;
  for (auto& [name, bytes] : sampleMessages()) {
    all.message(bytes);
    all.frames(1);
  }
  all.frames(20);
  write(out / "fuzz_client_dispatch", "all_messages", all.s);
}

// Each sample is also a seed of its own for the message round-trip target.
void messageSeeds(const fs::path& out) {
  for (auto& [name, bytes] : sampleMessages()) write(out / "fuzz_messages", name, bytes);
}

// fuzz_files picks the file by the first byte % 5. The ranking selector 1 + 5 = 6 gives 6 % 5 = 1,
// the ranking case, and 6 / 5 % 4 = 1, the second table.
void fileSeeds(const fs::path& out) {
  auto withSelector = [](uint8_t selector, const std::string& text) {
    Seed s{selector};
    s.insert(s.end(), text.begin(), text.end());
    return s;
  };
  fs::path folder = out / "fuzz_files";
  write(folder, "keyconf", withSelector(0, keyConfigText(defaultInputState())));
  write(folder, "ranking", withSelector(1 + 5, "1<>523<>4<>3<>7210<>\n2<>100<>1<>1<>900<>\n"));
  // The online settings are converted to Shift JIS before they are written.
  write(folder, "online", withSelector(2, utf8ToSjis(onlineSettingsText("アリス", "example.org:51200"))));
  write(folder, "server_config", withSelector(3, serverConfigText(ServerConfig{})));
  write(folder, "options", withSelector(4, "fullscreen=1\nmusic_volume=70\nlanguage=en\n# note\n"));
}

}  // namespace

// Takes exactly one argument, the output folder; any other count returns 2 and writes nothing.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  fs::path out = argv[1];
  serverSeeds(out);
  clientSeeds(out);
  messageSeeds(out);
  fileSeeds(out);
  return 0;
}

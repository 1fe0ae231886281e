// Every message of the wire, declared once: its fields in order, how it is written and how it is
// read back. Texts are UTF-8 here and Shift-JIS on the wire; decode fails (and the datagram is
// dropped) when the bytes are shorter than the layout or a text has no NUL inside them.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "protocol/constants.hpp"
#include "protocol/wire.hpp"

using Bytes = std::span<const uint8_t>;

// Names longer than the client's name box are cut to it when read from the wire.
inline constexpr size_t kMaxNameChars = 64;

// Kind 0 from a client. The version is meaningful for JoinRequest only.
struct JoinRequest {
  uint8_t subCode = kJoinSubJoin;  // kJoinSubInfo = InfoRequest
  uint16_t version = PROTOCOL_VERSION;
  bool hasVersion = true;  // an InfoRequest may be sent in its 2-byte form
};

struct InfoReply {
  uint16_t version = PROTOCOL_VERSION;
  uint8_t maxPlayers = 0;
  int16_t deepestRow = -1;
  uint8_t difficulty = 0;
  uint8_t playersInGame = 0;
};

// Server to client. The 4-byte form (version refused) carries the server's version instead of
// the deepest row and difficulty.
struct JoinReply {
  uint8_t result = 0;  // 0–7 granted slot, kJoinVersionRefused, kJoinNoRoom …
  int16_t deepestRow = -1;
  uint8_t difficulty = 0;
  uint16_t serverVersion = PROTOCOL_VERSION;
};

// NameAnnounce (kind 2, client to server) and its relay JoinNotice (kind 21).
struct NameAnnounce {
  uint8_t slot = 0;
  std::string name;
};

struct PlayerState {
  uint8_t slot = 0;
  uint8_t presence = kPresenceJoined;
  int32_t x = 0, y = 0;    // position × 128
  int32_t vx = 0, vy = 0;  // velocity × 2048
  int16_t maxDepthRow = -1;
  int16_t hp = 0;  // hit points × 16, rounded up
  int16_t frenzy = 0;
  uint8_t bombs = 0;
  uint8_t buttons = 0;
  uint8_t aim = 0;
};
inline constexpr size_t kPlayerStateSize = 29;
inline constexpr size_t kPlayerLeftSize = 3;

struct PlayerLook {
  uint8_t slot = 0;
  uint8_t pickTier = 0, armourTier = 0;
  int16_t pickExp = 0, armourExp = 0;
  bool hasName = false;
  std::string name;
};

struct Heartbeat {
  uint8_t code = kHeartbeatPlaying;
  uint8_t difficulty = 0;
};

struct PingReport {
  uint8_t slot = 0;
  int16_t ping = 0;
};

struct MapRows {
  int16_t firstColumn = 0;
  int16_t firstRow = 0;
  uint8_t columns = 0;
  uint8_t rows = 0;
  std::vector<uint8_t> ids;  // columns × rows, row by row
};

struct MapRequest {
  uint8_t band = 0;
};

struct BlockBroken {
  uint8_t slot = 0;
  int16_t column = 0, row = 0;
  bool hasRemovedId = false;  // server to client only
  uint8_t removedId = 0;
};

struct BombBlast {
  uint8_t slot = 0;
  int16_t column = 0, row = 0;
  uint8_t pickTier = 0;
  int16_t digAmount = 0;
  bool fromServer = false;  // carries the removed ids
  std::vector<uint8_t> removedIds;
};
inline constexpr size_t kBombBlastClientSize = 9;
inline constexpr size_t kMaxBlastIds = 89;

// Defeated (38) and DefeatCleared (39) share one layout.
struct SlotEvent {
  uint8_t slot = 0;
};

struct DigHit {
  uint8_t slot = 0;
  int16_t column = 0, row = 0;
};

struct PlayerDamage {
  uint8_t slot = 0;
  int32_t damage = 0;  // amount × 128
};

struct PlayerRespawn {
  uint8_t slot = 0;
  int32_t x = 0, y = 0;  // position × 128
};

// From a client the name is absent; the server's relay appends it.
struct Chat {
  std::string text;
  bool hasName = false;
  std::string name;
};

struct ServerMessage {
  std::string text;
};

struct VoteOpen {
  uint8_t starter = kVoteNoStarter;
  uint8_t kind = 0;
  uint8_t target = 0;
  uint8_t voters = 0;
};

struct VoteTally {
  uint8_t voters = 0, yes = 0, no = 0;
};

struct VoteResult {
  uint8_t starter = 0;
  uint8_t kind = 0;
  uint8_t target = 0;
  int8_t result = kVoteRejected;
};

struct VoteAnswer {
  uint8_t answer = 0;  // 1 yes, anything else no
};

struct DifficultyChange {
  uint8_t difficulty = 0;
};

// Writing: each fills packet with exactly the message's bytes.
void encode(const JoinRequest& m, Packet& p);
void encode(const InfoReply& m, Packet& p);
void encode(const JoinReply& m, Packet& p);
void encode(const NameAnnounce& m, Packet& p, MessageKind kind = MessageKind::JoinReply);
void encode(const PlayerState& m, Packet& p);
void encodePlayerLeft(uint8_t slot, Packet& p);
void encode(const PlayerLook& m, Packet& p);
void encode(const Heartbeat& m, Packet& p);
void encodeHeartbeatReply(Packet& p);
void encode(const PingReport& m, Packet& p);
void encode(const MapRows& m, Packet& p);
void encode(const MapRequest& m, Packet& p);
void encode(const BlockBroken& m, Packet& p);
void encode(const BombBlast& m, Packet& p);
void encode(const SlotEvent& m, MessageKind kind, Packet& p);
void encode(const DigHit& m, Packet& p);
void encode(const PlayerDamage& m, Packet& p);
void encode(const PlayerRespawn& m, Packet& p);
void encode(const Chat& m, Packet& p);
void encode(const ServerMessage& m, Packet& p);
void encode(const VoteOpen& m, Packet& p);
void encode(const VoteTally& m, Packet& p);
void encode(const VoteResult& m, Packet& p);
void encode(const VoteAnswer& m, Packet& p);
void encode(const DifficultyChange& m, Packet& p);
void encodeLeave(Packet& p);

// Reading: false when the bytes do not hold the message. The kind byte is not checked here
// (the dispatcher has already switched on it), so JoinNotice decodes as a NameAnnounce.
bool decode(Bytes b, JoinRequest& m);
bool decode(Bytes b, InfoReply& m);
bool decode(Bytes b, JoinReply& m);
bool decode(Bytes b, NameAnnounce& m);
bool decode(Bytes b, PlayerState& m);  // also the 3-byte departure form (presence 0)
bool decode(Bytes b, PlayerLook& m);
bool decode(Bytes b, Heartbeat& m);
bool decode(Bytes b, PingReport& m);
bool decode(Bytes b, MapRows& m);
bool decode(Bytes b, MapRequest& m);
bool decode(Bytes b, BlockBroken& m);
bool decode(Bytes b, BombBlast& m);
bool decode(Bytes b, SlotEvent& m);
bool decode(Bytes b, DigHit& m);
bool decode(Bytes b, PlayerDamage& m);
bool decode(Bytes b, PlayerRespawn& m);
bool decode(Bytes b, Chat& m);
bool decode(Bytes b, ServerMessage& m);
bool decode(Bytes b, VoteOpen& m);
bool decode(Bytes b, VoteTally& m);
bool decode(Bytes b, VoteResult& m);
bool decode(Bytes b, VoteAnswer& m);
bool decode(Bytes b, DifficultyChange& m);

// Text helpers shared by both sides.
// The first maxChars characters of a UTF-8 text.
std::string cutChars(std::string_view utf8, size_t maxChars);
// The longest prefix of a Shift-JIS text that fits maxBytes without splitting a character.
std::string_view sjisPrefix(std::string_view sjis, size_t maxBytes);

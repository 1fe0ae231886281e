// The numbers both ends of the wire agree on: version, port, slots, bands, message kinds and
// the fixed-point encodings of positions, speeds, hit points and damage.
#pragma once
#include <cstdint>

#include "common/version.hpp"
#include "world/map.hpp"
#include "world/miner_rules.hpp"

inline constexpr int PROTOCOL_VERSION = kProgramVersion;  // 1210, 0x04BA on the wire
inline constexpr int DEFAULT_PORT = 51200;
// The world's own numbers, as the messages carry them: a slot per miner, bands of rows, the
// columns of a world.
inline constexpr int MAX_SLOTS = kPlayerSlots;
inline constexpr int ROW_BAND = CMap::kRowBand;
inline constexpr int kWireWorldWidth = CMap::kWidth;

// Bytes a datagram costs on the wire beyond its payload (IPv4 and UDP headers), for the traffic figures.
inline constexpr int kDatagramOverhead = 28;

enum class MessageKind : uint8_t {
  Join = 0,  // InfoRequest (sub-code 0) and JoinRequest (sub-code 1)
  InfoReply = 1,
  JoinReply = 2,  // server to client; the same kind from a client is NameAnnounce
  PlayerState = 16,
  PlayerLook = 18,
  Heartbeat = 19,  // server to client; the single byte 19 from a client is HeartbeatReply
  PingReport = 20,
  JoinNotice = 21,
  MapRows = 33,
  MapRequest = 34,
  BlockBroken = 35,
  BombBlast = 36,
  Defeated = 38,
  DefeatCleared = 39,
  DigHit = 40,
  PlayerDamage = 41,
  PlayerRespawn = 42,
  Chat = 48,
  ServerMessage = 49,
  VoteOpen = 64,
  VoteTally = 65,
  VoteResult = 66,
  VoteAnswer = 67,
  DifficultyChange = 68,
  Leave = 255,
};

inline constexpr uint8_t kJoinSubInfo = 0;
inline constexpr uint8_t kJoinSubJoin = 1;

// JoinReply result codes beyond a granted slot 0–7.
inline constexpr uint8_t kJoinVersionRefused = 251;
inline constexpr uint8_t kJoinTimedOut = 252;  // understood by the client, never sent by our server
inline constexpr uint8_t kJoinBanned = 253;    // an address the operator banned
inline constexpr uint8_t kJoinNoRoom = 255;

// PlayerState presence byte.
inline constexpr uint8_t kPresenceGone = 0;
inline constexpr uint8_t kPresenceConnected = 1;
inline constexpr uint8_t kPresenceJoined = 2;

// PlayerState held-button bits.
inline constexpr uint8_t kButtonLeft = 1, kButtonRight = 2, kButtonUp = 4, kButtonDown = 8, kButtonJump = 16,
                         kButtonDig = 32;

// Heartbeat game-state codes.
inline constexpr uint8_t kHeartbeatPlaying = 1;  // waiting or playing
inline constexpr uint8_t kHeartbeatGameOver = 2;
inline constexpr uint8_t kHeartbeatGameClear = 3;
inline constexpr uint8_t kHeartbeatResetPending = 10;

// Vote kinds and results.
inline constexpr uint8_t kVoteKick = 1, kVoteRestart = 2, kVoteDifficulty = 3;
inline constexpr int8_t kVotePassed = 1, kVoteRejected = -1;
inline constexpr uint8_t kVoteNoStarter = 255;

// Fixed-point encodings. Each encode truncates (hit points round up) exactly as the peers expect.
int32_t encodePosition(double pixels);    // trunc(p × 128)
double decodePosition(int32_t value);     // value / 128
int32_t encodeVelocity(double perFrame);  // trunc(v × 2048)
double decodeVelocity(int32_t value);     // value / 2048
int16_t encodeHitPoints(double hp);       // ceil(hp × 16), clamped to the i16 range
int decodeHitPoints(int16_t value);       // value / 16 truncated toward zero: whole hit points
int32_t encodeDamage(double amount);      // trunc(amount × 128)
int decodeDamage(int32_t value);          // value / 128 truncated toward zero

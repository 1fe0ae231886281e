// Byte-exact layouts of the wire messages and the reader's refusals.
#include "protocol/messages.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Only the first p.size bytes are copied, so a comparison never sees stale bytes left in the
// buffer by a longer message encoded earlier into the same Packet.
std::vector<uint8_t> bytesOf(const Packet& p) { return {p.bytes.begin(), p.bytes.begin() + p.size}; }
using V = std::vector<uint8_t>;

// The same Packet is encoded into again and again, and each expectation is the whole message
// alone, so encode starts the packet over rather than appending. Multi-byte fields go low byte
// first.
TEST(Messages, FixedLayoutsAreByteExact) {
  Packet p;
  encode(JoinRequest{}, p);
  EXPECT_EQ(bytesOf(p), (V{0x00, 0x01, 0xBA, 0x04}));
  encode(JoinReply{.result = kJoinVersionRefused}, p);
  EXPECT_EQ(bytesOf(p), (V{0x02, 0xFB, 0xBA, 0x04}));
  encode(JoinReply{.result = kJoinNoRoom, .deepestRow = -1, .difficulty = 3}, p);
  // deepestRow -1 travels as two's complement 0xFF 0xFF, unlike the version refusal above, which
  // ends with the request's own last two bytes instead of depth and difficulty.
  EXPECT_EQ(bytesOf(p), (V{0x02, 0xFF, 0xFF, 0xFF, 0x03}));
  encode(InfoReply{.maxPlayers = 8, .deepestRow = 300, .difficulty = 1, .playersInGame = 2}, p);
  // 300 is 0x012C, so it travels as 0x2C then 0x01.
  EXPECT_EQ(bytesOf(p), (V{0x01, 0xBA, 0x04, 8, 0x2C, 0x01, 1, 2}));
  encode(Heartbeat{.code = kHeartbeatResetPending, .difficulty = 2}, p);
  EXPECT_EQ(bytesOf(p), (V{19, 10, 2}));
  encode(PingReport{.slot = 3, .ping = 260}, p);
  // A ping of 260 is 0x0104, sent as 0x04 0x01.
  EXPECT_EQ(bytesOf(p), (V{20, 3, 0x04, 0x01}));
  encode(BlockBroken{.slot = 1, .column = 5, .row = -2, .hasRemovedId = true, .removedId = 9}, p);
  // Row -2 travels as 0xFE 0xFF, and the removed id 9 follows as the last byte.
  EXPECT_EQ(bytesOf(p), (V{35, 1, 5, 0, 0xFE, 0xFF, 9}));
  encode(
      BombBlast{
          .slot = 2, .column = 3, .row = 1200, .pickTier = 4, .digAmount = 7, .fromServer = true, .removedIds = {1, 2}},
      p);
  // Row 1200 is 0x04B0, sent as 0xB0 0x04; the 2 just before the ids is their count, which a
  // decoder checks against the bytes that follow.
  EXPECT_EQ(bytesOf(p), (V{36, 2, 3, 0, 0xB0, 0x04, 4, 7, 0, 2, 1, 2}));
  encode(PlayerDamage{.slot = 6, .damage = encodeDamage(1.99)}, p);
  EXPECT_EQ(bytesOf(p), (V{41, 6, 254, 0, 0, 0}));
  encode(PlayerRespawn{.slot = 0, .x = 128, .y = -128}, p);
  // These coordinates take four bytes each: 128 is 0x80 0 0 0 and -128 is 0x80 0xFF 0xFF 0xFF.
  EXPECT_EQ(bytesOf(p), (V{42, 0, 128, 0, 0, 0, 0x80, 0xFF, 0xFF, 0xFF}));
  encode(VoteOpen{.starter = 1, .kind = kVoteDifficulty, .target = 0, .voters = 3}, p);
  EXPECT_EQ(bytesOf(p), (V{64, 1, 3, 0, 3}));
  encode(VoteResult{.starter = 0, .kind = kVoteKick, .target = 2, .result = kVoteRejected}, p);
  EXPECT_EQ(bytesOf(p), (V{66, 0, 1, 2, 255}));
  encodePlayerLeft(4, p);
  // A departure is three bytes under the player-state id 16 with presence 0, far shorter than the
  // full state.
  EXPECT_EQ(bytesOf(p), (V{16, 4, 0}));
  encodeLeave(p);
  EXPECT_EQ(bytesOf(p), (V{255}));
}

TEST(Messages, PlayerStateRoundTripsThroughTwentyNineBytes) {
  PlayerState s{.slot = 5,
                .presence = kPresenceJoined,
                .x = encodePosition(416.5),
                .y = encodePosition(-48.25),
                .vx = encodeVelocity(-1.5),
                .vy = encodeVelocity(3.0),
                .maxDepthRow = 1999,
                .hp = encodeHitPoints(2.3),
                .frenzy = 600,
                .bombs = 3,
                .buttons = kButtonDig | kButtonLeft,
                .aim = 2};
  Packet p;
  encode(s, p);
  ASSERT_EQ(p.size, kPlayerStateSize);
  EXPECT_EQ(p.bytes[3], 0);
  // Hit points are kept in sixteenths: 2.3 × 16 = 36.8 becomes 37, and reading back truncates 37 /
  // 16 = 2.3125 to 2.
  EXPECT_EQ(p.bytes[22], 37);  // 2.3 hit points travel as 37 sixteenths
  PlayerState back;
  ASSERT_TRUE(decode(p.view(), back));
  EXPECT_EQ(back.x, s.x);
  EXPECT_EQ(back.vy, s.vy);
  EXPECT_EQ(back.maxDepthRow, 1999);
  EXPECT_EQ(decodeHitPoints(back.hp), 2);
  EXPECT_EQ(back.frenzy, 600);
  EXPECT_EQ(back.buttons, kButtonDig | kButtonLeft);
  EXPECT_EQ(back.aim, 2);
  // The departure form is only valid with presence 0.
  Packet left;
  encodePlayerLeft(4, left);
  ASSERT_TRUE(decode(left.view(), back));
  EXPECT_EQ(back.presence, kPresenceGone);
  left.bytes[2] = 2;
  EXPECT_FALSE(decode(left.view(), back));
}

TEST(Messages, FixedPointEncodings) {
  EXPECT_EQ(encodeHitPoints(2.3), 37);
  EXPECT_EQ(decodeHitPoints(37), 2);
  EXPECT_EQ(decodeHitPoints(-37), -2);  // truncated toward zero
  // Values outside the 16-bit signed range clamp to 32767 and -32768 rather than wrapping.
  EXPECT_EQ(encodeHitPoints(1e9), 32767);
  EXPECT_EQ(encodeHitPoints(-1e9), -32768);
  EXPECT_EQ(encodeDamage(1.99), 254);
  EXPECT_EQ(decodeDamage(254), 1);
  // Positions use 128 per unit: -0.9 × 128 = -115.2 becomes -115.
  EXPECT_EQ(encodePosition(-0.9), -115);  // truncated toward zero, not floored (-116)
  EXPECT_EQ(encodeVelocity(1.0), 2048);
  // 416.5 × 128 = 53312 exactly, so this round trip loses nothing.
  EXPECT_DOUBLE_EQ(decodePosition(encodePosition(416.5)), 416.5);
}

TEST(Messages, TextsAreShiftJisOnTheWire) {
  Packet p;
  encode(NameAnnounce{.slot = 2, .name = "あ"}, p);
  // The length byte 3 counts the two Shift JIS bytes 0x82 0xA0 of あ plus the closing NUL, not
  // characters.
  EXPECT_EQ(bytesOf(p), (V{2, 2, 3, 0x82, 0xA0, 0}));
  NameAnnounce n;
  ASSERT_TRUE(decode(p.view(), n));
  EXPECT_EQ(n.name, "あ");

  encode(Chat{.text = "hi", .hasName = true, .name = "Bob"}, p);
  // The two-byte length 3 covers "hi" and its NUL; the name comes after it with its own NUL.
  EXPECT_EQ(bytesOf(p), (V{48, 3, 0, 'h', 'i', 0, 'B', 'o', 'b', 0}));
  Chat c;
  ASSERT_TRUE(decode(p.view(), c));
  EXPECT_EQ(c.text, "hi");
  EXPECT_EQ(c.name, "Bob");

  // Names beyond the client's 64 characters are cut when read.
  encode(NameAnnounce{.slot = 0, .name = std::string(100, 'x')}, p);
  ASSERT_TRUE(decode(p.view(), n));
  EXPECT_EQ(n.name.size(), kMaxNameChars);
}

// Every message shorter than its layout, or whose text runs off the end, is refused.
TEST(Messages, ShortOrUnterminatedInputIsRefused) {
  PlayerState ps;
  // 28 bytes, one short of the 29-byte player state.
  EXPECT_FALSE(decode(V(28, 16), ps));
  PlayerLook look;
  EXPECT_FALSE(decode(V{18, 0, 1, 1, 0, 0, 0, 0}, look));               // 8 bytes: no length byte
  EXPECT_FALSE(decode(V{18, 0, 1, 1, 0, 0, 0, 0, 3, 'a', 'b'}, look));  // name without NUL
  EXPECT_TRUE(decode(V{18, 0, 1, 1, 0, 0, 0, 0, 0}, look));
  Chat c;
  EXPECT_FALSE(decode(V{48, 3, 0, 'h', 'i'}, c));     // no NUL
  EXPECT_FALSE(decode(V{48, 9, 0, 'h', 'i', 0}, c));  // length field does not match
  EXPECT_FALSE(decode(V{48, 3}, c));
  NameAnnounce n;
  EXPECT_FALSE(decode(V{2, 0, 1}, n));
  MapRows rows;
  EXPECT_FALSE(decode(V{33, 0, 0, 0, 0, 2, 2, 1, 1, 1}, rows));  // four ids promised, three present
  BombBlast blast;
  EXPECT_FALSE(decode(V{36, 0, 0, 0, 0, 0, 0, 1, 0, 3, 1}, blast));  // three ids promised, one present
  EXPECT_FALSE(decode(V{36, 0, 0, 0, 0, 0, 0, 1}, blast));
  JoinRequest j;
  EXPECT_FALSE(decode(V{0}, j));
  // A trailing byte after the four-byte request is refused, a request cut after its third byte is
  // taken with hasVersion false, and a lone id byte is refused.
  EXPECT_FALSE(decode(V{0, 1, 0xBA, 0x04, 0}, j));
  ASSERT_TRUE(decode(V{0, 1, 0xBA}, j));
  EXPECT_FALSE(j.hasVersion);
  DigHit d;
  EXPECT_FALSE(decode(V{40, 0, 0, 0, 0}, d));
  Heartbeat h;
  EXPECT_FALSE(decode(V{19}, h));
}

TEST(Messages, ShiftJisPrefixNeverSplitsACharacter) {
  std::string sjis =
      "a\x82\xA0"
      "b";  // "aあb"
  // With a limit of 2 bytes the lead byte 0x82 would fit but its partner would not, so the whole
  // character is left out.
  EXPECT_EQ(sjisPrefix(sjis, 2), "a");
  EXPECT_EQ(sjisPrefix(sjis, 3), "a\x82\xA0");
  EXPECT_EQ(sjisPrefix(sjis, 100), sjis);
  EXPECT_EQ(sjisPrefix("\x82", 5), "");  // a lone lead byte at the end is dropped
  // cutChars counts characters rather than bytes, unlike sjisPrefix.
  EXPECT_EQ(cutChars("あいう", 2), "あい");
}

}  // namespace

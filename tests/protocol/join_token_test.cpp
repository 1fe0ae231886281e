// The bytes our client and server add after the join's messages, and that a reader of the
// plain layouts never sees.
#include "protocol/join_token.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using V = std::vector<uint8_t>;
V bytesOf(const Packet& p) { return {p.bytes.begin(), p.bytes.begin() + p.size}; }
const JoinToken kToken{1, 2, 3, 4, 5, 6, 7, 0xF8};

TEST(JoinToken, TrailsTheMessagesItExtendsByteForByte) {
  Packet p;
  encode(JoinReply{.result = 3, .deepestRow = -1, .difficulty = 2}, p);
  appendToken(kToken, p);
  EXPECT_EQ(bytesOf(p), (V{2, 3, 0xFF, 0xFF, 2, 1, 2, 3, 4, 5, 6, 7, 0xF8}));
  EXPECT_EQ(grantToken(p.view()), kToken);
  JoinReply plain;
  ASSERT_TRUE(decode(p.view(), plain));  // a reader of the five bytes takes the grant as it is
  EXPECT_EQ(plain.result, 3);

  encode(NameAnnounce{.slot = 1, .name = "Ann"}, p);
  appendToken(kToken, p);
  EXPECT_EQ(bytesOf(p), (V{2, 1, 4, 'A', 'n', 'n', 0, 1, 2, 3, 4, 5, 6, 7, 0xF8}));
  EXPECT_EQ(nameAnnounceToken(p.view()), kToken);
  NameAnnounce named;
  ASSERT_TRUE(decode(p.view(), named));
  EXPECT_EQ(named.name, "Ann");

  encodeLeave(p);
  appendToken(kToken, p);
  EXPECT_EQ(bytesOf(p), (V{255, 1, 2, 3, 4, 5, 6, 7, 0xF8}));
  EXPECT_EQ(leaveToken(p.view()), kToken);

  encode(InfoReply{.maxPlayers = 8, .deepestRow = 300, .difficulty = 1, .playersInGame = 2}, p);
  appendInfoFlags(kInfoTokenOnly, p);
  EXPECT_EQ(bytesOf(p), (V{0x01, 0xBA, 0x04, 8, 0x2C, 0x01, 1, 2, 1}));
  EXPECT_EQ(infoFlags(p.view()), kInfoTokenOnly);
  InfoReply info;
  ASSERT_TRUE(decode(p.view(), info));
  EXPECT_EQ(info.playersInGame, 2);
  // No flags: the reply keeps its eight bytes.
  encode(InfoReply{}, p);
  appendInfoFlags(0, p);
  EXPECT_EQ(p.size, kInfoReplySize);
}

TEST(JoinToken, AbsentOrCutShortIsNone) {
  const std::vector<V> none = {
      {2, 3, 0xFF, 0xFF, 2},                             // a grant from a server without tokens
      {2, 3, 0xFF, 0xFF, 2, 1, 2, 3, 4, 5, 6, 7},        // one byte short
      {2, 0xFF, 0xFF, 0xFF, 2, 1, 2, 3, 4, 5, 6, 7, 8},  // no room: no grant, no token
  };
  for (const V& b : none) EXPECT_FALSE(grantToken(b).has_value());
  EXPECT_FALSE(nameAnnounceToken(V{2, 1, 4, 'A', 'n', 'n', 0}).has_value());
  EXPECT_FALSE(nameAnnounceToken(V{2, 1, 4, 'A', 'n', 'n', 1, 2, 3, 4, 5, 6, 7, 8}).has_value());  // no NUL
  EXPECT_FALSE(leaveToken(V{255}).has_value());
  EXPECT_EQ(infoFlags(V{0x01, 0xBA, 0x04, 8, 0x2C, 0x01, 1, 2}), 0);
}

}  // namespace

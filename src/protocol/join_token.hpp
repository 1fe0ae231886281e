// The return-routability token our own client and server add beside the messages of the join:
// a granting JoinReply carries it after its five bytes, the client echoes it after the name of
// its NameAnnounce and after the byte of its Leave. A peer that reads only the layouts it knows
// stops before these bytes, so either side keeps working with one that never sends them.
// InfoReply likewise carries a byte of server flags after its eight bytes.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "protocol/messages.hpp"

using JoinToken = std::array<uint8_t, 8>;

inline constexpr size_t kGrantSize = 5;       // a granting JoinReply without its token
inline constexpr size_t kInfoReplySize = 8;   // an InfoReply without its flags
inline constexpr uint8_t kInfoTokenOnly = 1;  // flag: only clients that echo the token are admitted

// Appends the token to a message already in p (JoinReply, NameAnnounce or Leave).
void appendToken(const JoinToken& token, Packet& p);
// The token after a granting JoinReply, a NameAnnounce's name or a Leave's byte; none when
// the datagram ends before it (or is no such message).
std::optional<JoinToken> grantToken(Bytes b);
std::optional<JoinToken> nameAnnounceToken(Bytes b);
std::optional<JoinToken> leaveToken(Bytes b);

// The server flags byte appended to an InfoReply in p; 0 is never sent (the plain reply says it).
void appendInfoFlags(uint8_t flags, Packet& p);
// The flags after an InfoReply's eight bytes; 0 for a reply without them.
uint8_t infoFlags(Bytes b);

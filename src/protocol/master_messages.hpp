// What passes between a game server and a list of public servers: the server's heartbeat
// (kind 0, sub-code 2, which every game server and client ignores) and the master's reading
// of an InfoReply, which may carry a trailing byte of flags.
#pragma once
#include <string>
#include <string_view>

#include "protocol/messages.hpp"

inline constexpr uint8_t kJoinSubMasterHeartbeat = 2;
// A server's name on a list, in UTF-8 bytes.
inline constexpr size_t kMaxServerNameBytes = 32;

// 00 02 BA 04 followed by the name's UTF-8 bytes.
struct MasterHeartbeat {
  std::string name;
};

void encode(const MasterHeartbeat& m, Packet& p);
// False unless the datagram is a heartbeat of our version with a name of at most 32 bytes;
// the name is not checked further here (see validServerName).
bool decode(Bytes b, MasterHeartbeat& m);

// An InfoReply of eight bytes, or longer with the flags byte; tokenOnly is false without it.
struct ListedInfo {
  InfoReply info;
  bool tokenOnly = false;
};
bool decodeListedInfo(Bytes b, ListedInfo& m);

// Valid UTF-8 of at most 32 bytes without control characters (C0, DEL or C1).
bool validServerName(std::string_view name);

// The tokens the server hands to joiners: a keyed hash of the address, the port and a time
// epoch, so only one who receives at that address can echo it. The key is the operator's
// setting or a secret drawn at start; it is never written to the log.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "protocol/join_token.hpp"
#include "protocol/transport.hpp"

class JoinTokens {
 public:
  // A token is good in the epoch it was made in and the next one.
  static constexpr int kEpochShift = 16;  // about 65 s of the millisecond clock

  JoinTokens();  // a fresh random key
  // The key from 32 hexadecimal digits; false (and the key kept) for anything else.
  bool setKey(const std::string& hex);

  JoinToken issue(const NetAddress& to, int32_t now) const;
  bool valid(const JoinToken& token, const NetAddress& from, int32_t now) const;

 private:
  JoinToken forEpoch(const NetAddress& to, uint32_t epoch) const;
  std::array<uint64_t, 2> key_{};
};

// SipHash-2-4 of data under a 128-bit key.
uint64_t sipHash(const std::array<uint64_t, 2>& key, const uint8_t* data, size_t size);

// Join tokens: SipHash-2-4 of address, port and epoch under the server's secret key.
#include "server/join_tokens.hpp"

#include <random>

namespace {

// Called here only with 13, 16, 17, 21 and 32.
uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

// One SipHash round over the four state words; any change to this order changes every token
// issued.
void sipRound(uint64_t& v0, uint64_t& v1, uint64_t& v2, uint64_t& v3) {
  v0 += v1;
  v1 = rotl(v1, 13);
  v1 ^= v0;
  v0 = rotl(v0, 32);
  v2 += v3;
  v3 = rotl(v3, 16);
  v3 ^= v2;
  v0 += v3;
  v3 = rotl(v3, 21);
  v3 ^= v0;
  v2 += v1;
  v1 = rotl(v1, 17);
  v1 ^= v2;
  v2 = rotl(v2, 32);
}

uint32_t epochOf(int32_t now) { return (static_cast<uint32_t>(now) & 0x7fffffffu) >> JoinTokens::kEpochShift; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

uint64_t sipHash(const std::array<uint64_t, 2>& key, const uint8_t* data, size_t size) {
  // The state starts from the algorithm's four fixed constants, two mixed with each key half.
  uint64_t v0 = 0x736f6d6570736575ULL ^ key[0], v1 = 0x646f72616e646f6dULL ^ key[1];
  uint64_t v2 = 0x6c7967656e657261ULL ^ key[0], v3 = 0x7465646279746573ULL ^ key[1];
  const size_t whole = size - size % 8;
  // Each whole 8-byte block, read low byte first, gets two rounds (the 2 of 2-4).
  for (size_t i = 0; i < whole; i += 8) {
    uint64_t m = 0;
    for (int b = 0; b < 8; ++b) m |= uint64_t{data[i + b]} << (8 * b);
    v3 ^= m;
    sipRound(v0, v1, v2, v3);
    sipRound(v0, v1, v2, v3);
    v0 ^= m;
  }
  // The last word holds the leftover bytes and the length's low byte on top: for 10 bytes, bytes 8
  // and 9 plus 10 << 56.
  uint64_t last = uint64_t{size & 0xff} << 56;
  for (size_t b = 0; b < size % 8; ++b) last |= uint64_t{data[whole + b]} << (8 * b);
  v3 ^= last;
  sipRound(v0, v1, v2, v3);
  sipRound(v0, v1, v2, v3);
  v0 ^= last;
  v2 ^= 0xff;
  // Four finishing rounds (the 4 of 2-4) after marking the end in v2.
  for (int r = 0; r < 4; ++r) sipRound(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

JoinTokens::JoinTokens() {
  std::random_device device;
  // Two random_device draws per key half, so tokens issued before a restart fail afterwards unless
  // setKey restores the key.
  for (uint64_t& k : key_) k = (uint64_t{device()} << 32) ^ device();
}

// Needs exactly 32 hex digits in either case: the first 16 form key[0] and the next 16 key[1],
// most significant first; any other input leaves the key unchanged.
bool JoinTokens::setKey(const std::string& hex) {
  if (hex.size() != 32) return false;
  std::array<uint64_t, 2> key{};
  for (size_t i = 0; i < 32; ++i) {
    const int d = hexDigit(hex[i]);
    if (d < 0) return false;
    key[i / 16] = (key[i / 16] << 4) | static_cast<uint64_t>(d);
  }
  key_ = key;
  return true;
}

JoinToken JoinTokens::forEpoch(const NetAddress& to, uint32_t epoch) const {
  // Ten bytes are hashed: the four octets in order, then the port and the epoch, each low byte
  // first.
  const uint8_t data[10] = {to.ip[0],
                            to.ip[1],
                            to.ip[2],
                            to.ip[3],
                            uint8_t(to.port),
                            uint8_t(to.port >> 8),
                            uint8_t(epoch),
                            uint8_t(epoch >> 8),
                            uint8_t(epoch >> 16),
                            uint8_t(epoch >> 24)};
  const uint64_t h = sipHash(key_, data, sizeof data);
  JoinToken t{};
  // The token takes the hash's bytes lowest first, as many as it holds.
  for (size_t i = 0; i < t.size(); ++i) t[i] = uint8_t(h >> (8 * i));
  return t;
}

JoinToken JoinTokens::issue(const NetAddress& to, int32_t now) const { return forEpoch(to, epochOf(now)); }

bool JoinTokens::valid(const JoinToken& token, const NetAddress& from, int32_t now) const {
  // The clock counts 31 bits, so the epoch before the first is the last.
  const uint32_t epoch = epochOf(now), before = (epoch - 1) & (0x7fffffffu >> kEpochShift);
  return token == forEpoch(from, epoch) || token == forEpoch(from, before);
}

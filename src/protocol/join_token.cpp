// Writing and finding the join token and the InfoReply flags after the messages they extend.
#include "protocol/join_token.hpp"

#include <algorithm>

namespace {

std::optional<JoinToken> tokenAt(Bytes b, size_t offset) {
  // A datagram that ends before all eight bytes yields no token rather than a partial one.
  if (b.size() < offset + JoinToken{}.size()) return std::nullopt;
  JoinToken t{};
  std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(offset), t.size(), t.begin());
  return t;
}

}  // namespace

void appendToken(const JoinToken& token, Packet& p) {
  // A token that would overrun the packet's buffer is left off, and the message goes out as a peer
  // without tokens would send it.
  if (p.size + token.size() > p.bytes.size()) return;
  std::copy(token.begin(), token.end(), p.bytes.begin() + static_cast<std::ptrdiff_t>(p.size));
  p.size += token.size();
}

std::optional<JoinToken> grantToken(Bytes b) {
  // Only a granting reply, whose result is a slot below MAX_SLOTS, carries a token.
  if (b.size() < 2 || b[0] != static_cast<uint8_t>(MessageKind::JoinReply) || b[1] >= MAX_SLOTS) return std::nullopt;
  return tokenAt(b, kGrantSize);
}

std::optional<JoinToken> nameAnnounceToken(Bytes b) {
  if (b.size() < 4) return std::nullopt;
  // The name starts after the kind, slot and length bytes, so the search for its NUL begins at
  // offset 3, and the token follows that NUL whatever the length byte says.
  const auto nul = std::find(b.begin() + 3, b.end(), uint8_t{0});
  if (nul == b.end()) return std::nullopt;
  return tokenAt(b, static_cast<size_t>(nul - b.begin()) + 1);
}

std::optional<JoinToken> leaveToken(Bytes b) {
  if (b.empty() || b[0] != static_cast<uint8_t>(MessageKind::Leave)) return std::nullopt;
  return tokenAt(b, 1);
}

void appendInfoFlags(uint8_t flags, Packet& p) {
  // A flags byte of 0 is not written, so the reply keeps its plain eight-byte form.
  if (flags == 0 || p.size >= p.bytes.size()) return;
  p.bytes[p.size++] = flags;
}

uint8_t infoFlags(Bytes b) { return b.size() > kInfoReplySize ? b[kInfoReplySize] : 0; }

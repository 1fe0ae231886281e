// The heartbeat to masters and the master's reading of InfoReply.
#include "protocol/master_messages.hpp"

#include "protocol/join_token.hpp"

namespace {

constexpr uint8_t k(MessageKind kind) { return static_cast<uint8_t>(kind); }

}  // namespace

void encode(const MasterHeartbeat& m, Packet& p) {
  Writer w(p);
  w.u8(k(MessageKind::Join));
  w.u8(kJoinSubMasterHeartbeat);
  w.u16(PROTOCOL_VERSION);
  // The name is cut to kMaxServerNameBytes bytes so the datagram never exceeds the length decode
  // accepts.
  const std::string_view name = std::string_view(m.name).substr(0, kMaxServerNameBytes);
  w.bytes({reinterpret_cast<const uint8_t*>(name.data()), name.size()});
}

bool decode(Bytes b, MasterHeartbeat& m) {
  // The four bytes are the kind, the sub-code and the two-byte version, so a heartbeat longer than
  // 36 bytes is refused before reading.
  if (b.size() < 4 || b.size() > 4 + kMaxServerNameBytes) return false;
  Reader r(b);
  if (r.u8() != k(MessageKind::Join) || r.u8() != kJoinSubMasterHeartbeat || r.u16() != PROTOCOL_VERSION) return false;
  // Everything after the header is the name; no NUL or length field bounds it.
  const Bytes name = r.bytes(r.remaining());
  m.name.assign(reinterpret_cast<const char*>(name.data()), name.size());
  return r.ok();
}

bool decodeListedInfo(Bytes b, ListedInfo& m) {
  if (b.size() < 8 || b[0] != k(MessageKind::InfoReply)) return false;
  // Only the first eight bytes reach the InfoReply decoder, and infoFlags reads the optional
  // ninth.
  if (!decode(b.first(8), m.info)) return false;
  m.tokenOnly = (infoFlags(b) & kInfoTokenOnly) != 0;
  return true;
}

bool validServerName(std::string_view name) {
  if (name.size() > kMaxServerNameBytes) return false;
  size_t i = 0;
  while (i < name.size()) {
    const auto c = static_cast<uint8_t>(name[i]);
    uint32_t cp = 0;
    size_t len = 0;
    // The lead byte's high bits give the sequence length and its low bits the start of the code
    // point; a lone continuation byte (10xxxxxx) or 0xF8 and above falls to the refusal.
    if (c < 0x80) {
      cp = c, len = 1;
    } else if ((c & 0xe0) == 0xc0) {
      cp = c & 0x1f, len = 2;
    } else if ((c & 0xf0) == 0xe0) {
      cp = c & 0x0f, len = 3;
    } else if ((c & 0xf8) == 0xf0) {
      cp = c & 0x07, len = 4;
    } else {
      return false;
    }
    // A sequence cut off by the end of the name fails.
    if (i + len > name.size()) return false;
    for (size_t j = 1; j < len; ++j) {
      const auto cc = static_cast<uint8_t>(name[i + j]);
      if ((cc & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3f);
    }
    // Overlong forms, surrogates and values past Unicode's end are not UTF-8.
    static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // For example, C0 80 decodes to 0 with length 2, which is below 0x80, so it is refused as
    // overlong.
    if (cp < kLeast[len] || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff) return false;
    // Control characters are refused even when well formed: U+0085, written C2 85, fails here.
    if (cp < 0x20 || (cp >= 0x7f && cp <= 0x9f)) return false;
    i += len;
  }
  return true;
}

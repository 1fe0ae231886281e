// Layouts of every wire message: writing and bounds-checked reading.
#include "protocol/messages.hpp"

#include <algorithm>

#include "common/sjis.hpp"

namespace {

uint8_t k(MessageKind kind) { return static_cast<uint8_t>(kind); }

// Shift-JIS for the wire, ending at an embedded NUL so a length field always matches the text.
std::string toWire(std::string_view utf8) {
  std::string sjis = utf8ToSjis(utf8);
  // find gives npos when the text has no NUL, so min keeps all of it; otherwise the text stops
  // before the first NUL, where the reader would end it too.
  sjis.resize(std::min(sjis.size(), sjis.find('\0')));
  return sjis;
}

std::string fromWire(std::string_view sjis) { return sjisToUtf8(sjis); }
// Names are cut to kMaxNameChars characters after conversion to UTF-8.
std::string nameFromWire(std::string_view sjis) { return cutChars(sjisToUtf8(sjis), kMaxNameChars); }

// The reader must have succeeded and the layout must have been complete.
bool done(const Reader& r) { return r.ok(); }

}  // namespace

std::string cutChars(std::string_view utf8, size_t maxChars) {
  size_t chars = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character and every other byte starts one, so this
    // counts characters: "né!" with maxChars 2 is cut before "!".
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
      // The cut falls at the start of the first character past the limit, so a multi-byte
      // character is never split.
      if (chars == maxChars) return std::string(utf8.substr(0, i));
      ++chars;
    }
  }
  return std::string(utf8);
}

std::string_view sjisPrefix(std::string_view sjis, size_t maxBytes) {
  size_t i = 0;
  while (i < sjis.size()) {
    unsigned char c = static_cast<unsigned char>(sjis[i]);
    // Lead bytes 0x81–0x9F and 0xE0–0xFC begin two-byte characters and all other bytes stand
    // alone; with maxBytes 3, two double-byte characters give a 2-byte prefix.
    size_t width = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
    // The loop also stops at a lead byte that is the text's last byte, leaving the half character
    // out.
    if (i + width > maxBytes || i + width > sjis.size()) break;
    i += width;
  }
  return sjis.substr(0, i);
}

// ---- writing ----

void encode(const JoinRequest& m, Packet& p) {
  Writer w(p);
  w.u8(k(MessageKind::Join));
  w.u8(m.subCode);
  // Without a version the request is two bytes, which decode accepts but marks hasVersion false.
  if (m.hasVersion) w.u16(m.version);
}

void encode(const InfoReply& m, Packet& p) {
  Writer w(p);
  w.u8(k(MessageKind::InfoReply));
  w.u16(m.version);
  w.u8(m.maxPlayers);
  w.i16(m.deepestRow);
  w.u8(m.difficulty);
  w.u8(m.playersInGame);
}

void encode(const JoinReply& m, Packet& p) {
  Writer w(p);
  w.u8(k(MessageKind::JoinReply));
  w.u8(m.result);
  // A version refusal carries the server's version in place of depth and difficulty, so each side
  // picks the layout from the result byte.
  if (m.result == kJoinVersionRefused) {
    w.u16(m.serverVersion);
  } else {
    w.i16(m.deepestRow);
    w.u8(m.difficulty);
  }
}

void encode(const NameAnnounce& m, Packet& p, MessageKind kind) {
  std::string sjis = toWire(m.name);
  Writer w(p);
  w.u8(k(kind));
  w.u8(m.slot);
  // The length byte counts the name plus one, but the reader skips it and relies on the NUL.
  w.u8(static_cast<uint8_t>(sjis.size() + 1));
  w.text(sjis);
}

void encode(const PlayerState& m, Packet& p) {
  Writer w(p);
  w.u8(k(MessageKind::PlayerState));
  w.u8(m.slot);
  w.u8(m.presence);
  // This zero byte is skipped by decode and puts the 32-bit fields at offsets 4 onward.
  w.u8(0);
  w.i32(m.x);
  w.i32(m.y);
  w.i32(m.vx);
  w.i32(m.vy);
  w.i16(m.maxDepthRow);
  w.i16(m.hp);
  w.i16(m.frenzy);
  w.u8(m.bombs);
  w.u8(m.buttons);
  w.u8(m.aim);
}

// Three bytes only: decode accepts this short form just when presence is kPresenceGone.
void encodePlayerLeft(uint8_t slot, Packet& p) {
  Writer w(p);
  w.u8(k(MessageKind::PlayerState));
  w.u8(slot);
  w.u8(kPresenceGone);
}

void encode(const PlayerLook& m, Packet& p) {
  Writer w(p);
  w.u8(k(MessageKind::PlayerLook));
  w.u8(m.slot);
  w.u8(m.pickTier);
  w.u8(m.armourTier);
  w.i16(m.pickExp);
  w.i16(m.armourExp);
  if (m.hasName) {
    std::string sjis = toWire(m.name);
    w.u8(static_cast<uint8_t>(sjis.size() + 1));
    w.text(sjis);
  } else {
    // A zero length byte means no name follows, and decode reads it as hasName false.
    w.u8(0);
  }
}

void encode(const Heartbeat& m, Packet& p) {
  Writer w(p);
  w.u8(k(MessageKind::Heartbeat));
  w.u8(m.code);
  w.u8(m.difficulty);
}

// The reply is the single kind byte, told apart from the server's heartbeat by its direction.
void encodeHeartbeatReply(Packet& p) {
  Writer w(p);
  w.u8(k(MessageKind::Heartbeat));
}

void encode(const PingReport& m, Packet& p) {
  Writer w(p);
  w.u8(k(MessageKind::PingReport));
  w.u8(m.slot);
  w.i16(m.ping);
}

void encode(const MapRows& m, Packet& p) {
  Writer w(p);
  w.u8(k(MessageKind::MapRows));
  w.i16(m.firstColumn);
  w.i16(m.firstRow);
  w.u8(m.columns);
  w.u8(m.rows);
  // The ids are written as given; decode expects exactly columns × rows of them.
  w.bytes(m.ids);
}

void encode(const MapRequest& m, Packet& p) {
  Writer w(p);
  w.u8(k(MessageKind::MapRequest));
  w.u8(m.band);
}

void encode(const BlockBroken& m, Packet& p) {
  Writer w(p);
  w.u8(k(MessageKind::BlockBroken));
  w.u8(m.slot);
  w.i16(m.column);
  w.i16(m.row);
  if (m.hasRemovedId) w.u8(m.removedId);
}

void encode(const BombBlast& m, Packet& p) {
  Writer w(p);
  w.u8(k(MessageKind::BombBlast));
  w.u8(m.slot);
  w.i16(m.column);
  w.i16(m.row);
  w.u8(m.pickTier);
  w.i16(m.digAmount);
  // Only the server's form lists the removed block ids, behind a count byte, and decode recognises
  // it by the bytes left after digAmount.
  if (m.fromServer) {
    w.u8(static_cast<uint8_t>(m.removedIds.size()));
    w.bytes(m.removedIds);
  }
}

void encode(const SlotEvent& m, MessageKind kind, Packet& p) {
  Writer w(p);
  w.u8(k(kind));
  w.u8(m.slot);
}

void encode(const DigHit& m, Packet& p) {
  Writer w(p);
  w.u8(k(MessageKind::DigHit));
  w.u8(m.slot);
  w.i16(m.column);
  w.i16(m.row);
}

void encode(const PlayerDamage& m, Packet& p) {
  Writer w(p);
  w.u8(k(MessageKind::PlayerDamage));
  w.u8(m.slot);
  w.i32(m.damage);
}

void encode(const PlayerRespawn& m, Packet& p) {
  Writer w(p);
  w.u8(k(MessageKind::PlayerRespawn));
  w.u8(m.slot);
  w.i32(m.x);
  w.i32(m.y);
}

void encode(const Chat& m, Packet& p) {
  std::string text = toWire(m.text);
  Writer w(p);
  w.u8(k(MessageKind::Chat));
  // The length includes the terminator, and decode rejects any Chat whose length differs from its
  // text's size plus one.
  w.u16(static_cast<uint32_t>(text.size() + 1));
  w.text(text);
  // The sender's name, when present, follows the text directly with no length field.
  if (m.hasName) w.text(toWire(m.name));
}

void encode(const ServerMessage& m, Packet& p) {
  std::string text = toWire(m.text);
  Writer w(p);
  w.u8(k(MessageKind::ServerMessage));
  w.u16(static_cast<uint32_t>(text.size() + 1));
  w.text(text);
}

void encode(const VoteOpen& m, Packet& p) {
  Writer w(p);
  w.u8(k(MessageKind::VoteOpen));
  w.u8(m.starter);
  w.u8(m.kind);
  w.u8(m.target);
  w.u8(m.voters);
}

void encode(const VoteTally& m, Packet& p) {
  Writer w(p);
  w.u8(k(MessageKind::VoteTally));
  w.u8(m.voters);
  w.u8(m.yes);
  w.u8(m.no);
}

void encode(const VoteResult& m, Packet& p) {
  Writer w(p);
  w.u8(k(MessageKind::VoteResult));
  w.u8(m.starter);
  w.u8(m.kind);
  w.u8(m.target);
  w.i8(m.result);
}

void encode(const VoteAnswer& m, Packet& p) {
  Writer w(p);
  w.u8(k(MessageKind::VoteAnswer));
  w.u8(m.answer);
}

void encode(const DifficultyChange& m, Packet& p) {
  Writer w(p);
  w.u8(k(MessageKind::DifficultyChange));
  w.u8(m.difficulty);
}

void encodeLeave(Packet& p) {
  Writer w(p);
  w.u8(k(MessageKind::Leave));
}

// ---- reading ----

bool decode(Bytes b, JoinRequest& m) {
  // Only two to four bytes form a JoinRequest; anything else is refused before reading.
  if (b.size() < 2 || b.size() > 4) return false;
  Reader r(b);
  r.u8();
  m.subCode = r.u8();
  // A 2- or 3-byte request carries no complete version; it can only be refused.
  m.hasVersion = b.size() == 4;
  m.version = m.hasVersion ? r.u16() : 0;
  return done(r);
}

bool decode(Bytes b, InfoReply& m) {
  Reader r(b);
  // The kind byte is skipped unchecked here and in every decoder below.
  r.u8();
  m.version = r.u16();
  m.maxPlayers = r.u8();
  m.deepestRow = r.i16();
  m.difficulty = r.u8();
  m.playersInGame = r.u8();
  return done(r);
}

bool decode(Bytes b, JoinReply& m) {
  Reader r(b);
  r.u8();
  m.result = r.u8();
  if (m.result == kJoinVersionRefused) {
    m.serverVersion = r.u16();
  } else if (m.result < MAX_SLOTS || m.result == kJoinNoRoom) {
    m.deepestRow = r.i16();
    m.difficulty = r.u8();
  }
  return done(r);
}

bool decode(Bytes b, NameAnnounce& m) {
  Reader r(b);
  r.u8();
  m.slot = r.u8();
  r.u8();  // the length byte is not trusted; the NUL ends the name
  m.name = nameFromWire(r.text());
  return done(r);
}

bool decode(Bytes b, PlayerState& m) {
  Reader r(b);
  r.u8();
  m.slot = r.u8();
  m.presence = r.u8();
  // Anything shorter than the full layout must be the three-byte departure form.
  if (b.size() < kPlayerStateSize) {
    // Only the server's departure notice is this short.
    return done(r) && b.size() >= kPlayerLeftSize && m.presence == kPresenceGone;
  }
  r.u8();
  m.x = r.i32();
  m.y = r.i32();
  m.vx = r.i32();
  m.vy = r.i32();
  m.maxDepthRow = r.i16();
  m.hp = r.i16();
  m.frenzy = r.i16();
  m.bombs = r.u8();
  m.buttons = r.u8();
  m.aim = r.u8();
  return done(r);
}

bool decode(Bytes b, PlayerLook& m) {
  Reader r(b);
  r.u8();
  m.slot = r.u8();
  m.pickTier = r.u8();
  m.armourTier = r.u8();
  m.pickExp = r.i16();
  m.armourExp = r.i16();
  // A nonzero length byte only signals a name; the name itself is read up to its NUL.
  m.hasName = r.u8() != 0;
  m.name.clear();
  if (m.hasName) m.name = nameFromWire(r.text());
  return done(r);
}

bool decode(Bytes b, Heartbeat& m) {
  Reader r(b);
  r.u8();
  m.code = r.u8();
  m.difficulty = r.u8();
  return done(r);
}

bool decode(Bytes b, PingReport& m) {
  Reader r(b);
  r.u8();
  m.slot = r.u8();
  m.ping = r.i16();
  return done(r);
}

bool decode(Bytes b, MapRows& m) {
  Reader r(b);
  r.u8();
  m.firstColumn = r.i16();
  m.firstRow = r.i16();
  m.columns = r.u8();
  m.rows = r.u8();
  // The id count is columns × rows, e.g. 40 × 8 = 320 bytes, and a datagram shorter than that
  // fails before anything is copied.
  Bytes ids = r.bytes(static_cast<size_t>(m.columns) * m.rows);
  if (!done(r)) return false;
  m.ids.assign(ids.begin(), ids.end());
  return true;
}

bool decode(Bytes b, MapRequest& m) {
  Reader r(b);
  r.u8();
  m.band = r.u8();
  return done(r);
}

bool decode(Bytes b, BlockBroken& m) {
  Reader r(b);
  r.u8();
  m.slot = r.u8();
  m.column = r.i16();
  m.row = r.i16();
  // A byte after the row marks the server's form, which carries the removed block id.
  m.hasRemovedId = r.remaining() > 0;
  m.removedId = m.hasRemovedId ? r.u8() : 0;
  return done(r);
}

bool decode(Bytes b, BombBlast& m) {
  Reader r(b);
  r.u8();
  m.slot = r.u8();
  m.column = r.i16();
  m.row = r.i16();
  m.pickTier = r.u8();
  m.digAmount = r.i16();
  // Any byte after digAmount marks the server's form with its list of removed ids.
  m.fromServer = r.remaining() > 0;
  m.removedIds.clear();
  if (m.fromServer) {
    // The count byte bounds the list, so at most 255 ids follow.
    uint8_t n = r.u8();
    Bytes ids = r.bytes(n);
    if (!done(r)) return false;
    m.removedIds.assign(ids.begin(), ids.end());
  }
  return done(r);
}

bool decode(Bytes b, SlotEvent& m) {
  Reader r(b);
  r.u8();
  m.slot = r.u8();
  return done(r);
}

bool decode(Bytes b, DigHit& m) {
  Reader r(b);
  r.u8();
  m.slot = r.u8();
  m.column = r.i16();
  m.row = r.i16();
  return done(r);
}

bool decode(Bytes b, PlayerDamage& m) {
  Reader r(b);
  r.u8();
  m.slot = r.u8();
  m.damage = r.i32();
  return done(r);
}

bool decode(Bytes b, PlayerRespawn& m) {
  Reader r(b);
  r.u8();
  m.slot = r.u8();
  m.x = r.i32();
  m.y = r.i32();
  return done(r);
}

bool decode(Bytes b, Chat& m) {
  Reader r(b);
  r.u8();
  uint16_t length = r.u16();
  std::string_view text = r.text();
  // The length field must equal the NUL-terminated text's size plus one, or the message is
  // refused.
  if (!done(r) || length != text.size() + 1) return false;
  m.text = fromWire(text);
  m.hasName = r.remaining() > 0;
  m.name.clear();
  // A trailing name is cut to kMaxNameChars characters like every other name.
  if (m.hasName) m.name = nameFromWire(r.text());
  return done(r);
}

bool decode(Bytes b, ServerMessage& m) {
  Reader r(b);
  r.u8();
  uint16_t length = r.u16();
  std::string_view text = r.text();
  if (!done(r) || length != text.size() + 1) return false;
  m.text = fromWire(text);
  return true;
}

bool decode(Bytes b, VoteOpen& m) {
  Reader r(b);
  r.u8();
  m.starter = r.u8();
  m.kind = r.u8();
  m.target = r.u8();
  m.voters = r.u8();
  return done(r);
}

bool decode(Bytes b, VoteTally& m) {
  Reader r(b);
  r.u8();
  m.voters = r.u8();
  m.yes = r.u8();
  m.no = r.u8();
  return done(r);
}

bool decode(Bytes b, VoteResult& m) {
  Reader r(b);
  r.u8();
  m.starter = r.u8();
  m.kind = r.u8();
  m.target = r.u8();
  // The result is signed: kVotePassed is 1 and kVoteRejected is -1.
  m.result = r.i8();
  return done(r);
}

bool decode(Bytes b, VoteAnswer& m) {
  Reader r(b);
  r.u8();
  m.answer = r.u8();
  return done(r);
}

bool decode(Bytes b, DifficultyChange& m) {
  Reader r(b);
  r.u8();
  m.difficulty = r.u8();
  return done(r);
}

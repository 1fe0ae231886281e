// Every message reader on arbitrary bytes; whatever reads back is written again and must read
// back to the same bytes.
#include <cstring>
#include <cstdlib>

#include "protocol/messages.hpp"

namespace {

// Reads the bytes as M and, when the reader accepts them, writes the message, reads that back and
// writes it again; the two writes must match byte for byte. The check is between the two writes,
// not against the input, so input that reads fine but is laid out differently still passes. The
// extra arguments go to encode ahead of the packet.
template <class M, class... Extra>
void roundTrip(Bytes b, Extra... extra) {
  M m;
  if (!decode(b, m)) return;
  Packet first;
  encode(m, extra..., first);
  M again;
  // A message this code wrote must read back; abort makes the fuzzer record the input as a crash.
  if (!decode(first.view(), again)) std::abort();
  Packet second;
  encode(again, extra..., second);
  if (first.size != second.size || std::memcmp(first.bytes.data(), second.bytes.data(), first.size) != 0) std::abort();
}

// SlotEvent and NameAnnounce put the kind elsewhere in their writers.
void roundTripSlotEvent(Bytes b) {
  SlotEvent m;
  if (!decode(b, m)) return;
  Packet p;
  encode(m, MessageKind::Defeated, p);
  SlotEvent again;
  // Only the slot is compared here, not a byte-for-byte rewrite.
  if (!decode(p.view(), again) || again.slot != m.slot) std::abort();
}

void roundTripName(Bytes b) {
  NameAnnounce m;
  if (!decode(b, m)) return;
  Packet p;
  encode(m, p);
  NameAnnounce again;
  if (!decode(p.view(), again) || again.slot != m.slot) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Inputs longer than one datagram are dropped, since the link never delivers them.
  if (size > kDatagramCapacity) return 0;
  // The same bytes go to every reader in turn, and each tries to read them as its own message.
  Bytes b(data, size);
  roundTrip<JoinRequest>(b);
  roundTrip<InfoReply>(b);
  roundTrip<JoinReply>(b);
  roundTripName(b);
  roundTrip<PlayerState>(b);
  roundTrip<PlayerLook>(b);
  roundTrip<Heartbeat>(b);
  roundTrip<PingReport>(b);
  roundTrip<MapRows>(b);
  roundTrip<MapRequest>(b);
  roundTrip<BlockBroken>(b);
  roundTrip<BombBlast>(b);
  roundTripSlotEvent(b);
  roundTrip<DigHit>(b);
  roundTrip<PlayerDamage>(b);
  roundTrip<PlayerRespawn>(b);
  roundTrip<Chat>(b);
  roundTrip<ServerMessage>(b);
  roundTrip<VoteOpen>(b);
  roundTrip<VoteTally>(b);
  roundTrip<VoteResult>(b);
  roundTrip<VoteAnswer>(b);
  roundTrip<DifficultyChange>(b);
  // The text helpers run on the raw bytes too; their results are discarded, and only a crash
  // counts.
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)cutChars(text, 64);
  (void)sjisPrefix(text, size / 2);
  return 0;
}

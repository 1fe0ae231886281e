// Heartbeats, checks, rations and departures of the public list.
#include "master/master_list.hpp"

#include <algorithm>
#include <tuple>

#include "master/master_json.hpp"
#include "server/request_limits.hpp"
#include "server/server.hpp"

namespace {

// True once at least millis have passed from then to now, measured with elapsedMillis rather than
// by plain subtraction of the two stamps.
bool later(int32_t now, int32_t then, int millis) { return elapsedMillis(now, then) >= millis; }

}  // namespace

bool isPrivateAddress(const std::array<uint8_t, 4>& ip) {
  const uint8_t a = ip[0], b = ip[1];
  return a == 0 || a == 10 || a == 127 || (a == 100 && (b & 0xc0) == 64) || (a == 169 && b == 254) ||
         (a == 172 && (b & 0xf0) == 16) || (a == 192 && b == 168) || (a == 192 && b == 0 && ip[2] == 0) ||
         (a == 198 && (b & 0xfe) == 18) || a >= 224;
}

// The global bucket starts full: checksBurst × 1000 milli-tokens, 200000 with the defaults. The
// step and sweep timers start at now, so the first step does its work after 100 ms and the first
// sweep after 10 s.
MasterList::MasterList(Clock& clock, Transport& transport, MasterTiming timing, MasterLimits limits)
    : clock_(clock), transport_(transport), timing_(timing), limits_(limits) {
  const int32_t now = clock_.millis();
  globalMilliTokens_ = int64_t{limits_.checksBurst} * 1000;
  globalTopUp_ = lastStep_ = lastSweep_ = now;
}

// Replaces the whole set, and texts that parseIpText rejects are skipped. Listed entries on a
// newly banned address leave at once. Their keys are gathered first because drop erases from
// listed_.
void MasterList::setBanned(const std::vector<std::string>& addresses) {
  banned_.clear();
  for (const std::string& text : addresses) {
    std::array<uint8_t, 4> ip{};
    if (parseIpText(text, ip)) banned_.insert(ipKey(ip));
  }
  std::vector<uint64_t> gone;
  for (const auto& [key, entry] : listed_)
    if (banned_.count(ipKey(entry.address.ip))) gone.push_back(key);
  for (uint64_t key : gone) drop(key);
}

// Returns null only for a new address once `addresses` sources are remembered. A new source starts
// with a full per-address bucket (16000 milli-tokens by default) and a zero byte balance.
MasterList::Source* MasterList::sourceFor(const std::array<uint8_t, 4>& ip) {
  const uint32_t key = ipKey(ip);
  auto it = sources_.find(key);
  if (it != sources_.end()) return &it->second;
  if (sources_.size() >= limits_.addresses) return nullptr;
  Source s;
  s.checkMilliTokens = int64_t{limits_.checksPerAddressBurst} * 1000;
  s.lastTopUp = s.lastHeard = clock_.millis();
  return &sources_.emplace(key, s).first->second;
}

// Every datagram that gets a source adds to its bytesIn, recognised or not, so any traffic raises
// the balance that ask spends. A heartbeat is a zero byte followed by its sub-code, and an
// InfoReply is recognised by its first byte alone.
void MasterList::handleDatagram(const NetAddress& from, Bytes bytes) {
  const uint64_t size = bytes.size() + kDatagramOverhead;
  counters_.bytesIn += size;
  Source* source = sourceFor(from.ip);
  if (!source) {
    // Too many sources at once (a spray of forged addresses): nothing is answered until the
    // quiet ones are forgotten.
    refuse(from, Refusal::Full);
    return;
  }
  source->bytesIn += size;
  source->lastHeard = clock_.millis();
  if (bytes.size() >= 2 && bytes[0] == 0 && bytes[1] == kJoinSubMasterHeartbeat)
    handleHeartbeat(from, bytes, *source);
  else if (!bytes.empty() && bytes[0] == static_cast<uint8_t>(MessageKind::InfoReply))
    handleInfoReply(from, bytes, *source);
}

bool MasterList::refuse(const NetAddress& from, Refusal why) {
  ++counters_.refusals;
  if (onRefusal_) onRefusal_(from, why);
  return false;
}

// Refusals are checked in a fixed order: name, ban, then private address. For an endpoint already
// listed, the heartbeat only refreshes lastHeartbeat, parks a different name in newName and asks
// for fresh figures when no answer is awaited and retryMillis have passed.
void MasterList::handleHeartbeat(const NetAddress& from, Bytes bytes, Source& source) {
  MasterHeartbeat m;
  if (!decode(bytes, m)) return;
  ++counters_.heartbeats;
  if (!validServerName(m.name)) {
    refuse(from, Refusal::Name);
    return;
  }
  if (banned_.count(ipKey(from.ip))) {
    refuse(from, Refusal::Banned);
    return;
  }
  if (!allowPrivate_ && isPrivateAddress(from.ip)) {
    refuse(from, Refusal::Private);
    return;
  }
  const int32_t now = clock_.millis();
  const uint64_t key = endpointKey(from.ip, from.port);
  auto it = listed_.find(key);
  if (it == listed_.end()) {
    // A repeated heartbeat while the check is outstanding is ignored without a refusal.
    if (pending_.count(key)) return;  // its check is on the way
    if (source.entries >= limits_.entriesPerAddress || listed_.size() >= limits_.entries) {
      refuse(from, Refusal::Full);
      return;
    }
    startCheck(from, m.name, source);
    return;
  }
  ListedServer& entry = it->second;
  entry.lastHeartbeat = now;
  if (m.name != entry.name)
    entry.newName = m.name;
  else
    entry.newName.reset();
  // A heartbeat says something changed there (or a new name): fresh figures, within the ration.
  if (!entry.awaiting && later(now, entry.lastAsked, timing_.retryMillis) && ask(from, source)) {
    entry.awaiting = true;
    entry.lastAsked = now;
  }
}

// Both buckets are taken before ask. When the balance then refuses, the tokens stay spent. A check
// is recorded in pending_ only after its request went out.
void MasterList::startCheck(const NetAddress& from, const std::string& name, Source& source) {
  const int32_t now = clock_.millis();
  const uint64_t key = endpointKey(from.ip, from.port);
  auto last = lastRequest_.find(key);
  if ((last != lastRequest_.end() && !later(now, last->second, timing_.retryMillis)) ||
      pending_.size() >= limits_.pendingChecks) {
    refuse(from, Refusal::Rationed);
    return;
  }
  if (!takeCheckToken(source, now) || !takeGlobalToken(now)) {
    refuse(from, Refusal::Rationed);
    return;
  }
  if (!ask(from, source)) {
    refuse(from, Refusal::Balance);
    return;
  }
  pending_[key] = Pending{name, now};
}

// Refills dt × perMinute / 60 milli-tokens, capped at the burst. With 30 per minute, 4000 ms adds
// 2000, which is two checks, and each check costs 1000.
bool MasterList::takeCheckToken(Source& source, int32_t now) {
  const int32_t dt = elapsedMillis(now, source.lastTopUp);
  source.lastTopUp = now;
  source.checkMilliTokens =
      std::min<int64_t>(int64_t{limits_.checksPerAddressBurst} * 1000,
                        source.checkMilliTokens + int64_t{dt} * limits_.checksPerAddressPerMinute / 60);
  if (source.checkMilliTokens < 1000) return false;
  source.checkMilliTokens -= 1000;
  return true;
}

// Refills dt × checksPerSecond milli-tokens. At 100 per second, 10 ms earns exactly one check.
bool MasterList::takeGlobalToken(int32_t now) {
  const int32_t dt = elapsedMillis(now, globalTopUp_);
  globalTopUp_ = now;
  globalMilliTokens_ = std::min<int64_t>(int64_t{limits_.checksBurst} * 1000,
                                         globalMilliTokens_ + int64_t{dt} * limits_.checksPerSecond);
  if (globalMilliTokens_ < 1000) return false;
  globalMilliTokens_ -= 1000;
  return true;
}

// With kRequestBytes = 30, a source whose counted bytesIn is 60 can be asked twice until it sends
// more.
bool MasterList::ask(const NetAddress& to, Source& source) {
  // The balance: a source never gets more bytes from us than it has sent us.
  if (source.bytesOut + kRequestBytes > source.bytesIn) return false;
  source.bytesOut += kRequestBytes;
  counters_.bytesOut += kRequestBytes;
  ++counters_.requestsSent;
  // This stamp is what startCheck's retry rule reads. The request is encoded into the shared out_
  // packet each time.
  lastRequest_[endpointKey(to.ip, to.port)] = clock_.millis();
  encode(JoinRequest{.subCode = kJoinSubInfo, .hasVersion = false}, out_);
  transport_.send(to, out_.view());
  return true;
}

// A listed entry takes a reply only while awaiting one. Its json and changes_ move only when a
// figure, tokenOnly or a waiting name differs, so the published body stays identical otherwise.
// Replies never touch lastHeartbeat.
void MasterList::handleInfoReply(const NetAddress& from, Bytes bytes, Source& source) {
  ListedInfo m;
  if (!decodeListedInfo(bytes, m)) return;
  const int32_t now = clock_.millis();
  const uint64_t key = endpointKey(from.ip, from.port);
  auto it = listed_.find(key);
  if (it != listed_.end()) {
    ListedServer& entry = it->second;
    // Only an answer we asked for counts; anything else may be forged.
    if (!entry.awaiting) return;
    ++counters_.replies;
    entry.awaiting = false;
    entry.unanswered = 0;
    entry.nextRound = now + timing_.roundMillis;
    const bool same = std::tie(entry.info.version, entry.info.maxPlayers, entry.info.deepestRow, entry.info.difficulty,
                               entry.info.playersInGame,
                               entry.tokenOnly) == std::tie(m.info.version, m.info.maxPlayers, m.info.deepestRow,
                                                            m.info.difficulty, m.info.playersInGame, m.tokenOnly);
    entry.info = m.info;
    entry.tokenOnly = m.tokenOnly;
    if (entry.newName || !same) ++changes_;
    if (entry.newName) entry.name = std::move(*entry.newName);
    if (entry.newName || !same) entry.json = entryJson(entry);
    entry.newName.reset();
    return;
  }
  auto p = pending_.find(key);
  // The reply must come within checkMillis of the request. A late one is ignored, and step erases
  // its pending record. The limits are checked again because they may have filled meanwhile, and
  // then the check is consumed without an entry.
  if (p == pending_.end() || later(now, p->second.sentAt, timing_.checkMillis)) return;
  ++counters_.replies;
  Pending pending = std::move(p->second);
  pending_.erase(p);
  if (source.entries >= limits_.entriesPerAddress || listed_.size() >= limits_.entries) return;
  ListedServer entry;
  entry.address = from;
  entry.name = std::move(pending.name);
  entry.info = m.info;
  entry.tokenOnly = m.tokenOnly;
  entry.lastHeartbeat = now;
  // The check's send time counts as the last ask, so a heartbeat's re-ask waits retryMillis from
  // the check.
  entry.lastAsked = pending.sentAt;
  entry.nextRound = now + timing_.roundMillis;
  entry.json = entryJson(entry);
  ++source.entries;
  ++changes_;
  const ListedServer& added = listed_.emplace(key, std::move(entry)).first->second;
  if (onChange_) onChange_(added, true);
}

// onChange runs before the erase so the callback still sees the entry's name and address.
void MasterList::drop(uint64_t key) {
  auto it = listed_.find(key);
  if (it == listed_.end()) return;
  auto s = sources_.find(ipKey(it->second.address.ip));
  if (s != sources_.end() && s->second.entries > 0) --s->second.entries;
  if (onChange_) onChange_(it->second, false);
  listed_.erase(it);
  ++changes_;
}

// Does its work at most every 100 ms. The order is: expire checks, then per entry count a
// timed-out answer, ask when a round is due, and mark the entry to leave.
void MasterList::step() {
  const int32_t now = clock_.millis();
  if (!later(now, lastStep_, 100)) return;
  lastStep_ = now;
  for (auto it = pending_.begin(); it != pending_.end();)
    it = later(now, it->second.sentAt, timing_.checkMillis) ? pending_.erase(it) : std::next(it);

  std::vector<uint64_t> gone;
  for (auto& [key, entry] : listed_) {
    if (entry.awaiting && later(now, entry.lastAsked, timing_.checkMillis)) {
      entry.awaiting = false;
      ++entry.unanswered;
    }
    // nextRound has come: the difference is small when it lies behind us on the 31-bit clock.
    const bool due = !entry.awaiting && elapsedMillis(now, entry.nextRound) < (1 << 30);
    if (due) {
      entry.nextRound = now + timing_.roundMillis;
      // sourceFor may create the source here, or return null when the table is full; both a null
      // source and a refused balance count as a missed round.
      Source* source = sourceFor(entry.address.ip);
      if (source && ask(entry.address, *source)) {
        entry.awaiting = true;
        entry.lastAsked = now;
      } else {
        ++entry.unanswered;  // a round we could not even ask counts as missed
      }
    }
    // With the defaults, an entry leaves after 3 missed rounds, or after 65 s without a heartbeat
    // even while it answers checks. Keys are gathered because drop erases from listed_.
    if (entry.unanswered >= timing_.missedRounds || later(now, entry.lastHeartbeat, timing_.silenceMillis))
      gone.push_back(key);
  }
  for (uint64_t key : gone) {
    ++counters_.dropped;
    drop(key);
  }
  if (later(now, lastSweep_, 10000)) {
    lastSweep_ = now;
    forgetQuietSources(now);
  }
}

// A lastRequest_ stamp older than retryMillis no longer refuses anything, so it can go. A source
// without entries that was silent for 600000 ms is forgotten, and its next datagram starts again
// with a zero balance and a full bucket.
void MasterList::forgetQuietSources(int32_t now) {
  for (auto it = lastRequest_.begin(); it != lastRequest_.end();)
    it = later(now, it->second, timing_.retryMillis) ? lastRequest_.erase(it) : std::next(it);
  // A source keeps its balance while it has entries or spoke within ten minutes.
  for (auto it = sources_.begin(); it != sources_.end();)
    it = it->second.entries == 0 && later(now, it->second.lastHeard, 600000) ? sources_.erase(it) : std::next(it);
}

// Sorting by endpoint key gives an order that does not depend on the hash map, so an unchanged
// list yields the same body and entity tag.
std::vector<const ListedServer*> MasterList::entries() const {
  std::vector<const ListedServer*> out;
  out.reserve(listed_.size());
  for (const auto& [key, entry] : listed_) out.push_back(&entry);
  std::sort(out.begin(), out.end(), [](const ListedServer* a, const ListedServer* b) {
    return endpointKey(a->address.ip, a->address.port) < endpointKey(b->address.ip, b->address.port);
  });
  return out;
}

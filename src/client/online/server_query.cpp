// The requests for server status and the rows their answers fill in.
#include "client/online/server_query.hpp"

#include <algorithm>

#include "client/online/server_link.hpp"
#include "common/frame_pacer.hpp"

namespace {

// Signed, so a moment still to come reads as negative; right across the clock's wrap.
int32_t since(int32_t now, int32_t then) { return clockDiff(now, then); }

// The clock reading ms after t, wrapped as the clock wraps.
int32_t after(int32_t t, int ms) { return static_cast<int32_t>((static_cast<uint32_t>(t) + ms) & 0x7fffffffu); }

}  // namespace

std::string versionNumberText(int version) {
  if (version < 0 || version > 9999) return std::to_string(version);
  return std::to_string(version / 1000) + "." + std::to_string(version / 100 % 10) + "." +
         std::to_string(version / 10 % 10) + "." + std::to_string(version % 10);
}

ServerQuery::ServerQuery(Clock& clock, TransportFactory makeTransport, Resolver resolve, BroadcastTargets targets)
    : clock_(clock),
      makeTransport_(std::move(makeTransport)),
      resolve_(std::move(resolve)),
      targets_(std::move(targets)) {}

void ServerQuery::setServers(const std::vector<std::string>& addresses) {
  std::vector<ServerRow> next;
  for (const std::string& address : addresses) {
    auto known =
        std::find_if(rows_.begin(), rows_.end(), [&](const ServerRow& r) { return !r.lan && r.address == address; });
    if (known != rows_.end()) {
      next.push_back(*known);
    } else {
      ServerRow row;
      row.address = address;
      row.due = running();
      next.push_back(row);
    }
  }
  for (const ServerRow& r : rows_) {
    if (!r.lan) continue;
    const bool listed = std::any_of(next.begin(), next.end(),
                                    [&](const ServerRow& f) { return f.resolved && identity(f.at) == identity(r.at); });
    if (!listed) next.push_back(r);
  }
  rows_ = std::move(next);
}

NetAddress ServerQuery::identity(const NetAddress& a) const {
  if (std::find(ownAddresses_.begin(), ownAddresses_.end(), a.ip) == ownAddresses_.end()) return a;
  return NetAddress{{127, 0, 0, 1}, a.port};
}

void ServerQuery::start() {
  ownAddresses_ = locals_ ? locals_() : std::vector<std::array<uint8_t, 4>>{};
  if (!transport_) transport_ = makeTransport_ ? makeTransport_() : nullptr;
  refresh();
}

void ServerQuery::stop() {
  transport_.reset();
  for (ServerRow& r : rows_) r.due = r.awaiting = false;
  std::erase_if(rows_, [](const ServerRow& r) { return r.lan; });
  broadcastDue_ = false;
}

void ServerQuery::refresh(bool byPlayer) {
  roundStart_ = clock_.millis();
  for (ServerRow& r : rows_) {
    if (r.lan) continue;
    if (r.status == ServerStatus::NotFound && (byPlayer || since(roundStart_, r.notFoundAt) >= kLookUpAgainMs)) {
      r.status = ServerStatus::Asking;
      r.resolved = false;
    }
    r.due = true;
  }
  // A broadcast already waiting keeps its time, so pressing refresh again and again cannot
  // keep pushing it away.
  if (!broadcastDue_) broadcastDueAt_ = after(roundStart_, kBroadcastAfterMs);
  broadcastDue_ = true;
}

void ServerQuery::setBroadcasting(bool on) {
  if (on && !broadcasting_) {
    broadcastDue_ = true;
    broadcastDueAt_ = clock_.millis();
  }
  broadcasting_ = on;
}

std::vector<uint16_t> ServerQuery::broadcastPorts() const {
  std::vector<uint16_t> ports{searchPort_};
  for (const ServerRow& r : rows_) {
    const int port = splitAddress(r.address).port;
    if (!r.lan && port > 0 && port <= 65535 && std::find(ports.begin(), ports.end(), port) == ports.end())
      ports.push_back(static_cast<uint16_t>(port));
  }
  return ports;
}

void ServerQuery::step() {
  if (!transport_) return;
  const int32_t now = clock_.millis();
  receiveAnswers(now);
  markSilence(now);
  if (since(now, roundStart_) >= kRefreshEveryMs) refresh(false);
  // Look-ups finish between frames; their rows are asked as soon as they are known.
  for (ServerRow& r : rows_) {
    if (!r.lan && !r.resolved && r.lookup.poll() != plat::HostLookup::kNone) resolve(r, now);
  }
  // A server found on the network and also listed (now that its name is known) is one row.
  listed_.clear();
  for (const ServerRow& r : rows_)
    if (!r.lan && r.resolved) listed_.push_back(identity(r.at));
  std::erase_if(rows_, [&](const ServerRow& r) {
    return r.lan && std::find(listed_.begin(), listed_.end(), identity(r.at)) != listed_.end();
  });
  sendDirect(now);
  if (broadcasting_ && broadcastDue_ && since(now, broadcastDueAt_) >= 0) sendBroadcast(now);
}

void ServerQuery::receiveAnswers(int32_t now) {
  while (transport_ && transport_->receive(scratch_)) {
    if (onReceived) onReceived(static_cast<int>(scratch_.packet.size));
    Bytes bytes = scratch_.packet.view();
    InfoReply info;
    if (bytes.empty() || bytes[0] != static_cast<uint8_t>(MessageKind::InfoReply) || !decode(bytes, info)) continue;
    // The moment the answer arrived, not the frame that read it.
    const int32_t arrived = now - (scratch_.waitedMicros + 500) / 1000;
    const bool answersOther = onAnswer && onAnswer(scratch_.from, info, arrived);
    takeAnswer(scratch_.from, info, arrived, !answersOther);
  }
}

void ServerQuery::takeAnswer(const NetAddress& from, const InfoReply& info, int32_t now, bool mayBeLan) {
  // direct: from the very address the row asks, so possibly the answer to its request.
  auto fill = [&](ServerRow& r, bool direct) {
    if (direct && r.awaiting) {
      r.pingMs = std::max(0, since(now, r.askedAt));
      r.awaiting = false;
    } else if (!r.awaiting && broadcastEver_) {
      r.pingMs = std::max(0, since(now, broadcastAt_));
    }
    r.heardAt = now;
    r.info = info;
    r.status = info.version == PROTOCOL_VERSION ? ServerStatus::Online : ServerStatus::OtherVersion;
  };
  // One server answers a broadcast once per network it is on; on this machine each answer
  // comes from another of its addresses, and all of them are the server listed as loopback.
  const NetAddress who = identity(from);
  bool listed = false;
  for (ServerRow& r : rows_) {
    if (r.lan || !r.resolved || !(identity(r.at) == who)) continue;
    fill(r, r.at == from);
    listed = true;
  }
  if (listed) return;
  // Anything else that answers is a server on the local network, but only while a broadcast
  // can still be the question it answers.
  if (!mayBeLan || !broadcasting_ || !broadcastEver_ || since(now, broadcastAt_) >= kForgetLanAfterMs) return;
  auto lan =
      std::find_if(rows_.begin(), rows_.end(), [&](const ServerRow& r) { return r.lan && identity(r.at) == who; });
  if (lan == rows_.end()) {
    if (std::count_if(rows_.begin(), rows_.end(), [](const ServerRow& r) { return r.lan; }) >= kMaxLanRows) return;
    ServerRow row;
    row.lan = true;
    row.at = from;
    row.resolved = true;
    row.address = from.ipText() + ":" + std::to_string(from.port);
    rows_.push_back(row);
    lan = rows_.end() - 1;
  }
  fill(*lan, false);
}

void ServerQuery::markSilence(int32_t now) {
  for (ServerRow& r : rows_) {
    if (!r.lan && r.awaiting && since(now, r.awaitingSince) >= kOfflineAfterMs) r.status = ServerStatus::Offline;
  }
  std::erase_if(rows_, [&](const ServerRow& r) { return r.lan && since(now, r.heardAt) >= kForgetLanAfterMs; });
}

bool ServerQuery::resolve(ServerRow& row, int32_t now) {
  if (row.resolved) return true;
  const AddressText a = splitAddress(row.address);
  auto notFound = [&] {
    row.lookup.reset();
    row.status = ServerStatus::NotFound;
    row.notFoundAt = now;
    return false;
  };
  if (a.port < 1 || a.port > 65535) return notFound();
  std::array<uint8_t, 4> ip{};
  if (auto literal = literalAddress(a.host)) {
    ip = *literal;
  } else {
    if (a.host.empty() || !resolve_) return notFound();
    switch (row.lookup.poll(&ip)) {
      case plat::HostLookup::kNone:
        row.lookup.start(a.host, resolve_);
        row.status = ServerStatus::LookingUp;
        return false;
      case plat::HostLookup::kPending: return false;
      case plat::HostLookup::kFailed: return notFound();
      case plat::HostLookup::kFound: row.lookup.reset(); break;
    }
  }
  row.resolved = true;
  row.at = NetAddress{ip, static_cast<uint16_t>(a.port)};
  if (row.status == ServerStatus::LookingUp) row.status = ServerStatus::Asking;
  return true;
}

bool ServerQuery::mayAskServers(int32_t now) const {
  // A broadcast reaches every server on the network, the listed ones among them.
  return !broadcastEver_ || since(now, broadcastAt_) >= kMinGapMs;
}

void ServerQuery::sendDirect(int32_t now) {
  if (!mayAskServers(now)) return;
  // A broadcast that is due goes first, or steady direct requests could hold it back forever.
  if (broadcasting_ && broadcastDue_ && since(now, broadcastDueAt_) >= 0) return;
  for (size_t i = 0; i < rows_.size(); ++i) {
    ServerRow& r = rows_[i];
    if (r.lan || !r.due) continue;
    if (r.status == ServerStatus::NotFound) {  // until the next look-up is due
      r.due = false;
      continue;
    }
    if (!resolve(r, now)) {
      // A name still being looked up is asked once it is known.
      if (r.status == ServerStatus::NotFound) r.due = false;
      continue;
    }
    if (r.everAsked && since(now, r.askedAt) < kMinGapMs) continue;
    // Two entries for one server (a name and its number) share one request.
    const ServerRow* twin = nullptr;
    for (size_t j = 0; j < rows_.size(); ++j) {
      const ServerRow& o = rows_[j];
      if (j != i && !o.lan && o.resolved && o.at == r.at && o.everAsked && since(now, o.askedAt) < kMinGapMs) twin = &o;
    }
    if (twin == nullptr) sendInfoRequest(r.at);
    r.everAsked = true;
    r.askedAt = twin ? twin->askedAt : now;
    if (!r.awaiting) r.awaitingSince = r.askedAt;
    r.awaiting = true;
    r.due = false;
    directEver_ = true;
    directAt_ = now;
  }
}

void ServerQuery::sendBroadcast(int32_t now) {
  if (directEver_ && since(now, directAt_) < kMinGapMs) return;
  if (!mayAskServers(now)) return;
  const std::vector<std::array<uint8_t, 4>> targets = targets_ ? targets_() : std::vector<std::array<uint8_t, 4>>{};
  for (const auto& ip : targets) {
    for (uint16_t port : broadcastPorts()) sendInfoRequest(NetAddress{ip, port});
  }
  broadcastEver_ = true;
  broadcastAt_ = now;
  broadcastDue_ = false;
}

void ServerQuery::sendInfoRequest(const NetAddress& to) {
  if (!transport_) return;
  Packet p;
  encode(JoinRequest{.subCode = kJoinSubInfo}, p);
  if (transport_->send(to, p.view()) >= 0 && onSent) onSent(static_cast<int>(p.size));
}

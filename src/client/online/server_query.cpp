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
    const bool listed =
        std::any_of(next.begin(), next.end(), [&](const ServerRow& f) { return f.resolved && f.at == r.at; });
    if (!listed) next.push_back(r);
  }
  rows_ = std::move(next);
}

void ServerQuery::start() {
  if (!transport_) transport_ = makeTransport_ ? makeTransport_() : nullptr;
  refresh();
}

void ServerQuery::stop() {
  transport_.reset();
  for (ServerRow& r : rows_) r.due = r.awaiting = false;
  std::erase_if(rows_, [](const ServerRow& r) { return r.lan; });
  broadcastDue_ = false;
}

void ServerQuery::refresh() {
  roundStart_ = clock_.millis();
  for (ServerRow& r : rows_) {
    if (r.lan) continue;
    if (r.status == ServerStatus::NotFound) {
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
  if (since(now, roundStart_) >= kRefreshEveryMs) refresh();
  sendDirect(now);
  if (broadcastDue_ && since(now, broadcastDueAt_) >= 0) sendBroadcast(now);
}

void ServerQuery::receiveAnswers(int32_t now) {
  while (transport_ && transport_->receive(scratch_)) {
    if (onReceived) onReceived(static_cast<int>(scratch_.packet.size));
    Bytes bytes = scratch_.packet.view();
    InfoReply info;
    if (bytes.empty() || bytes[0] != static_cast<uint8_t>(MessageKind::InfoReply) || !decode(bytes, info)) continue;
    takeAnswer(scratch_.from, info, now);
  }
}

void ServerQuery::takeAnswer(const NetAddress& from, const InfoReply& info, int32_t now) {
  auto fill = [&](ServerRow& r) {
    if (r.awaiting) {
      r.pingMs = since(now, r.askedAt);
    } else if (broadcastEver_) {
      r.pingMs = since(now, broadcastAt_);
    }
    r.awaiting = false;
    r.heardAt = now;
    r.info = info;
    r.status = info.version == PROTOCOL_VERSION ? ServerStatus::Online : ServerStatus::OtherVersion;
  };
  bool listed = false;
  for (ServerRow& r : rows_) {
    if (r.lan || !r.resolved || !(r.at == from)) continue;
    fill(r);
    listed = true;
  }
  if (listed) return;
  // Anything else that answers is a server on the local network, but only while a broadcast
  // can still be the question it answers.
  if (!broadcastEver_ || since(now, broadcastAt_) >= kForgetLanAfterMs) return;
  auto lan = std::find_if(rows_.begin(), rows_.end(), [&](const ServerRow& r) { return r.lan && r.at == from; });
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
  fill(*lan);
}

void ServerQuery::markSilence(int32_t now) {
  for (ServerRow& r : rows_) {
    if (!r.lan && r.awaiting && since(now, r.awaitingSince) >= kOfflineAfterMs) r.status = ServerStatus::Offline;
  }
  std::erase_if(rows_, [&](const ServerRow& r) { return r.lan && since(now, r.heardAt) >= kForgetLanAfterMs; });
}

void ServerQuery::resolve(ServerRow& row) {
  const AddressText a = splitAddress(row.address);
  std::array<uint8_t, 4> ip{};
  bool ok = a.port >= 1 && a.port <= 65535;
  if (ok) {
    if (auto literal = literalAddress(a.host)) {
      ip = *literal;
    } else {
      ok = !a.host.empty() && resolve_ && resolve_(a.host, &ip);
    }
  }
  row.resolved = ok;
  if (ok)
    row.at = NetAddress{ip, static_cast<uint16_t>(a.port)};
  else
    row.status = ServerStatus::NotFound;
}

bool ServerQuery::mayAskServers(int32_t now) const {
  // A broadcast reaches every server on the network, the listed ones among them.
  return !broadcastEver_ || since(now, broadcastAt_) >= kMinGapMs;
}

void ServerQuery::sendDirect(int32_t now) {
  if (!mayAskServers(now)) return;
  // A broadcast that is due goes first, or steady direct requests could hold it back forever.
  if (broadcastDue_ && since(now, broadcastDueAt_) >= 0) return;
  for (size_t i = 0; i < rows_.size(); ++i) {
    ServerRow& r = rows_[i];
    if (r.lan || !r.due) continue;
    if (!r.resolved) resolve(r);
    if (!r.resolved) {
      r.due = false;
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

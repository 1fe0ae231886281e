// Heartbeats to the lists of public servers, and what the log says about them.
#include "server/master_heartbeat.hpp"

#include <cctype>
#include <sstream>

#include "common/number_text.hpp"
#include "protocol/master_messages.hpp"
#include "server/server.hpp"

// The last colon splits host from port, and without one the whole text is the host with the
// default port. At most five digits keep parseInt in range, and the range test still refuses
// "host:99999" or "host:0".
bool parseMasterName(const std::string& written, std::string& host, int& port) {
  const size_t colon = written.rfind(':');
  host = written.substr(0, colon);
  port = kDefaultMasterPort;
  if (colon != std::string::npos) {
    const std::string digits = written.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    port = parseInt(digits);
  }
  if (host.empty() || port < 1 || port > 65535) return false;
  for (char c : host)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_')) return false;
  return true;
}

// rfind from position 0 is a prefix test, and the length test drops a bare "master=" that names
// nothing.
std::vector<std::string> mastersFromWords(const std::vector<std::string>& words) {
  std::vector<std::string> out;
  for (const std::string& w : words)
    if (w.rfind("master=", 0) == 0 && w.size() > 7) out.push_back(w.substr(7));
  return out;
}

#ifndef DOLVEK_DEFAULT_MASTERS
#define DOLVEK_DEFAULT_MASTERS ""
#endif

// The build's list is split at whitespace, so an empty macro gives no masters.
std::vector<std::string> defaultMasters() {
  std::vector<std::string> out;
  std::istringstream words(DOLVEK_DEFAULT_MASTERS);
  for (std::string w; words >> w;) out.push_back(w);
  return out;
}

// Each character's length comes from its lead byte. A piece that validServerName refuses is
// skipped whole and the scan goes on. The cut comes before the first character that would pass
// kMaxServerNameBytes, so no character is split.
std::string listedName(const std::string& name) {
  std::string out;
  size_t i = 0;
  while (i < name.size()) {
    const auto c = static_cast<uint8_t>(name[i]);
    const size_t len = c < 0x80 ? 1 : (c & 0xe0) == 0xc0 ? 2 : (c & 0xf0) == 0xe0 ? 3 : (c & 0xf8) == 0xf0 ? 4 : 1;
    const std::string one = name.substr(i, len);
    i += len;
    if (!validServerName(one)) continue;  // a control character or a broken sequence
    if (out.size() + one.size() > kMaxServerNameBytes) break;
    out += one;
  }
  return out;
}

// Duplicates are compared after parsing, so "h" and "h:51300" are one master, and the first
// written is kept. started_ is cleared so the next step says the refused names and schedules the
// look-ups again.
void MasterHeartbeats::configure(const std::vector<std::string>& named, const std::string& name, int gamePort,
                                 Language language) {
  masters_.clear();
  refused_.clear();
  for (const std::string& written : named) {
    Master m;
    m.written = written;
    if (!parseMasterName(written, m.host, m.port)) {
      refused_.push_back(written);
      continue;
    }
    bool twice = false;
    for (const Master& other : masters_) twice = twice || (other.host == m.host && other.port == m.port);
    if (!twice) masters_.push_back(std::move(m));
  }
  name_ = listedName(name);
  gamePort_ = gamePort;
  language_ = language;
  started_ = false;
}

bool MasterHeartbeats::lookUp(Master& m, int32_t now) {
  std::array<uint8_t, 4> ip{};
  // Address text needs no look-up and is known at once.
  if (parseIpText(m.host, ip)) {
    m.address = {ip, static_cast<uint16_t>(m.port)};
    m.known = true;
    m.nextLookup = now + (1 << 29);  // never again
    return false;
  }
  const plat::HostLookup::Status status = m.lookup.poll(&ip);
  if (status == plat::HostLookup::kPending) return false;
  if (status == plat::HostLookup::kNone) {
    if (elapsedMillis(now, m.nextLookup) < (1 << 30)) m.lookup.start(m.host, resolve_);
    return false;
  }
  // The finished look-up is cleared so that the kNone branch can start the refresh or retry when
  // nextLookup comes.
  m.lookup.reset();
  if (status == plat::HostLookup::kFound) {
    m.address = {ip, static_cast<uint16_t>(m.port)};
    m.known = true;
    m.lookupFailedSaid = false;
    m.nextLookup = now + kLookupRefreshMillis;
    return false;
  }
  // A known address is kept through a failed refresh; a failure is said once until a success.
  m.nextLookup = now + kLookupRetryMillis;
  const bool say = !m.lookupFailedSaid;
  m.lookupFailedSaid = true;
  return say;
}

// The first step says the refused names once and makes every look-up due at once.
void MasterHeartbeats::step(int32_t now, int state, const Send& send, const Log& log) {
  if (masters_.empty() && refused_.empty()) return;
  if (!started_) {
    started_ = true;
    for (const std::string& written : refused_)
      log(text("マスターの指定が正しくない : ", "Not a master (host or host:port): ") + written);
    refused_.clear();
    for (Master& m : masters_) m.nextLookup = now;
    // Taking the first state as the last one keeps the start from counting as a change.
    lastState_ = state;
  }
  for (Master& m : masters_)
    if (lookUp(m, now))
      log(text("マスターのホスト名を引けない (1分後にやり直す) : ", "Cannot look up the master ") + m.host +
          text("", " (trying again in a minute)"));

  if (state != lastState_) {
    lastState_ = state;
    changePending_ = true;
  }
  const int32_t sinceLast = elapsedMillis(now, lastSent_);
  // A change is sent no sooner than kChangeMillis after the last heartbeat. For example, a change
  // 300 ms after a send goes out at 1000 ms, and further changes before then ride along with it.
  const bool due = !everSent_ || sinceLast >= periodMillis_ || (changePending_ && sinceLast >= kChangeMillis);
  bool anyKnown = false;
  for (const Master& m : masters_) anyKnown = anyKnown || m.known;
  // Until a master is known, due stays true through everSent_, so the first heartbeat leaves in
  // the frame the first look-up succeeds.
  if (due && anyKnown) {
    encode(MasterHeartbeat{name_}, out_);
    for (Master& m : masters_) {
      if (!m.known) continue;
      send(m.address, out_);
      // The first send starts the kCheckWarnMillis window for that master's warning.
      if (!m.sent) m.firstHeartbeat = now;
      m.sent = true;
    }
    everSent_ = true;
    lastSent_ = now;
    changePending_ = false;
  }
  for (Master& m : masters_) {
    // Each master warns at most once, and only if no InfoRequest from its address came within a
    // minute of its first heartbeat.
    if (!m.sent || m.checked || m.warned || elapsedMillis(now, m.firstHeartbeat) < kCheckWarnMillis) continue;
    m.warned = true;
    const std::string port = std::to_string(gamePort_);
    log(language_ == Language::English
            ? "Warning: the master " + m.written + " has not checked this server within 60 s of its heartbeats, so " +
                  "the server is not on its list. Open UDP port " + port +
                  " to the internet (port forwarding on the router, and the firewall)."
            : "警告: マスター " + m.written + " から60秒たっても確認が来ない (リストに載らない)。UDPポート " + port +
                  " をインターネットから届くように開けてください (ルーターのポート転送とファイアウォール)");
  }
}

// Matching is by IP alone, so a request from any port of a master's address counts, and every
// master sharing that IP is marked.
void MasterHeartbeats::noteInfoRequest(const NetAddress& from, const Log& log) {
  for (Master& m : masters_) {
    if (!m.known || m.checked || m.address.ip != from.ip) continue;
    m.checked = true;
    log(text("マスターの確認を受けた : ", "Checked by the master ") + m.written + " (" + from.ipText() + ")");
  }
}

// The list's log, commands, bans and publication.
#include "master/master_service.hpp"

#include <algorithm>
#include <sstream>

#include "common/file_io.hpp"
#include "common/version.hpp"
#include "master/master_json.hpp"
#include "server/server.hpp"

namespace {

const char* refusalText(Refusal why) {
  switch (why) {
    case Refusal::Name: return "a name that is not valid UTF-8 of at most 32 bytes without control characters";
    case Refusal::Private: return "a private or loopback address (start with --allow-private to list those)";
    case Refusal::Banned: return "banned";
    case Refusal::Rationed: return "asked too often";
    case Refusal::Full: return "no room for more servers from there";
    case Refusal::Balance: return "it has not sent enough to be answered";
  }
  // Reached only for a value outside the enum's cases.
  return "";
}

std::string endpointText(const NetAddress& a) { return a.ipText() + ":" + std::to_string(a.port); }

// A suffix only when one line stands for several refusals: a count of 3 gives " ×3".
std::string times(int count) { return count > 1 ? " ×" + std::to_string(count) : ""; }

}  // namespace

// The config path is rebuilt from saveDir, overriding the MasterConfig default. Both callbacks
// hold this and log through log_, so they act on this object for as long as list_ keeps them.
MasterService::MasterService(Clock& clock, Transport& transport, MasterTiming timing, MasterPaths paths)
    : clock_(clock), paths_(std::move(paths)), list_(clock, transport, timing), log_(clock) {
  log_.setFilePrefix("master_");
  log_.setLanguage(Language::English);
  config_.path = paths_.saveDir + "/master_config.ini";
  list_.setOnRefusal([this](const NetAddress& from, Refusal why) { logRefusal(from, why); });
  list_.setOnChange([this](const ListedServer& s, bool joined) {
    log_.log((joined ? "Listed \"" : "Left the list: \"") + s.name + "\" at " + endpointText(s.address));
  });
  lastSecond_ = clock_.millis();
}

// The directories are made before the config is read and the log is opened. A missing config
// leaves the bans empty. The bans are in place before any datagram is handled, and the final
// publish makes document() non-null.
void MasterService::open(int port, bool allowPrivate) {
  ensureDirectory(paths_.saveDir);
  ensureDirectory(paths_.logDir);
  readMasterConfig(config_);
  list_.setBanned(config_.bans);
  list_.setAllowPrivate(allowPrivate);
  log_.open(paths_.logDir);
  log_.log("Dolvek_Master " + versionText() + " started");
  log_.log("Heartbeats on UDP port " + std::to_string(port) + ", the list on TCP port " + std::to_string(port) +
           " at /servers.json");
  if (allowPrivate) log_.log("Servers on private and loopback addresses are listed too");
  if (!paths_.out.empty()) log_.log("The list is also written to " + paths_.out);
  log_.log("Log file: " + log_.path());
  publish();
  log_.flush();
}

// The folder counts refusals per IP, so different ports of one host fold together. A count of 0
// means this one is held back for a later summary line from logFolded.
void MasterService::logRefusal(const NetAddress& from, Refusal why) {
  const int count = refusalLog_.take(ipKey(from.ip), clock_.millis());
  if (count > 0) log_.log("Refused a heartbeat from " + endpointText(from) + ": " + refusalText(why) + times(count));
}

// Each folded line's source is unpacked from a 32-bit key, high byte first. When others is set,
// the line covers several addresses and no single IP is named.
void MasterService::logFolded() {
  for (const LogLineFolder::FoldedLine& l : refusalLog_.sweep(clock_.millis())) {
    NetAddress a;
    a.ip = {uint8_t(l.source >> 24), uint8_t(l.source >> 16), uint8_t(l.source >> 8), uint8_t(l.source)};
    log_.log("Refused heartbeats from " + (l.others ? std::string("other addresses") : a.ipText()) + times(l.count));
  }
}

// The list steps on every call, but folded lines and publication wait for a full second. A burst
// of changes therefore yields at most one new document per second. The log is flushed on every
// call.
bool MasterService::step() {
  list_.step();
  const int32_t now = clock_.millis();
  bool published = false;
  if (elapsedMillis(now, lastSecond_) >= 1000) {
    lastSecond_ = now;
    logFolded();
    if (list_.changes() != publishedChanges_) {
      publish();
      published = true;
    }
  }
  log_.flush();
  return published;
}

// The change count is recorded first, so an unchanged body still counts as published. An identical
// body keeps the old document and its entity tag and date. A new document is built completely
// before document_ is swapped, and a reader holding the old pointer keeps it.
void MasterService::publish() {
  publishedChanges_ = list_.changes();
  std::string body = serversJson(list_.entries());
  if (document_ && document_->body == body) return;
  auto doc = std::make_shared<plat::HttpDocument>();
  doc->etag = entityTag(body);
  doc->lastModified = plat::httpDate(clock_.unixSeconds());
  doc->body = std::move(body);
  document_ = std::move(doc);
  if (!paths_.out.empty() && !writeWholeFile(paths_.out, document_->body)) log_.log("Cannot write " + paths_.out);
}

// Only the first two words are read and the rest is ignored. A blank line does nothing.
void MasterService::executeCommand(const std::string& line) {
  std::istringstream words(line);
  std::string word, arg;
  words >> word >> arg;
  if (word.empty()) return;
  if (word == "help") {
    log_.log("Commands: help, status, list, ban IP, unban IP");
  } else if (word == "status") {
    logStatus();
  } else if (word == "list") {
    logEntries();
  } else if (word == "ban" || word == "unban") {
    ban(arg, word == "ban");
  } else {
    log_.log("Unknown command: " + line);
  }
}

void MasterService::logStatus() {
  const MasterCounters& c = list_.counters();
  log_.log("Status: " + std::to_string(list_.size()) + " servers listed; heartbeats " + std::to_string(c.heartbeats) +
           ", requests sent " + std::to_string(c.requestsSent) + ", replies " + std::to_string(c.replies) +
           ", refusals " + std::to_string(c.refusals) + ", dropped " + std::to_string(c.dropped) + "; bytes in " +
           std::to_string(c.bytesIn) + ", bytes out " + std::to_string(c.bytesOut));
  if (httpStatus_) log_.log(httpStatus_());
}

void MasterService::logEntries() {
  for (const ListedServer* s : list_.entries())
    log_.log("  " + endpointText(s->address) + " \"" + s->name + "\" " + std::to_string(s->info.playersInGame) + "/" +
             std::to_string(s->info.maxPlayers) + " version " + std::to_string(s->info.version));
  log_.log(std::to_string(list_.size()) + " servers listed");
}

// The address is stored in the form ipText gives, so a ban and its unban compare equal. Banning an
// existing entry or unbanning a missing one still rewrites the file and logs. setBanned drops
// listed servers on that address at once.
void MasterService::ban(const std::string& address, bool add) {
  std::array<uint8_t, 4> ip{};
  if (!parseIpText(address, ip)) {
    log_.log("Not an IPv4 address: " + address);
    return;
  }
  const std::string text = NetAddress{ip, 0}.ipText();
  auto it = std::find(config_.bans.begin(), config_.bans.end(), text);
  if (add && it == config_.bans.end()) config_.bans.push_back(text);
  if (!add && it != config_.bans.end()) config_.bans.erase(it);
  list_.setBanned(config_.bans);
  writeMasterConfig(config_);
  log_.log((add ? "Banned " : "Unbanned ") + text);
}

// The closing line is logged before the log closes.
void MasterService::shutdown() {
  log_.log("Dolvek_Master closed");
  log_.close();
}

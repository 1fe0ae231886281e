// The rationed requests to the servers of the Internet section.
#include "client/online/internet_query.hpp"

#include <algorithm>

#include "common/frame_pacer.hpp"

namespace {

constexpr int kSecondMs = 1000;

ServerRow rowOf(const MasterEntry& e) {
  ServerRow r;
  r.address = e.address;
  r.name = e.name;
  r.at = e.at;
  r.resolved = true;
  r.internet = true;
  // A row made from a master entry starts as Asking. Missing master figures, read as -1, clamp to
  // 0, but deepestRow is cast as is and keeps -1.
  r.status = ServerStatus::Asking;
  // The master's word until the server answers: shown, but never trusted for joining.
  r.info.version = static_cast<uint16_t>(std::max(0, e.version));
  r.info.maxPlayers = static_cast<uint8_t>(std::max(0, e.maxPlayers));
  r.info.playersInGame = static_cast<uint8_t>(std::max(0, e.players));
  r.info.difficulty = static_cast<uint8_t>(std::max(0, e.difficulty));
  r.info.deepestRow = static_cast<int16_t>(e.deepestRow);
  // The flag is set only when the master gave a positive player limit, and takeAnswer clears it
  // once the server itself answers.
  r.listedFigures = e.maxPlayers > 0;
  return r;
}

}  // namespace

uint64_t InternetQuery::key(const NetAddress& a) {
  // The four address bytes and the port fill 48 bits, so the key is distinct for every address and
  // port pair.
  return (uint64_t{a.ip[0]} << 40) | (uint64_t{a.ip[1]} << 32) | (uint64_t{a.ip[2]} << 24) | (uint64_t{a.ip[3]} << 16) |
         a.port;
}

void InternetQuery::setEntries(const std::vector<MasterEntry>& entries) {
  std::vector<ServerRow> next;
  next.reserve(entries.size());
  for (const MasterEntry& e : entries) {
    auto known = byAddress_.find(key(e.at));
    if (known != byAddress_.end()) {
      // The index comes from the old map and still points into the old rows_, because rows_ is
      // replaced only below. A known row keeps its ping, status and pending request, and takes
      // only the new name.
      ServerRow r = rows_[known->second];
      r.name = e.name;
      next.push_back(std::move(r));
    } else {
      next.push_back(rowOf(e));
    }
  }
  rows_ = std::move(next);
  byAddress_.clear();
  // Row positions have changed, so the address map is rebuilt against the new order.
  for (size_t i = 0; i < rows_.size(); ++i) byAddress_.emplace(key(rows_[i].at), i);
  // Requests still out keep their places, oldest first.
  waiting_.clear();
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].awaiting) waiting_.push_back(i);
  const int32_t now = clock_.millis();
  // Requests are sorted by age, oldest first, so markSilence can stop at the first awaiting row
  // that is still within its time.
  std::sort(waiting_.begin(), waiting_.end(),
            [&](size_t a, size_t b) { return clockDiff(now, rows_[a].askedAt) > clockDiff(now, rows_[b].askedAt); });
  // The count of requests in flight equals the rows still awaiting, so the ration carries over the
  // new list.
  inFlight_ = static_cast<int>(waiting_.size());
  refresh();
}

void InternetQuery::refresh() {
  next_ = 0;
  passStart_ = clock_.millis();
  passEver_ = true;
}

void InternetQuery::markSilence(int32_t now) {
  // waiting_ runs oldest first. Entries whose row has already answered are simply dropped, and the
  // loop stops at the first row asked less than 3000 ms ago.
  while (!waiting_.empty()) {
    ServerRow& r = rows_[waiting_.front()];
    if (r.awaiting) {
      if (clockDiff(now, r.askedAt) < kNoAnswerAfterMs) break;
      r.awaiting = false;
      r.status = ServerStatus::Offline;
      --inFlight_;
    }
    waiting_.pop_front();
  }
}

void InternetQuery::step(const std::function<void(const NetAddress&)>& send) {
  const int32_t now = clock_.millis();
  markSilence(now);
  // The very first step starts a pass. After that, a new pass starts only once the last one has
  // reached the end and 60 s have passed since it began.
  if (!passEver_ || (next_ >= rows_.size() && clockDiff(now, passStart_) >= kPassEveryMs)) refresh();
  while (!sentAt_.empty() && clockDiff(now, sentAt_.front()) >= kSecondMs) sentAt_.pop_front();
  // Sending stops at the end of the pass, at 50 unanswered requests, or at 200 sends within the
  // last second, whichever comes first.
  while (next_ < rows_.size() && inFlight_ < kMaxInFlight && static_cast<int>(sentAt_.size()) < kMaxPerSecond) {
    ServerRow& r = rows_[next_++];
    // A row still waiting from the last pass is passed over and is not asked again in this pass.
    if (r.awaiting) continue;  // still out from the last pass
    send(r.at);
    r.everAsked = true;
    r.askedAt = now;
    r.awaiting = true;
    // The row's index is recovered from its address within rows_.
    waiting_.push_back(static_cast<size_t>(&r - rows_.data()));
    sentAt_.push_back(now);
    ++inFlight_;
  }
}

bool InternetQuery::takeAnswer(const NetAddress& from, const InfoReply& info, int32_t arrived) {
  auto at = byAddress_.find(key(from));
  if (at == byAddress_.end()) return false;
  ServerRow& r = rows_[at->second];
  // A reply from a listed server that was never asked is ignored.
  if (!r.everAsked) return false;  // nobody asked it: not an answer of ours
  const bool awaited = r.awaiting;
  if (awaited) {
    r.awaiting = false;
    --inFlight_;
  }
  // A late answer to a row already marked Offline still updates the row, but returns false. The
  // ping never goes below 0.
  r.pingMs = std::max(0, clockDiff(arrived, r.askedAt));
  r.heardAt = arrived;
  r.info = info;
  r.listedFigures = false;
  // A row becomes Online only when the protocol versions match, and shows OtherVersion otherwise.
  r.status = info.version == PROTOCOL_VERSION ? ServerStatus::Online : ServerStatus::OtherVersion;
  return awaited;
}

// The server list screen: its sections, rows and keys.
#include "client/online/server_list.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "client/base/app.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/menu_mouse.hpp"
#include "client/base/lang/texts.hpp"
#include "client/online/online_menu.hpp"
#include "client/online/server_link.hpp"
#include "common/frame_pacer.hpp"
#include "common/sjis.hpp"
#include "platform/system.hpp"

namespace {

// The i-th filter here is toggled by the i-th key of kFilterKeys, so both arrays must keep the
// same length and order; step walks them by kFilterKeys' size.
constexpr ServerListScreen::Filter kFilterOfKey[] = {ServerListScreen::kHideFull, ServerListScreen::kHideEmpty,
                                                     ServerListScreen::kHideOtherVersions,
                                                     ServerListScreen::kHideSilent};
// Showing the Internet section again asks the masters anew once the list is this old.
constexpr int kFetchAgainAfterMs = 120000;

// The full and empty filters look only at Online rows, the only ones whose player figures are
// read; a row in any status not named here passes every filter. With maxPlayers 0 an online row
// counts as full.
bool hiddenBy(const ServerRow& r, int filters) {
  if (r.status == ServerStatus::Online) {
    if ((filters & ServerListScreen::kHideFull) && r.info.playersInGame >= r.info.maxPlayers) return true;
    if ((filters & ServerListScreen::kHideEmpty) && r.info.playersInGame == 0) return true;
  }
  if ((filters & ServerListScreen::kHideSilent) &&
      (r.status == ServerStatus::Offline || r.status == ServerStatus::NotFound))
    return true;
  return (filters & ServerListScreen::kHideOtherVersions) && r.status == ServerStatus::OtherVersion;
}

// The Internet section takes every row because its rows come from internet_, not the query; the
// other two split the query's rows by their lan flag.
bool inSection(const ServerRow& r, ServerListScreen::Section section) {
  switch (section) {
    case ServerListScreen::kMyServers: return !r.lan;
    case ServerListScreen::kLanServers: return r.lan;
    default: return true;
  }
}

// Smaller first; only rows with figures are compared.
int sortKey(const ServerRow& r, ServerListScreen::Sort sort) {
  // Negated so that more players sort first: 5 players give -5, which comes before 2 players' -2.
  // An unknown ping (below 0) gets INT32_MAX and goes last.
  switch (sort) {
    case ServerListScreen::kByPlayers: return -r.info.playersInGame;
    case ServerListScreen::kByPing: return r.pingMs < 0 ? INT32_MAX : r.pingMs;
    case ServerListScreen::kByDepth: return -r.info.deepestRow;
    default: return 0;
  }
}

}  // namespace

std::optional<std::string> serverListAddress(const std::string& text) {
  if (text.empty()) return std::nullopt;
  // Control characters and DEL are refused before the text is split.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return std::nullopt;
  }
  const AddressText a = splitAddress(text);
  if (a.host.empty() || a.port < 1 || a.port > 65535) return std::nullopt;
  // Rebuilt from its parts, so "host" and "host:DEFAULT_PORT" become the same string and the
  // duplicate checks catch them; anything after a second ":" is dropped.
  std::string out = a.host + ":" + std::to_string(a.port);
  if (cutChars(out, kAddressChars).size() != out.size()) return std::nullopt;  // longer than the field
  return out;
}

// Broadcasting stays off until the LAN section is shown; every answer the query gets is offered to
// internet_, and its return value is handed back to the query.
ServerListScreen::ServerListScreen(Clock& clock, ServerQuery::TransportFactory makeTransport,
                                   ServerQuery::Resolver resolve, ServerQuery::BroadcastTargets targets)
    : clock_(clock), query_(clock, std::move(makeTransport), std::move(resolve), std::move(targets)), internet_(clock) {
  query_.setBroadcasting(false);
  query_.onAnswer = [this](const NetAddress& from, const InfoReply& info, int32_t arrived) {
    return internet_.takeAnswer(from, info, arrived);
  };
}

const std::vector<ServerRow>& ServerListScreen::rows() const {
  return section_ == kInternetServers ? internet_.rows() : query_.rows();
}

// Entries are normalised before the duplicate check; invalid ones, repeats and any beyond
// kMaxServerListEntries are skipped, never reported.
void ServerListScreen::setServers(const std::vector<std::string>& addresses) {
  servers_.clear();
  for (const std::string& text : addresses) {
    auto address = serverListAddress(text);
    if (!address || servers_.size() >= kMaxServerListEntries) continue;
    if (std::find(servers_.begin(), servers_.end(), *address) == servers_.end()) servers_.push_back(*address);
  }
  query_.setServers(servers_);
}

bool ServerListScreen::addServer(const std::string& text) {
  auto address = serverListAddress(text);
  if (!address) {
    notice_ = tr(TextId::ServerListNotAnAddress);
    return false;
  }
  // The cursor jumps to the new or already-listed server only when the player's section is shown;
  // from another section the notice tells that it went to the player's list.
  const bool here = section_ == kMyServers;
  auto at = std::find(servers_.begin(), servers_.end(), *address);
  if (at != servers_.end()) {
    notice_ = tr(TextId::ServerListAlreadyListed);
    if (here) {
      cursorAddress_ = *address;
      updateView();
    }
    return false;
  }
  if (servers_.size() >= kMaxServerListEntries) {
    notice_ = tr(TextId::ServerListFull);
    return false;
  }
  servers_.push_back(*address);
  query_.setServers(servers_);
  if (here) {
    cursorAddress_ = *address;
    updateView();
  }
  notice_ = tr(here ? TextId::ServerListAdded : TextId::ServerListAddedToMine);
  return true;
}

bool ServerListScreen::addServerAtCursor() {
  const ServerRow* row = rowAtCursor();
  // In the player's own section every row is already listed, so nothing is added.
  if (row == nullptr || section_ == kMyServers) return false;
  return addServer(row->address);
}

bool ServerListScreen::removeServerAtCursor() {
  const ServerRow* row = rowAtCursor();
  if (row == nullptr) return false;
  if (section_ != kMyServers) {
    notice_ = tr(TextId::ServerListLanNotRemoved);
    return false;
  }
  std::erase(servers_, std::string(row->address));
  // With no address to follow, updateView keeps the index, which now falls on the next row, or is
  // clamped to the last one.
  cursorAddress_.clear();  // the cursor stays where it was, on the next server
  query_.setServers(servers_);
  updateView();
  notice_ = tr(TextId::ServerListRemoved);
  return true;
}

void ServerListScreen::setSort(Sort sort) {
  sort_ = sort;
  updateView();
}

void ServerListScreen::toggleFilter(Filter filter) {
  filters_ ^= filter;
  updateView();
}

// The cursor is reset only on a real change; the rest also runs for the same section, which is how
// open() restarts broadcasting and the masters' fetch.
void ServerListScreen::setSection(Section section) {
  if (section != section_) {
    section_ = section;
    cursor_ = 0;
    cursorAddress_.clear();
    notice_.clear();
  }
  query_.setBroadcasting(open_ && section_ == kLanServers);
  if (open_ && section_ == kInternetServers) {
    // A list never fetched, or fetched 120 s or more ago, is asked for again.
    const bool stale = !fetchedEver_ || clockDiff(clock_.millis(), fetchedAt_) >= kFetchAgainAfterMs;
    if (stale) fetchList(false);
    internet_.refresh();
  }
  updateView();
}

void ServerListScreen::setMasters(std::vector<std::string> urls, std::string keptPath) {
  masterUrls_ = std::move(urls);
  keptPath_ = std::move(keptPath);
}

// Only one fetch runs at a time; the kept list is read only on the first fetch of the run. With no
// masters, the state becomes kListNoMasters only when nothing was shown yet or the player asked;
// an old list keeps its kListOld mark while a new one is fetched.
void ServerListScreen::fetchList(bool byPlayer) {
  if (fetch_.running()) return;
  fetchedEver_ = true;
  fetchedAt_ = clock_.millis();
  fetch_.start(masterUrls_, keptPath_, !keptRead_);
  keptRead_ = true;
  if (masterUrls_.empty()) {
    if (listState_ == kListNone || byPlayer) listState_ = kListNoMasters;
  } else if (listState_ != kListOld) {
    listState_ = kListFetching;
  }
}

void ServerListScreen::takeList() {
  auto result = fetch_.take();
  if (!result) return;
  for (const std::string& note : result->notes) plat::diagLog(note);
  if (result->failed) {
    // A list already shown stays, marked as not refreshed.
    listState_ = internet_.rows().empty() ? kListFailed : kListOld;
    return;
  }
  // listFrom_ changes only for a fresh answer, so an old list keeps the source it was shown with.
  listState_ = result->old ? kListOld : kListFresh;
  if (!result->old) listFrom_ = result->from;
  internet_.setEntries(result->entries);
}

// The view holds indices into rows(), so it must be rebuilt whenever the rows change before it is
// read again.
void ServerListScreen::updateView() {
  const auto& all = rows();
  view_.clear();
  for (size_t i = 0; i < all.size(); ++i)
    if (inSection(all[i], section_) && !hiddenBy(all[i], filters_)) view_.push_back(i);
  if (sort_ != kListOrder) {
    // Rows without figures (still asking, offline, other version) after those with them; ties
    // keep the list's order.
    std::stable_sort(view_.begin(), view_.end(), [&](size_t a, size_t b) {
      const bool fa = all[a].status == ServerStatus::Online, fb = all[b].status == ServerStatus::Online;
      // Online rows come before the others; two rows that are not online compare equal, so
      // stable_sort keeps them in list order.
      if (fa != fb) return fa;
      return fa && sortKey(all[a], sort_) < sortKey(all[b], sort_);
    });
  }
  if (!cursorAddress_.empty()) {
    auto at = std::find_if(view_.begin(), view_.end(), [&](size_t i) { return all[i].address == cursorAddress_; });
    if (at != view_.end()) cursor_ = static_cast<int>(at - view_.begin());
  }
  // The cursor is held inside the view: with 3 rows, cursor 5 becomes 2; with none it becomes 0
  // and the followed address is cleared.
  cursor_ = std::clamp(cursor_, 0, std::max(0, static_cast<int>(view_.size()) - 1));
  cursorAddress_ = view_.empty() ? std::string() : all[view_[static_cast<size_t>(cursor_)]].address;
}

const ServerRow* ServerListScreen::rowAtCursor() const {
  if (cursor_ < 0 || cursor_ >= static_cast<int>(view_.size())) return nullptr;
  return &rows()[view_[static_cast<size_t>(cursor_)]];
}

// The same section is set again so that setSection restarts broadcasting or the Internet fetch for
// the reopened screen.
void ServerListScreen::open() {
  open_ = true;
  cursor_ = 0;
  cursorAddress_.clear();
  chosen_.clear();
  notice_.clear();
  query_.setServers(servers_);
  query_.start();
  setSection(section_);
}

void ServerListScreen::close() {
  open_ = false;
  query_.setBroadcasting(false);
  query_.stop();
}

void ServerListScreen::moveCursor(int delta) {
  const int count = static_cast<int>(view_.size());
  // Wraps both ways: with 4 rows, cursor 0 and delta -1 give ((-1 % 4) + 4) % 4 = 3.
  cursor_ = count == 0 ? 0 : ((cursor_ + delta) % count + count) % count;
  cursorAddress_ = count == 0 ? std::string() : rows()[view_[static_cast<size_t>(cursor_)]].address;
}

ServerListScreen::Outcome ServerListScreen::step(const std::string& currentAddress, const InputState& input,
                                                 const MenuMouseState& mouse, const AppState& app) {
  if (!open_) return kBack;
  // The new list and the view are brought up to date first, so this frame's keys act on the rows
  // as they now are.
  takeList();
  updateView();
  if (input.keyCount(kSectionKey) == 1) setSection(static_cast<Section>((section_ + 1) % kSectionCount));
  int tab = section_;
  // tab starts at the current section, so a click that selects nothing causes no switch.
  if (mouse.pointAndClick(&tab, sectionTabs()) && tab != section_) setSection(static_cast<Section>(tab));
  if (input.menuRepeating(kActionUp, 8, app.textInputActive)) moveCursor(-1);
  if (input.menuRepeating(kActionDown, 8, app.textInputActive)) moveCursor(1);
  if (mouse.mouse.wheel != 0) moveCursor(-mouse.mouse.wheel);
  if (input.menuPressed(kActionRight, app.textInputActive)) {
    if (section_ == kMyServers)
      addServer(currentAddress);
    else
      addServerAtCursor();
  }
  if (input.menuPressed(kActionLeft, app.textInputActive)) removeServerAtCursor();
  if (input.menuPressed(kActionPause, app.textInputActive)) {
    query_.refresh();
    if (section_ == kInternetServers) {
      fetchList(true);
      internet_.refresh();
    }
  }
  if (input.keyCount(kSortKey) == 1) setSort(static_cast<Sort>((sort_ + 1) % kSortCount));
  for (size_t i = 0; i < std::size(kFilterKeys); ++i)
    if (input.keyCount(kFilterKeys[i]) == 1) toggleFilter(kFilterOfKey[i]);
  if (input.menuPressed(kActionOk, app.textInputActive) && rowAtCursor() != nullptr) {
    chosen_ = rowAtCursor()->address;
    close();
    return kJoin;
  }
  if (input.menuPressed(kActionNg, app.textInputActive)) {
    close();
    return kBack;
  }
  query_.step();
  // Internet rows are asked through the query's socket, and only while the query runs.
  if (section_ == kInternetServers && query_.running())
    internet_.step([this](const NetAddress& to) { query_.sendInfoRequest(to); });
  // Rows come and go and change their figures; the cursor stays on its server.
  updateView();
  return kStaying;
}

// The server list screen: its rows, its keys and its drawing.
#include "client/online/server_list.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "client/base/app.hpp"
#include "client/base/assets/text.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/menu_mouse.hpp"
#include "client/base/lang/texts.hpp"
#include "client/online/online_menu.hpp"
#include "client/online/server_link.hpp"
#include "common/sjis.hpp"
#include "protocol/messages.hpp"
#include "world/map.hpp"

namespace {

constexpr plat::Color kWhite = plat::rgb(255, 255, 255);
constexpr plat::Color kDim = plat::rgb(190, 190, 190);
constexpr plat::Color kGrey = plat::rgb(140, 140, 140);
constexpr plat::Color kWarn = plat::rgb(255, 220, 100);
constexpr plat::Color kBad = plat::rgb(200, 100, 100);
constexpr plat::Color kLan = plat::rgb(140, 200, 255);

constexpr int kRowsShown = 9;
constexpr int kFirstRowY = 170;
constexpr int kRowStep = 32;
constexpr size_t kAddressShownBytes = 26;

std::string shortened(const std::string& address) {
  if (address.size() <= kAddressShownBytes) return address;
  size_t cut = kAddressShownBytes - 2;
  while (cut > 0 && (static_cast<unsigned char>(address[cut]) & 0xC0) == 0x80) --cut;
  return address.substr(0, cut) + "..";
}

int firstShown(int cursor, int count) {
  if (count <= kRowsShown) return 0;
  return std::clamp(cursor - kRowsShown / 2, 0, count - kRowsShown);
}

// The keys of sorting and filters, by their codes in the key table ("S"; "1", "2", "3"): every
// action already has its use on this screen.
constexpr int kSortKey = 31;
constexpr int kFilterKeys[] = {2, 3, 4};
constexpr ServerListScreen::Filter kFilterOfKey[] = {ServerListScreen::kHideFull, ServerListScreen::kHideEmpty,
                                                     ServerListScreen::kHideOtherVersions};
constexpr TextId kFilterLabels[] = {TextId::ServerListHideFull, TextId::ServerListHideEmpty,
                                    TextId::ServerListHideOtherVersions};

bool hiddenBy(const ServerRow& r, int filters) {
  if (r.status == ServerStatus::Online) {
    if ((filters & ServerListScreen::kHideFull) && r.info.playersInGame >= r.info.maxPlayers) return true;
    if ((filters & ServerListScreen::kHideEmpty) && r.info.playersInGame == 0) return true;
  }
  return (filters & ServerListScreen::kHideOtherVersions) && r.status == ServerStatus::OtherVersion;
}

// Smaller first; only rows with figures are compared.
int sortKey(const ServerRow& r, ServerListScreen::Sort sort) {
  switch (sort) {
    case ServerListScreen::kByPlayers: return -r.info.playersInGame;
    case ServerListScreen::kByPing: return r.pingMs < 0 ? INT32_MAX : r.pingMs;
    case ServerListScreen::kByDepth: return -r.info.deepestRow;
    default: return 0;
  }
}

TextId sortName(ServerListScreen::Sort sort) {
  switch (sort) {
    case ServerListScreen::kByPlayers: return TextId::ServerListPlayers;
    case ServerListScreen::kByPing: return TextId::ServerListPing;
    case ServerListScreen::kByDepth: return TextId::ServerListDepth;
    default: return TextId::ServerListListOrder;
  }
}

}  // namespace

std::optional<std::string> serverListAddress(const std::string& text) {
  if (text.empty()) return std::nullopt;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return std::nullopt;
  }
  const AddressText a = splitAddress(text);
  if (a.host.empty() || a.port < 1 || a.port > 65535) return std::nullopt;
  std::string out = a.host + ":" + std::to_string(a.port);
  if (cutChars(out, kAddressChars).size() != out.size()) return std::nullopt;  // longer than the field
  return out;
}

ServerListScreen::ServerListScreen(Clock& clock, ServerQuery::TransportFactory makeTransport,
                                   ServerQuery::Resolver resolve, ServerQuery::BroadcastTargets targets)
    : query_(clock, std::move(makeTransport), std::move(resolve), std::move(targets)) {}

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
  auto at = std::find(servers_.begin(), servers_.end(), *address);
  if (at != servers_.end()) {
    notice_ = tr(TextId::ServerListAlreadyListed);
    cursorAddress_ = *address;
    updateView();
    return false;
  }
  if (servers_.size() >= kMaxServerListEntries) {
    notice_ = tr(TextId::ServerListFull);
    return false;
  }
  servers_.push_back(*address);
  query_.setServers(servers_);
  cursorAddress_ = *address;
  updateView();
  notice_ = tr(TextId::ServerListAdded);
  return true;
}

bool ServerListScreen::removeServerAtCursor() {
  const ServerRow* row = rowAtCursor();
  if (row == nullptr) return false;
  if (row->lan) {
    notice_ = tr(TextId::ServerListLanNotRemoved);
    return false;
  }
  std::erase(servers_, std::string(row->address));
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

void ServerListScreen::updateView() {
  const auto& rows = query_.rows();
  view_.clear();
  for (size_t i = 0; i < rows.size(); ++i)
    if (!hiddenBy(rows[i], filters_)) view_.push_back(i);
  if (sort_ != kListOrder) {
    // Rows without figures (still asking, offline, other version) after those with them; ties
    // keep the list's order.
    std::stable_sort(view_.begin(), view_.end(), [&](size_t a, size_t b) {
      const bool fa = rows[a].status == ServerStatus::Online, fb = rows[b].status == ServerStatus::Online;
      if (fa != fb) return fa;
      return fa && sortKey(rows[a], sort_) < sortKey(rows[b], sort_);
    });
  }
  if (!cursorAddress_.empty()) {
    auto at = std::find_if(view_.begin(), view_.end(), [&](size_t i) { return rows[i].address == cursorAddress_; });
    if (at != view_.end()) cursor_ = static_cast<int>(at - view_.begin());
  }
  cursor_ = std::clamp(cursor_, 0, std::max(0, static_cast<int>(view_.size()) - 1));
  cursorAddress_ = view_.empty() ? std::string() : rows[view_[static_cast<size_t>(cursor_)]].address;
}

const ServerRow* ServerListScreen::rowAtCursor() const {
  if (cursor_ < 0 || cursor_ >= static_cast<int>(view_.size())) return nullptr;
  return &query_.rows()[view_[static_cast<size_t>(cursor_)]];
}

void ServerListScreen::open() {
  open_ = true;
  cursor_ = 0;
  cursorAddress_.clear();
  chosen_.clear();
  notice_.clear();
  query_.setServers(servers_);
  query_.start();
  updateView();
}

void ServerListScreen::close() {
  open_ = false;
  query_.stop();
}

void ServerListScreen::moveCursor(int delta) {
  const int count = static_cast<int>(view_.size());
  cursor_ = count == 0 ? 0 : ((cursor_ + delta) % count + count) % count;
  cursorAddress_ = count == 0 ? std::string() : query_.rows()[view_[static_cast<size_t>(cursor_)]].address;
}

ServerListScreen::Outcome ServerListScreen::step(const std::string& currentAddress, const InputState& input,
                                                 const MenuMouseState& mouse, const AppState& app) {
  if (!open_) return kBack;
  updateView();
  if (input.menuRepeating(kActionUp, 8, app.textInputActive)) moveCursor(-1);
  if (input.menuRepeating(kActionDown, 8, app.textInputActive)) moveCursor(1);
  if (mouse.mouse.wheel != 0) moveCursor(-mouse.mouse.wheel);
  if (input.menuPressed(kActionRight, app.textInputActive)) addServer(currentAddress);
  if (input.menuPressed(kActionLeft, app.textInputActive)) removeServerAtCursor();
  if (input.menuPressed(kActionPause, app.textInputActive)) query_.refresh();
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
  // Rows come and go and change their figures; the cursor stays on its server.
  updateView();
  return kStaying;
}

void ServerListScreen::drawRow(const ServerRow& row, int y, bool selected) const {
  const int font = fontHandle(1);
  const double s = 0.6;
  if (selected) {
    plat::setBlend(plat::Blend::Alpha, 110);
    plat::fillRect(30, y - 15, 770, y + 15, plat::rgb(0, 0, 0));
    plat::setBlend(plat::Blend::None, 255);
  }
  const plat::Color base = selected ? kWhite : kDim;
  int x = 40;
  if (row.lan) {
    drawText(x, y, kLan, font, -1, s, s, tr(TextId::ServerListLan));
    x += 56;
  }
  drawText(x, y, base, font, -1, s, s, shortened(row.address));
  switch (row.status) {
    case ServerStatus::Online:
      drawText(440, y, base, font, 0, s, s,
               std::to_string(row.info.playersInGame) + " / " + std::to_string(row.info.maxPlayers));
      drawText(540, y, base, font, 0, s, s, difficultyName(row.info.difficulty));
      drawText(680, y, base, font, 1, s, s, tr(TextId::ServerListMetres, {std::to_string(row.info.deepestRow + 1)}));
      drawText(765, y, base, font, 1, s, s, tr(TextId::ServerListMilliseconds, {std::to_string(row.pingMs)}));
      break;
    case ServerStatus::OtherVersion:
      drawText(600, y, kWarn, font, 0, s, s, tr(TextId::ServerListOtherVersion, {versionNumberText(row.info.version)}));
      break;
    case ServerStatus::Offline: drawText(600, y, kBad, font, 0, s, s, tr(TextId::ServerListOffline)); break;
    case ServerStatus::NotFound: drawText(600, y, kBad, font, 0, s, s, tr(TextId::ServerListNotFound)); break;
    case ServerStatus::Asking: drawText(600, y, kGrey, font, 0, s, s, tr(TextId::ServerListAsking)); break;
    case ServerStatus::LookingUp: drawText(600, y, kGrey, font, 0, s, s, tr(TextId::ServerListLookingUp)); break;
  }
}

void ServerListScreen::drawSortAndFilters() const {
  const int small = fontHandle(0);
  const int y = 104;
  drawText(40, y, kDim, small, -1, 1.0, 1.0, tr(TextId::ServerListSortKey, {keyName(kSortKey), tr(sortName(sort_))}));
  // The filters side by side, the last ending at the right margin; each lit while it is on.
  constexpr int kGap = 22;
  int x = 765;
  for (size_t i = std::size(kFilterLabels); i-- > 0;) {
    const std::string& label = tr(kFilterLabels[i]);
    int half = 0, dy = 0;
    textOffsets(small, 0, 1.0, 1.0, label, &half, &dy);
    const bool on = (filters_ & kFilterOfKey[i]) != 0;
    drawText(x, y, on ? kWarn : kGrey, small, 1, 1.0, 1.0, label);
    x -= 2 * half + kGap;
  }
}

void ServerListScreen::draw(const std::string& currentAddress, const InputState& input) const {
  // The list stands on a dark panel, so its rows read over clouds and grass alike.
  plat::setBlend(plat::Blend::Alpha, 150);
  plat::fillRect(20, 110, 780, 590, plat::rgb(0, 0, 0));
  plat::setBlend(plat::Blend::None, 255);
  drawText(400, 70, kWhite, fontHandle(2), 0, 0.8, 0.8, tr(TextId::ServerListTitle));
  const int small = fontHandle(0);
  const int headerY = 130;
  // The column the rows are sorted by stands out.
  auto heading = [&](Sort by) { return sort_ == by ? kWhite : kGrey; };
  drawText(40, headerY, kGrey, small, -1, 1.0, 1.0, tr(TextId::ServerListAddress));
  drawText(440, headerY, heading(kByPlayers), small, 0, 1.0, 1.0, tr(TextId::ServerListPlayers));
  drawText(540, headerY, kGrey, small, 0, 1.0, 1.0, tr(TextId::ServerListDifficulty));
  drawText(680, headerY, heading(kByDepth), small, 1, 1.0, 1.0, tr(TextId::ServerListDepth));
  drawText(765, headerY, heading(kByPing), small, 1, 1.0, 1.0, tr(TextId::ServerListPing));
  drawSortAndFilters();

  const auto& rows = query_.rows();
  const int count = static_cast<int>(view_.size());
  if (rows.empty())
    drawText(400, kFirstRowY + kRowStep, kGrey, fontHandle(1), 0, 0.6, 0.6, tr(TextId::ServerListEmpty));
  const int first = firstShown(cursor_, count);
  for (int i = first; i < count && i < first + kRowsShown; ++i)
    drawRow(rows[view_[static_cast<size_t>(i)]], kFirstRowY + (i - first) * kRowStep, i == cursor_);

  if (!notice_.empty()) drawText(400, 475, kWarn, small, 0, 1.0, 1.0, notice_);
  const size_t hidden = rows.size() - view_.size();
  if (hidden > 0) drawText(765, 475, kGrey, small, 1, 1.0, 1.0, tr(TextId::ServerListHidden, {std::to_string(hidden)}));
  drawText(400, 505, kDim, small, 0, 1.0, 1.0, tr(TextId::ServerListCurrentAddress, {currentAddress}));
  const std::string keys1 = tr(
      TextId::ServerListKeys,
      {input.layoutKeyName(0, kActionDig), input.layoutKeyName(0, kActionJump), input.layoutKeyName(0, kActionPause)});
  const std::string keys2 =
      tr(TextId::ServerListEditKeys, {input.layoutKeyName(0, kActionRight), input.layoutKeyName(0, kActionLeft)});
  drawText(400, 545, kWhite, small, 0, 1.0, 1.0, keys1);
  drawText(400, 572, kWhite, small, 0, 1.0, 1.0, keys2);
}

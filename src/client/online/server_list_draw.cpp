// The server list screen's picture: section tabs, columns, rows and the lines under them.
#include <algorithm>
#include <iterator>

#include "client/base/assets/text.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/menu_mouse.hpp"
#include "client/base/lang/texts.hpp"
#include "client/online/server_list.hpp"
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
constexpr int kTabY = 80;
constexpr int kTabX[] = {240, 400, 560};
constexpr TextId kTabLabels[] = {TextId::ServerListMine, TextId::ServerListLanSection, TextId::ServerListInternet};

constexpr TextId kFilterLabels[] = {TextId::ServerListHideFull, TextId::ServerListHideEmpty,
                                    TextId::ServerListHideOtherVersions, TextId::ServerListHideSilent};

// Texts up to kAddressShownBytes come back whole. Longer ones are cut at two bytes less, then
// stepped back past any UTF-8 continuation bytes so no character is split, and ".." is added. A
// 30-byte ASCII address becomes its first 24 bytes plus "..", which is 26 bytes.
std::string shortened(const std::string& text) {
  if (text.size() <= kAddressShownBytes) return text;
  size_t cut = kAddressShownBytes - 2;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "..";
}

// Chooses the first of the kRowsShown visible rows so the cursor sits mid-window, clamped to the
// list's ends. With 20 rows and cursor 10 it gives 6 (rows 6 to 14). With cursor 19 it gives 15,
// clamped to 11. With cursor 2 it gives -2, clamped to 0.
int firstShown(int cursor, int count) {
  if (count <= kRowsShown) return 0;
  return std::clamp(cursor - kRowsShown / 2, 0, count - kRowsShown);
}

// Any other sort value, the list's own order among them, names the list order.
TextId sortName(ServerListScreen::Sort sort) {
  switch (sort) {
    case ServerListScreen::kByPlayers: return TextId::ServerListPlayers;
    case ServerListScreen::kByPing: return TextId::ServerListPing;
    case ServerListScreen::kByDepth: return TextId::ServerListDepth;
    default: return TextId::ServerListListOrder;
  }
}

}  // namespace

// One box per tab, in the same order as kTabLabels and the section indices. They use the same 75
// and 14 that drawSections spans either side of each tab centre.
std::vector<ItemBox> ServerListScreen::sectionTabs() {
  std::vector<ItemBox> tabs;
  for (int x : kTabX) tabs.push_back({x, kTabY, 75, 14});
  return tabs;
}

// Rows are drawn at y as their vertical middle. The selection band reaches 15 pixels above and
// below, just under the 32-pixel row step, so neighbouring bands never touch.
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
  // The LAN tag only matters outside the LAN section, where it sets such rows apart from the
  // player's servers; the name then moves right to make room.
  if (row.lan && section_ != kLanServers) {
    drawText(x, y, kLan, font, -1, s, s, tr(TextId::ServerListLan));
    x += 56;
  }
  drawText(x, y, base, font, -1, s, s, shortened(row.internet && !row.name.empty() ? row.name : row.address));
  // Shared by answered rows and by rows still asking that already hold a master's figures. Only
  // the colour and the ping text differ between the two cases.
  auto figures = [&](plat::Color c, const std::string& ping) {
    drawText(440, y, c, font, 0, s, s,
             std::to_string(row.info.playersInGame) + " / " + std::to_string(row.info.maxPlayers));
    drawText(540, y, c, font, 0, s, s, difficultyName(row.info.difficulty));
    // The depth shown is one more than deepestRow, so a deepestRow of 0 reads as 1.
    drawText(680, y, c, font, 1, s, s, tr(TextId::ServerListMetres, {std::to_string(row.info.deepestRow + 1)}));
    drawText(765, y, c, font, 1, s, s, ping);
  };
  // Every status without figures prints a single message in the middle columns, at x 600, instead
  // of the four figures.
  switch (row.status) {
    case ServerStatus::Online: figures(base, tr(TextId::ServerListMilliseconds, {std::to_string(row.pingMs)})); break;
    case ServerStatus::OtherVersion:
      drawText(600, y, kWarn, font, 0, s, s, tr(TextId::ServerListOtherVersion, {versionNumberText(row.info.version)}));
      break;
    case ServerStatus::Offline: drawText(600, y, kBad, font, 0, s, s, tr(TextId::ServerListOffline)); break;
    case ServerStatus::NotFound: drawText(600, y, kBad, font, 0, s, s, tr(TextId::ServerListNotFound)); break;
    case ServerStatus::Asking:
      // A master's figures stand in, greyed, until the server answers us itself.
      if (row.listedFigures)
        figures(kGrey, "...");
      else
        drawText(600, y, kGrey, font, 0, s, s, tr(TextId::ServerListAsking));
      break;
    case ServerStatus::LookingUp: drawText(600, y, kGrey, font, 0, s, s, tr(TextId::ServerListLookingUp)); break;
  }
}

// The active tab gets a dark box over its whole area and a two-pixel underline in the warning
// colour along its bottom edge.
void ServerListScreen::drawSections(const InputState& input) const {
  const int font = fontHandle(1);
  for (int i = 0; i < kSectionCount; ++i) {
    const bool on = i == section_;
    if (on) {
      plat::setBlend(plat::Blend::Alpha, 150);
      plat::fillRect(kTabX[i] - 75, kTabY - 14, kTabX[i] + 75, kTabY + 14, plat::rgb(0, 0, 0));
      plat::setBlend(plat::Blend::None, 255);
      plat::fillRect(kTabX[i] - 75, kTabY + 12, kTabX[i] + 75, kTabY + 14, kWarn);
    }
    drawText(kTabX[i], kTabY, on ? kWhite : kGrey, font, 0, 0.6, 0.6, tr(kTabLabels[i]));
  }
  drawText(765, kTabY, kDim, fontHandle(0), 1, 1.0, 1.0, tr(TextId::ServerListSectionKey, {keyName(kSectionKey)}));
}

void ServerListScreen::drawSortAndFilters() const {
  const int small = fontHandle(0);
  const int y = 110;
  drawText(40, y, kDim, small, -1, 1.0, 1.0, tr(TextId::ServerListSortKey, {keyName(kSortKey), tr(sortName(sort_))}));
  // The filters side by side, the last ending at the right margin; each lit while it is on.
  constexpr int kGap = 16;
  int x = 765;
  // Walks the filters from last to first, starting at the right margin. Each label is measured,
  // drawn right-aligned at x, then x moves left by its full width (twice the half-width) plus the
  // gap. Bit i of filters_ lights kFilterLabels[i].
  for (size_t i = std::size(kFilterLabels); i-- > 0;) {
    const std::string& label = tr(kFilterLabels[i]);
    int half = 0, dy = 0;
    textOffsets(small, 0, 1.0, 1.0, label, &half, &dy);
    const bool on = (filters_ & (1 << i)) != 0;
    drawText(x, y, on ? kWarn : kGrey, small, 1, 1.0, 1.0, label);
    x -= 2 * half + kGap;
  }
}

void ServerListScreen::drawFooter(const std::string& currentAddress, const InputState& input) const {
  const int small = fontHandle(0);
  const auto& all = rows();
  size_t inSection = 0;
  // Counts the rows that belong to the section: My servers counts non-LAN rows, LAN counts LAN
  // rows, and Internet counts every row.
  for (const ServerRow& r : all) inSection += section_ == kMyServers ? !r.lan : section_ == kLanServers ? r.lan : 1;
  if (!notice_.empty()) drawText(400, 475, kWarn, small, 0, 1.0, 1.0, notice_);
  // The rows of the section that the view leaves out. With 7 in the section and 5 in view, the
  // footer reports 2 hidden.
  const size_t hidden = inSection - view_.size();
  if (hidden > 0) drawText(765, 475, kGrey, small, 1, 1.0, 1.0, tr(TextId::ServerListHidden, {std::to_string(hidden)}));
  std::string line;
  plat::Color colour = kDim;
  switch (section_) {
    case kMyServers: line = tr(TextId::ServerListCurrentAddress, {currentAddress}); break;
    case kLanServers: line = tr(TextId::ServerListSearching); break;
    case kInternetServers:
      switch (listState_) {
        case kListFetching: line = tr(TextId::ServerListFetching); break;
        case kListOld:
          line = tr(TextId::ServerListOldList, {std::to_string(all.size())});
          colour = kWarn;
          break;
        case kListFresh: line = tr(TextId::ServerListFreshList, {std::to_string(all.size()), listFrom_}); break;
        case kListFailed:
          line = tr(TextId::ServerListFetchFailed);
          colour = kBad;
          break;
        // Having no masters and having no list state share one message.
        case kListNoMasters:
        case kListNone: line = tr(TextId::ServerListNoMasters); break;
      }
      break;
    default: break;
  }
  drawText(400, 505, colour, small, 0, 1.0, 1.0, line);
  // Key names come from input layout 0 and follow its bindings. The second line depends on the
  // section: editing keys for My servers, an add key elsewhere.
  const std::string keys1 = tr(
      TextId::ServerListKeys,
      {input.layoutKeyName(0, kActionDig), input.layoutKeyName(0, kActionJump), input.layoutKeyName(0, kActionPause)});
  const std::string keys2 =
      section_ == kMyServers
          ? tr(TextId::ServerListEditKeys, {input.layoutKeyName(0, kActionRight), input.layoutKeyName(0, kActionLeft)})
          : tr(TextId::ServerListAddKey, {input.layoutKeyName(0, kActionRight)});
  drawText(400, 545, kWhite, small, 0, 1.0, 1.0, keys1);
  drawText(400, 572, kWhite, small, 0, 1.0, 1.0, keys2);
}

void ServerListScreen::draw(const std::string& currentAddress, const InputState& input) const {
  // The list stands on a dark panel, so its rows read over clouds and grass alike.
  plat::setBlend(plat::Blend::Alpha, 150);
  plat::fillRect(20, 96, 780, 590, plat::rgb(0, 0, 0));
  plat::setBlend(plat::Blend::None, 255);
  drawText(400, 38, kWhite, fontHandle(2), 0, 0.8, 0.8, tr(TextId::ServerListTitle));
  drawSections(input);
  drawSortAndFilters();
  const int small = fontHandle(0);
  const int headerY = 140;
  // The column the rows are sorted by stands out.
  auto heading = [&](Sort by) { return sort_ == by ? kWhite : kGrey; };
  // The Internet section lists servers by name, the others by address. The first and difficulty
  // columns stay grey because no sort uses them.
  drawText(40, headerY, kGrey, small, -1, 1.0, 1.0,
           tr(section_ == kInternetServers ? TextId::ServerListName : TextId::ServerListAddress));
  drawText(440, headerY, heading(kByPlayers), small, 0, 1.0, 1.0, tr(TextId::ServerListPlayers));
  drawText(540, headerY, kGrey, small, 0, 1.0, 1.0, tr(TextId::ServerListDifficulty));
  drawText(680, headerY, heading(kByDepth), small, 1, 1.0, 1.0, tr(TextId::ServerListDepth));
  drawText(765, headerY, heading(kByPing), small, 1, 1.0, 1.0, tr(TextId::ServerListPing));

  const auto& all = rows();
  const int count = static_cast<int>(view_.size());
  // With an empty view, the empty notice takes the second row's place and the loop below draws
  // nothing.
  if (count == 0) drawText(400, kFirstRowY + kRowStep, kGrey, fontHandle(1), 0, 0.6, 0.6, tr(TextId::ServerListEmpty));
  const int first = firstShown(cursor_, count);
  // view_ holds indices into rows() in display order. The i-th visible entry lands first rows down
  // from kFirstRowY, and only the entry at the cursor is highlighted.
  for (int i = first; i < count && i < first + kRowsShown; ++i)
    drawRow(all[view_[static_cast<size_t>(i)]], kFirstRowY + (i - first) * kRowStep, i == cursor_);
  // The footer comes last, beneath the rows, and counts its hidden rows from the same rows() and
  // view_.
  drawFooter(currentAddress, input);
}

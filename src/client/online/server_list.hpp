// The server list in three sections: the player's servers (kept in online.ini's [ServerList]),
// the servers found on the local network, and the public servers the masters list; each row
// with its players, difficulty, depth and ping, refreshed while the screen is open. The online
// menu opens it; choosing a row in any section hands its address back to join.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/online/internet_query.hpp"
#include "client/online/master_fetch.hpp"
#include "client/online/server_query.hpp"

struct AppState;
struct InputState;
struct MenuMouseState;
struct ItemBox;

inline constexpr size_t kMaxServerListEntries = 32;

// The list's own keys, by their codes in the key table ("Tab"; "S"; "1" to "4"): every action
// already has its use on this screen.
inline constexpr int kSectionKey = 15;
inline constexpr int kSortKey = 31;
inline constexpr int kFilterKeys[] = {2, 3, 4, 5};

// A typed address as the list keeps it, "host:port" with the default port when none was given;
// nothing when it cannot name a server or would not fit the address field.
std::optional<std::string> serverListAddress(const std::string& text);
// The [ServerList] section's "server=" lines of an online.ini text, checked and without repeats.
std::vector<std::string> readServerList(std::string_view text);
// The whole online.ini: the [LastSession] lines exactly as always, then one "server=" line per
// listed server in [ServerList].
std::string onlineSettingsText(const std::string& name, const std::string& address,
                               const std::vector<std::string>& servers);

class ServerListScreen {
 public:
  enum Outcome { kStaying, kBack, kJoin };
  // The column the rows are sorted by: most players first, lowest ping first, deepest first.
  enum Sort { kListOrder, kByPlayers, kByPing, kByDepth, kSortCount };
  // Rows left out of the view: servers with no free slot, with nobody in, of another version,
  // that do not answer.
  enum Filter { kHideFull = 1, kHideEmpty = 2, kHideOtherVersions = 4, kHideSilent = 8 };
  enum Section { kMyServers, kLanServers, kInternetServers, kSectionCount };
  // Where the Internet section's list stands.
  enum ListState { kListNone, kListFetching, kListOld, kListFresh, kListFailed, kListNoMasters };

  ServerListScreen(Clock& clock, ServerQuery::TransportFactory makeTransport, ServerQuery::Resolver resolve,
                   ServerQuery::BroadcastTargets targets);

  const std::vector<std::string>& servers() const { return servers_; }
  // Replaces the list (from the settings file): entries are checked, repeats dropped.
  void setServers(const std::vector<std::string>& addresses);
  // Adds an address at the end; false (and a notice) when it is not valid, listed or room is out.
  bool addServer(const std::string& text);
  // Removes the player's server under the cursor; false in the other sections or an empty list.
  bool removeServerAtCursor();
  // Adds the server under the cursor of the LAN or Internet section to the player's servers.
  bool addServerAtCursor();

  // Shows a section: the local networks are searched only while theirs is shown, and the
  // masters are asked when the Internet section is first shown.
  void setSection(Section section);
  Section section() const { return section_; }
  // The masters to ask and where their last list is kept between runs ("" for nowhere).
  void setMasters(std::vector<std::string> urls, std::string keptPath);
  MasterFetch& masterFetch() { return fetch_; }
  ListState listState() const { return listState_; }
  const InternetQuery& internet() const { return internet_; }

  void setSort(Sort sort);
  Sort sort() const { return sort_; }
  void toggleFilter(Filter filter);
  int filters() const { return filters_; }
  // The rows shown, in order, as indices into rows().
  const std::vector<size_t>& view() const { return view_; }
  // The rows of the section shown: the Internet section's own, or the query's.
  const std::vector<ServerRow>& rows() const;

  void open();
  void close();
  bool isOpen() const { return open_; }
  // One frame: the keys and the mouse wheel, then the requests and answers. kJoin leaves the
  // address in chosen().
  Outcome step(const std::string& currentAddress, const InputState& input, const MenuMouseState& mouse,
               const AppState& app);
  // The list with the keys of the input's first layout named.
  void draw(const std::string& currentAddress, const InputState& input) const;

  const std::string& chosen() const { return chosen_; }
  int cursor() const { return cursor_; }
  const std::string& notice() const { return notice_; }
  ServerQuery& query() { return query_; }
  const ServerQuery& query() const { return query_; }

 private:
  void moveCursor(int delta);
  void fetchList(bool byPlayer);
  void takeList();
  // The tabs of the sections, as the mouse reads them.
  static std::vector<ItemBox> sectionTabs();
  // Rebuilds the view from the rows, the sort and the filters, keeping the cursor on its server.
  void updateView();
  const ServerRow* rowAtCursor() const;
  void drawRow(const ServerRow& row, int y, bool selected) const;
  void drawSortAndFilters() const;
  void drawSections(const InputState& input) const;
  void drawFooter(const std::string& currentAddress, const InputState& input) const;

  Clock& clock_;
  ServerQuery query_;
  InternetQuery internet_;
  MasterFetch fetch_;
  std::vector<std::string> masterUrls_;
  std::string keptPath_;
  bool keptRead_ = false;  // the kept list is read once a run
  bool fetchedEver_ = false;
  int32_t fetchedAt_ = 0;
  ListState listState_ = kListNone;
  std::string listFrom_;
  Section section_ = kMyServers;
  std::vector<std::string> servers_;
  bool open_ = false;
  int cursor_ = 0;
  std::string cursorAddress_;  // the server under the cursor, followed through re-sorting
  Sort sort_ = kListOrder;
  int filters_ = 0;
  std::vector<size_t> view_;
  std::string chosen_;
  std::string notice_;
};

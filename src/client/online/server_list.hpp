// The server list: the player's servers (kept in online.ini's [ServerList]) and the servers found
// on the local network, each row with its players, difficulty, depth and ping, refreshed while
// the screen is open. The online menu opens it; choosing a row hands its address back to join.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/online/server_query.hpp"

struct AppState;
struct InputState;
struct MenuMouseState;

inline constexpr size_t kMaxServerListEntries = 32;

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
  // Rows left out of the view: servers with no free slot, with nobody in, of another version.
  enum Filter { kHideFull = 1, kHideEmpty = 2, kHideOtherVersions = 4 };

  ServerListScreen(Clock& clock, ServerQuery::TransportFactory makeTransport, ServerQuery::Resolver resolve,
                   ServerQuery::BroadcastTargets targets);

  const std::vector<std::string>& servers() const { return servers_; }
  // Replaces the list (from the settings file): entries are checked, repeats dropped.
  void setServers(const std::vector<std::string>& addresses);
  // Adds an address at the end; false (and a notice) when it is not valid, listed or room is out.
  bool addServer(const std::string& text);
  // Removes the player's server under the cursor; false on a LAN row or an empty list.
  bool removeServerAtCursor();

  void setSort(Sort sort);
  Sort sort() const { return sort_; }
  void toggleFilter(Filter filter);
  int filters() const { return filters_; }
  // The rows shown, in order, as indices into query().rows().
  const std::vector<size_t>& view() const { return view_; }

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
  // Rebuilds the view from the rows, the sort and the filters, keeping the cursor on its server.
  void updateView();
  const ServerRow* rowAtCursor() const;
  void drawRow(const ServerRow& row, int y, bool selected) const;
  void drawSortAndFilters() const;

  ServerQuery query_;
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

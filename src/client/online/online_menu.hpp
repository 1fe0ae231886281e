// The online menu: the name and server address fields, connecting and waiting for the server,
// and the screens that say why a connection failed or a game was cut. The last name and address
// are kept in ./save/online.ini.
#pragma once
#include <string>

#include "client/online/server_link.hpp"
#include "client/online/text_field.hpp"

class ServerListScreen;
struct AppState;
struct InputState;
struct MenuMouseState;

enum OnlineMenuState : int { kMenuEditing = 0, kMenuWaiting = 1, kMenuFailed = 2, kMenuCut = 3, kMenuJoined = 4 };
enum OnlineMenuItem : int { kItemName = 0, kItemAddress = 1, kItemConnect = 2, kItemBack = 3, kOnlineMenuItems = 4 };

// Limits in characters; on the wire and in online.ini a character takes up to two bytes.
inline constexpr int kNameChars = 64;
inline constexpr int kAddressChars = 50;
inline constexpr int kReasonScreenFrames = 30;  // frames before OK leaves a failure screen

struct OnlineMenuScreen {
  int state = kMenuEditing;
  int cursor = kItemName;
  bool editing = false;
  int frames = 0;
  bool finished = false;
  bool fromList = false;  // the connection was chosen in the server list, and goes back there
  std::string name;
  std::string address = kLoopbackHost;  // until online.ini names another
  TextField nameField{kNameChars, false};
  TextField addressField{kAddressChars, true};
};

// Opens the menu in a state (editing from the main menu, cut after a lost game).
void openOnlineMenu(OnlineMenuScreen& menu, int state);
// One frame of the menu over the session's link, by the keys and the mouse; true once it has
// finished. Typing in a field sets the run's text-input flag; the menu's key for it, and a failed
// connection chosen there, open the server list.
bool stepOnlineMenu(OnlineMenuScreen& menu, ServerLink& link, ServerListScreen& list, const InputState& input,
                    const MenuMouseState& mouse, AppState& app);
// The menu with the input's keys named, in the loop's frame (the caret blinks by it).
void drawOnlineMenuScreen(OnlineMenuScreen& menu, const ServerLink& link, const InputState& input, int frame);
void closeOnlineMenuFields(OnlineMenuScreen& menu, AppState& app);
// A line of key hints centred at y, on a dark panel so it reads over any background.
void drawKeyHints(int y, const std::string& text);

// The texts of a reason: for a join that failed, and for a game that was cut.
std::string failedJoinText(int reason);
std::string cutGameText(int reason);

// online.ini: the six lines written, and the name and address read from a file's text.
std::string onlineSettingsText(const std::string& name, const std::string& address);
void readOnlineSettings(const std::string& text, std::string* name, std::string* address);

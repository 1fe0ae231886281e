// The online menu: the name and server address fields, connecting and waiting for the server,
// and the screens that say why a connection failed or a game was cut. The last name and address
// are kept in ./save/online.ini.
#pragma once
#include <string>

#include "client/online/server_link.hpp"
#include "client/online/text_field.hpp"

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

OnlineMenuScreen& onlineMenu();
// Back to a fresh start: empty name, the loopback address, no fields (tests).
void resetOnlineMenu();

// Opens the menu in a state (editing from the main menu, cut after a lost game).
void openOnlineMenu(int state);
// One frame of the menu; true once it has finished.
bool stepOnlineMenu(ServerLink& link);
void drawOnlineMenuScreen(const ServerLink& link);
void closeOnlineMenuFields();
// A line of key hints centred at y, on a dark panel so it reads over any background.
void drawKeyHints(int y, const std::string& text);

// The texts of a reason: for a join that failed, and for a game that was cut.
std::string failedJoinText(int reason);
std::string cutGameText(int reason);

// online.ini: the six lines written, and the name and address read from a file's text.
std::string onlineSettingsText(const std::string& name, const std::string& address);
void readOnlineSettings(const std::string& text, std::string* name, std::string* address);
// The menu's name and address from and to a file; the folder is created first.
void loadOnlineSettingsFile(const std::string& folder);
bool saveOnlineSettingsFile(const std::string& folder);

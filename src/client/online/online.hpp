// The client's side of an online game as the frame, the start-up and the menus call it:
// session, online menu, chat and votes.
#pragma once

class OnlineSession;

// The one session of the run, over UDP unless a test has given its link another network.
OnlineSession& onlineSession();

void loadOnlineSettings();
void saveOnlineSettings();
// Ends a session or a connection attempt in progress (the user left). When the environment
// names a file in DOLVEK_WORLD_DUMP, a joined session first writes there the bands on screen
// and around the miners and the named players, for end-to-end tests that compare worlds.
void leaveSession();
void receiveDatagrams();
void checkSessionTimeouts();
bool sessionJoined();
// The online game starts again in a fresh world (the server's next game).
void restartOnlineGame();
// The per-frame sends while online: from a running Playing scene and from the end screens.
void sendOnlineFrame();

// The main menu's "オンライン": the menu opens its fields first.
void openOnlineMenuFromTitle();
bool updateOnlineMenu();  // true once the menu has closed
void drawOnlineMenu();
void closeOnlineMenuTextBoxes();
// The online menu's key for the server list.
void openServerList();
// After a lost game; a silent server is offered a reconnect.
void openOnlineMenuWithReason();

void markChatBoxNotCreated();
void updateChat();
void drawChat();
bool chatBoxOpen();
void closeChatBox();
void deactivateTextBoxes();

void updateVotes();
void drawVotes();

// Silence from the server for this long shows that the connection is in trouble (the session
// still waits its full time-out before it gives up).
inline constexpr int kConnectionProblemsAfterMs = 5000;
// The notice over a game whose server has not been heard from for a while.
void drawConnectionNotice();

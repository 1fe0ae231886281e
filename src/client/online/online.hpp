// The client's side of an online game: session, online menu, chat and votes.
#pragma once

void loadOnlineSettings();
void saveOnlineSettings();
void leaveSession();
void receiveDatagrams();
void checkSessionTimeouts();
bool sessionJoined();

bool updateOnlineMenu();  // true once the menu has closed
void drawOnlineMenu();
void closeOnlineMenuTextBoxes();
void openOnlineMenuWithReason();

void markChatBoxNotCreated();
void updateChat();
void drawChat();
bool chatBoxOpen();
void closeChatBox();
void deactivateTextBoxes();

void updateVotes();
void drawVotes();

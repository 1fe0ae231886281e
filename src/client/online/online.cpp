#include "client/online/online.hpp"

void loadOnlineSettings() {}
void saveOnlineSettings() {}
void leaveSession() {}
void receiveDatagrams() {}
void checkSessionTimeouts() {}
bool sessionJoined() { return false; }
bool updateOnlineMenu() { return true; }
void drawOnlineMenu() {}
void closeOnlineMenuTextBoxes() {}
void openOnlineMenuWithReason() {}
void markChatBoxNotCreated() {}
void updateChat() {}
void drawChat() {}
bool chatBoxOpen() { return false; }
void closeChatBox() {}
void deactivateTextBoxes() {}
void updateVotes() {}
void drawVotes() {}

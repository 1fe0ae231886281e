// The entry points of the online game, over the one session of the run.
#include "client/online/online.hpp"

#include <memory>

#include "client/core/scene.hpp"
#include "client/online/chat.hpp"
#include "client/online/online_menu.hpp"
#include "client/online/online_session.hpp"
#include "client/online/votes.hpp"
#include "platform/net.hpp"
#include "platform/udp_transport.hpp"

namespace {

constexpr const char* kSaveFolder = "./save";
constexpr int kChatShownWhileTyping = 10;

std::unique_ptr<Transport> openUdpSocket() {
  auto socket = std::make_unique<UdpTransport>();
  if (!socket->open(0)) return nullptr;
  return socket;
}

bool resolveWithPlatform(const std::string& host, std::array<uint8_t, 4>* out) {
  return plat::resolveHost(host, out) == 0;
}

}  // namespace

OnlineSession& onlineSession() {
  // Never destroyed: a socket still open at exit must not be closed after the platform's
  // own tables have gone.
  static OnlineSession* session = new OnlineSession(openUdpSocket, resolveWithPlatform);
  return *session;
}

void loadOnlineSettings() { loadOnlineSettingsFile(kSaveFolder); }
void saveOnlineSettings() { saveOnlineSettingsFile(kSaveFolder); }

void leaveSession() {
  if (onlineSession().link().state() != kLinkIdle) onlineSession().link().disconnect();
}

void receiveDatagrams() {
  ServerLink& link = onlineSession().link();
  if (link.hasSocket()) link.receiveStep();
}

void checkSessionTimeouts() { onlineSession().link().checkTimeouts(); }

bool sessionJoined() { return onlineSession().link().joined(); }

void sendOnlineFrame() {
  if (scenes().online) onlineSession().sendStep();
}

void openOnlineMenuFromTitle() { openOnlineMenu(kMenuEditing); }
bool updateOnlineMenu() { return stepOnlineMenu(onlineSession().link()); }
void drawOnlineMenu() { drawOnlineMenuScreen(onlineSession().link()); }
void closeOnlineMenuTextBoxes() { closeOnlineMenuFields(); }
void openOnlineMenuWithReason() { openOnlineMenu(kMenuCut); }

void markChatBoxNotCreated() {
  chat().input.forget();
  chat().open = false;
}

void updateChat() {
  const std::string line = stepChatInput();
  if (!line.empty()) onlineSession().sendChat(line);
}

void drawChat() {
  drawChatList(chat().open ? kChatShownWhileTyping : 0);
  drawChatInput();
}

bool chatBoxOpen() { return chat().open; }
void closeChatBox() { closeChatInput(); }

void deactivateTextBoxes() {
  TextField::releaseKeyboard();
  closeChatInput();
}

void updateVotes() {
  const int answer = stepVote(chat().open);
  if (answer >= 0) onlineSession().sendVoteAnswer(answer);
}

void drawVotes() { drawVotePanel(); }

// The entry points of the online game, over the one session of the run.
#include "client/online/online.hpp"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "client/assets/text.hpp"
#include "client/core/client_app.hpp"
#include "client/core/scene.hpp"
#include "client/lang/texts.hpp"
#include "client/objects/object_list.hpp"
#include "client/objects/player.hpp"
#include "client/online/chat.hpp"
#include "client/online/online_client.hpp"
#include "client/online/online_menu.hpp"
#include "client/online/online_session.hpp"
#include "client/online/reconnect.hpp"
#include "client/online/server_list.hpp"
#include "client/online/votes.hpp"
#include "client/world/map_draw.hpp"
#include "common/file_io.hpp"

namespace {

constexpr char kSaveFolder[] = "./save";
constexpr int kChatShownWhileTyping = 10;

// For tests that compare worlds: the bands on screen and around the miners as this client holds
// them, one line each ("band B" and the block ids in hex, row by row), then one line per
// named player ("player SLOT REMOTE JOINED NAME").
std::string worldDump(const OnlineSession& session) {
  static const char kHex[] = "0123456789abcdef";
  const CMapDraw& map = worldMap();
  std::vector<int> bands = session.bandsToRefresh();
  std::sort(bands.begin(), bands.end());
  bands.erase(std::unique(bands.begin(), bands.end()), bands.end());
  std::string out;
  for (int band : bands) {
    out += "band " + std::to_string(band) + " ";
    for (int row = band * ROW_BAND; row < (band + 1) * ROW_BAND; ++row)
      for (int column = 0; column < map.width; ++column) {
        const uint8_t id = map.getBlock(column, row);
        out += kHex[id >> 4];
        out += kHex[id & 15];
      }
    out += "\n";
  }
  for (int slot = 0; playersCreated() && slot < MAX_SLOTS; ++slot) {
    const CPlayer& p = player(slot);
    if (p.name.empty()) continue;
    out += "player " + std::to_string(slot) + " " + std::to_string(p.remote) + " " + std::to_string(p.joined) + " " +
           p.name + "\n";
  }
  return out;
}

void joinFromServerList(const std::string& address) {
  OnlineMenuScreen& menu = onlineMenu();
  ServerLink& link = onlineSession().link();
  menu.address = address;
  menu.fromList = true;
  if (menu.addressField.exists()) menu.addressField.setText(address);
  // The same steps as the menu's "接続".
  link.setMyName(menu.name);
  link.connect(menu.address);
  menu.state = kMenuWaiting;
}

void finishOnlineMenu() {
  closeOnlineMenuFields();
  onlineMenu().finished = true;
}

}  // namespace

OnlineSession& onlineSession() { return clientApp().online().session(); }
ServerListScreen& serverList() { return clientApp().online().serverList(); }
ReconnectScreen& reconnectScreen() { return clientApp().online().reconnect(); }

void loadOnlineSettings() { loadOnlineSettingsFile(kSaveFolder); }
void saveOnlineSettings() { saveOnlineSettingsFile(kSaveFolder); }

void leaveSession() {
  OnlineSession& session = onlineSession();
  const char* dumpPath = std::getenv("DOLVEK_WORLD_DUMP");
  if (dumpPath && *dumpPath && session.link().joined()) writeWholeFile(dumpPath, worldDump(session));
  if (session.link().state() != kLinkIdle) session.link().disconnect();
}

void receiveDatagrams() {
  ServerLink& link = onlineSession().link();
  if (link.hasSocket()) link.receiveStep();
}

void checkSessionTimeouts() { onlineSession().link().checkTimeouts(); }

void restartOnlineGame() { onlineSession().onGameRestarted(); }

bool sessionJoined() { return onlineSession().link().joined(); }

void sendOnlineFrame() {
  if (clientApp().scenes().online) onlineSession().sendStep();
}

void openOnlineMenuFromTitle() {
  serverList().close();
  reconnectScreen().hide();
  openOnlineMenu(kMenuEditing);
}

bool updateOnlineMenu() {
  ServerLink& link = onlineSession().link();
  if (reconnectScreen().shown()) {
    switch (reconnectScreen().step(link)) {
      case ReconnectScreen::kLeave:
        reconnectScreen().hide();
        finishOnlineMenu();
        break;
      case ReconnectScreen::kToServerList:
        reconnectScreen().hide();
        onlineMenu().state = kMenuEditing;
        serverList().open();
        break;
      case ReconnectScreen::kStaying: break;
    }
    return onlineMenu().finished;
  }
  if (serverList().isOpen()) {
    if (serverList().step(onlineMenu().address) == ServerListScreen::kJoin) joinFromServerList(serverList().chosen());
    return onlineMenu().finished;
  }
  return stepOnlineMenu(link);
}

void drawOnlineMenu() {
  const ServerLink& link = onlineSession().link();
  if (reconnectScreen().shown()) {
    reconnectScreen().draw(link);
  } else if (serverList().isOpen()) {
    serverList().draw(onlineMenu().address);
  } else {
    drawOnlineMenuScreen(link);
  }
}

void openServerList() { serverList().open(); }

void closeOnlineMenuTextBoxes() {
  closeOnlineMenuFields();
  serverList().close();
  // A join after a cut (a reconnect, or a server chosen from the list) goes straight back into a
  // game, which the cut had paused; the way through the title would have cleared that.
  if (sessionJoined()) clientApp().scenes().pauseState = 0;
  reconnectScreen().hide();
}

void openOnlineMenuWithReason() {
  serverList().close();
  // The game is over: its miners leave the picture, and with them their panels ("DEAD").
  resetAllPlayers();
  openOnlineMenu(kMenuCut);
  reconnectScreen().offerAfterCut(onlineSession().link());
}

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

void drawConnectionNotice() {
  const ServerLink& link = onlineSession().link();
  const int silent = link.silentMs();
  if (!link.joined() || silent < kConnectionProblemsAfterMs) return;
  const std::string text = tr(TextId::ConnectionProblems, {std::to_string(silent / 1000)});
  const int font = fontHandle(1);
  const double scale = 0.6 * trScale(TextId::ConnectionProblems);
  int half = 0, dy = 0;
  textOffsets(font, 0, scale, scale, text, &half, &dy);
  plat::setBlend(plat::Blend::Alpha, 170);
  // Under the status panel at the top, over the sky where the miners rarely are.
  constexpr int kY = 150;
  plat::fillRect(400 - half - 14, kY - 17, 400 + half + 14, kY + 17, plat::rgb(0, 0, 0));
  plat::setBlend(plat::Blend::None, 255);
  drawText(400, kY, plat::rgb(255, 200, 90), font, 0, scale, scale, text);
}

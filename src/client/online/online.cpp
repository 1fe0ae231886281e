// The online side as the frame, the start-up and the menus call it, over the one session of the
// client.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "client/base/app.hpp"
#include "client/base/assets/text.hpp"
#include "client/base/input/menu_mouse.hpp"
#include "client/base/lang/texts.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/object_list.hpp"
#include "client/game/objects/player.hpp"
#include "client/game/world/map_draw.hpp"
#include "client/online/chat.hpp"
#include "client/online/online_client.hpp"
#include "client/online/online_menu.hpp"
#include "client/online/online_session.hpp"
#include "client/online/reconnect.hpp"
#include "client/online/server_list.hpp"
#include "client/online/votes.hpp"
#include "common/file_io.hpp"

namespace {

constexpr int kChatShownWhileTyping = 10;

// For tests that compare worlds: the bands on screen and around the miners as this client holds
// them, one line each ("band B" and the block ids in hex, row by row), then one line per
// named player ("player SLOT REMOTE JOINED NAME").
std::string worldDump(const OnlineSession& session, const Game& game) {
  static const char kHex[] = "0123456789abcdef";
  const CMapDraw& map = game.map;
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
  for (int slot = 0; game.playersCreated() && slot < MAX_SLOTS; ++slot) {
    const CPlayer& p = game.player(slot);
    if (p.name.empty()) continue;
    out += "player " + std::to_string(slot) + " " + std::to_string(p.remote) + " " + std::to_string(p.joined) + " " +
           p.name + "\n";
  }
  return out;
}

}  // namespace

void OnlineClient::joinFromServerList(const std::string& address) {
  ServerLink& link = session().link();
  menu.address = address;
  menu.fromList = true;
  if (menu.addressField.exists()) menu.addressField.setText(address);
  // The same steps as the menu's "接続".
  link.setMyName(menu.name);
  link.connect(menu.address);
  menu.state = kMenuWaiting;
}

void OnlineClient::finishMenu() {
  closeOnlineMenuFields(menu, app_);
  menu.finished = true;
}

void OnlineClient::leaveSession() {
  OnlineSession& s = session();
  const char* dumpPath = std::getenv("DOLVEK_WORLD_DUMP");
  if (dumpPath && *dumpPath && s.link().joined()) writeWholeFile(dumpPath, worldDump(s, game_));
  if (s.link().state() != kLinkIdle) s.link().disconnect();
}

void OnlineClient::receiveDatagrams() {
  ServerLink& link = session().link();
  if (link.hasSocket()) link.receiveStep();
}

void OnlineClient::checkTimeouts() { session().link().checkTimeouts(); }

void OnlineClient::restartGame() { session().onGameRestarted(); }

bool OnlineClient::joined() { return session().link().joined(); }

void OnlineClient::sendFrame() {
  if (game_.online()) session().sendStep();
}

void OnlineClient::openMenuFromTitle() {
  serverList().close();
  reconnect().hide();
  openOnlineMenu(menu, kMenuEditing);
}

bool OnlineClient::updateMenu() {
  ServerLink& link = session().link();
  if (reconnect().shown()) {
    switch (reconnect().step(link, input_, app_)) {
      case ReconnectScreen::kLeave:
        reconnect().hide();
        finishMenu();
        break;
      case ReconnectScreen::kToServerList:
        reconnect().hide();
        menu.state = kMenuEditing;
        serverList().open();
        break;
      case ReconnectScreen::kStaying: break;
    }
    return menu.finished;
  }
  if (serverList().isOpen()) {
    if (serverList().step(menu.address, input_, mouse_, app_) == ServerListScreen::kJoin)
      joinFromServerList(serverList().chosen());
    return menu.finished;
  }
  return stepOnlineMenu(menu, link, serverList(), input_, mouse_, app_);
}

void OnlineClient::drawMenu() {
  const ServerLink& link = session().link();
  if (reconnect().shown()) {
    reconnect().draw(link, input_);
  } else if (serverList().isOpen()) {
    serverList().draw(menu.address, input_);
  } else {
    drawOnlineMenuScreen(menu, link, input_, app_.loopFrame);
  }
}

void OnlineClient::closeMenuTextBoxes() {
  closeOnlineMenuFields(menu, app_);
  serverList().close();
  // A join after a cut (a reconnect, or a server chosen from the list) goes straight back into a
  // game, which the cut had paused; the way through the title would have cleared that.
  if (joined()) host_->resumeGame();
  reconnect().hide();
}

void OnlineClient::openMenuAfterCut() {
  serverList().close();
  // The game is over: its miners leave the picture, and with them their panels ("DEAD").
  game_.resetAllPlayers();
  openOnlineMenu(menu, kMenuCut);
  reconnect().offerAfterCut(session().link());
}

void OnlineClient::forgetChatBox() {
  chat.input.forget();
  chat.open = false;
}

void OnlineClient::updateChat() {
  const std::string line = stepChatInput(chat, input_);
  if (!line.empty()) session().sendChat(line);
}

void OnlineClient::drawChat() {
  drawChatList(chat, app_.loopFrame, chat.open ? kChatShownWhileTyping : 0);
  drawChatInput(chat, app_.loopFrame);
}

void OnlineClient::closeChatBox() { closeChatInput(chat); }

void OnlineClient::deactivateTextBoxes() {
  TextField::releaseKeyboard();
  closeChatInput(chat);
}

void OnlineClient::updateVotes() {
  const int answer = stepVote(votes, input_, chat.open);
  if (answer >= 0) session().sendVoteAnswer(answer);
}

void OnlineClient::drawVotes() { drawVotePanel(votes, input_, game_); }

void OnlineClient::drawConnectionNotice() {
  const ServerLink& link = session().link();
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

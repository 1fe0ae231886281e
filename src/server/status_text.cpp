// Texts of the status window.
#include "server/status_text.hpp"

#include <cstdio>

#include "server/server.hpp"
#include "server/server_texts.hpp"

std::string twoDecimals(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", value);
  return buf;
}

std::vector<StatusLine> statusRightLines(const Server& server, double fps, Language language) {
  std::vector<StatusLine> lines;
  lines.push_back({0, serverText(language, ServerText::PlayersLine,
                                 {std::to_string(server.playersInGame()), std::to_string(server.maxPlayers())})});
  int freeSeen = 0;
  for (int i = 0; i < MAX_SLOTS; ++i) {
    const PlayerSlot& s = server.slot(i);
    const int y = 10 + 10 * i;
    const std::string label = std::to_string(i + 1) + "P: ";
    if (s.occupied()) {
      lines.push_back({y, label + s.name + " (" + std::to_string(s.ping) + ")"});
    } else if (server.maxPlayers() >= server.playersInGame() + ++freeSeen) {
      // With nobody connecting, exactly as many lines as the player limit are shown.
      lines.push_back({y, label + "(none)"});
    }
  }
  // Unanswered status requests of the last second; shown only while some are turned away.
  if (server.droppedPerSecond() > 0) lines.push_back({160, "DROP : " + std::to_string(server.droppedPerSecond())});
  lines.push_back({170, "RECV : " + twoDecimals(server.receivedPerSecond() / 1024.0)});
  lines.push_back({180, "SEND : " + twoDecimals(server.sentPerSecond() / 1024.0)});
  lines.push_back({190, "FPS : " + twoDecimals(fps)});
  return lines;
}

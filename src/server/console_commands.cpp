// The server's commands, typed by the operator or by players in chat after "/" or "!". The
// operator's commands act at once; a player's can only start votes.
#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "common/number_text.hpp"
#include "common/sjis.hpp"
#include "server/server.hpp"

namespace {

// One parsed line as each handler sees it; name and rest are views into line, so a call must not
// outlive that string.
struct CommandCall {
  std::string_view name;  // the command word
  const std::string& line;
  int sender;  // kNoSender for the operator
  bool hasArgument;
  int argument;
  std::string_view rest;  // the text after the command word and one blank
  bool fromConsole() const { return sender == kNoSender; }
};

using CommandHandler = void (*)(Server&, const CommandCall&);

// Whether the call's number lies in lo…hi; when it does not, the operator is told the range in
// one line (a player's bad vote is dropped quietly, as before).
bool argumentInRange(Server& server, const CommandCall& c, int lo, int hi) {
  // A line without a second word fails whatever argument holds, because hasArgument is checked
  // first.
  if (c.hasArgument && c.argument >= lo && c.argument <= hi) return true;
  if (c.fromConsole()) server.log(ServerText::ArgumentRange, {c.name, std::to_string(lo), std::to_string(hi)});
  return false;
}

void kickCommand(Server& server, const CommandCall& c) {
  if (!argumentInRange(server, c, 1, 8)) return;
  // Typed slot numbers start at 1 and slots at 0: "kick 3" acts on index 2, at once from the
  // console, through a kick vote from a player.
  const int index = c.argument - 1;
  if (c.fromConsole())
    server.kick(index);
  else
    server.startVote(c.sender, kVoteKick, index);
}

// Shared by "reset" and "restart"; a player always starts a restart vote, and any argument is
// ignored.
void resetCommand(Server& server, const CommandCall& c) {
  if (!c.fromConsole()) {
    server.startVote(c.sender, kVoteRestart, 0);
    return;
  }
  // The operator's reset does nothing unless a game is being played.
  if (server.state() != GameState::Playing) return;
  server.decideEnd();
  server.log(ServerText::ResetGame);
}

// Shared by "diff" and "hard"; the typed 1–4 become difficulties 0–3.
void difficultyCommand(Server& server, const CommandCall& c) {
  if (!argumentInRange(server, c, 1, 4)) return;
  const int difficulty = c.argument - 1;
  if (c.fromConsole())
    server.setConfiguredDifficulty(difficulty);
  else
    server.startVote(c.sender, kVoteDifficulty, difficulty);
}

void sayCommand(Server& server, const CommandCall& c) {
  // A player's "say" and an operator's "say" with nothing after it are both ignored.
  if (!c.fromConsole() || c.rest.empty()) return;
  server.announce(std::string(c.rest));
}

void maxjoinCommand(Server& server, const CommandCall& c) {
  // The range check runs only for the operator, so a player's maxjoin is dropped without any
  // message.
  if (!c.fromConsole() || !argumentInRange(server, c, 1, 8)) return;
  server.setMaxPlayers(c.argument);
}

void reloadCommand(Server& server, const CommandCall& c) {
  if (!c.fromConsole()) return;
  server.loadConfig(true);
  server.log(ServerText::ConfigReloaded);
}

// The second word of the line, as typed.
std::string argumentText(const CommandCall& c) {
  const std::string_view rest = c.rest.substr(0, c.rest.find(' '));
  return std::string(rest);
}

void banCommand(Server& server, const CommandCall& c) {
  if (c.fromConsole()) server.ban(argumentText(c));
}

void unbanCommand(Server& server, const CommandCall& c) {
  if (c.fromConsole()) server.unban(argumentText(c));
}

void statusCommand(Server& server, const CommandCall& c) {
  if (c.fromConsole()) server.logStatus();
}

// Declared ahead because its body walks kCommands, which itself names it.
void helpCommand(Server& server, const CommandCall& c);

struct Command {
  const char* name;
  CommandHandler handler;
  ServerText usage;  // for help: the arguments, then what it does
};

// Names are matched exactly and in this order, which is also the order help lists them in.
constexpr Command kCommands[] = {
    {"kick", kickCommand, ServerText::HelpKick},
    {"reset", resetCommand, ServerText::HelpReset},
    {"restart", resetCommand, ServerText::HelpRestart},
    {"diff", difficultyCommand, ServerText::HelpDiff},
    {"hard", difficultyCommand, ServerText::HelpHard},
    {"say", sayCommand, ServerText::HelpSay},
    {"maxjoin", maxjoinCommand, ServerText::HelpMaxjoin},
    {"reload", reloadCommand, ServerText::HelpReload},
    {"ban", banCommand, ServerText::HelpBan},
    {"unban", unbanCommand, ServerText::HelpUnban},
    {"status", statusCommand, ServerText::HelpStatus},
    {"help", helpCommand, ServerText::HelpHelp},
};

void helpCommand(Server& server, const CommandCall& c) {
  if (!c.fromConsole()) return;
  // One usage line per table entry, sent to the operator's log only.
  for (const Command& command : kCommands) server.log(command.usage);
}

// Words of a line split at blanks; runs of blanks make no empty words.
std::vector<std::string_view> words(std::string_view line, size_t& firstWordEnd) {
  std::vector<std::string_view> out;
  size_t i = 0;
  // A line of blanks only keeps the line's size here, so executeCommand finds no rest.
  firstWordEnd = line.size();
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    // Empty only when the scan ended on trailing blanks, which therefore add no word.
    if (i > start) {
      if (out.empty()) firstWordEnd = i;
      out.push_back(line.substr(start, i - start));
    }
  }
  return out;
}

}  // namespace

// Trace "kick 3": words are "kick" and "3", the first word ends at 4, rest is "3" and the argument
// is parseInt("3"); leading blanks shift firstWordEnd but are skipped by words.
void Server::executeCommand(const std::string& line, int sender) {
  size_t firstWordEnd = 0;
  const std::vector<std::string_view> w = words(line, firstWordEnd);
  const std::string_view name = w.empty() ? std::string_view() : w[0];
  // rest begins one character past the command word; for "say" alone 4 > 3, so rest is empty.
  const std::string_view rest =
      firstWordEnd + 1 <= line.size() ? std::string_view(line).substr(firstWordEnd + 1) : std::string_view();
  const CommandCall call{name, line, sender, w.size() >= 2, w.size() >= 2 ? parseInt(w[1]) : 0, rest};
  for (const Command& c : kCommands) {
    if (name == c.name) {
      c.handler(*this, call);
      return;
    }
  }
  // An unknown word is reported to the operator only; a player's line is dropped quietly.
  if (sender == kNoSender) log(ServerText::UnknownCommand, {line});
}

// Applied to the running game first, then stored and saved so it outlives a restart.
void Server::setConfiguredDifficulty(int difficulty) {
  changeDifficulty(difficulty);
  config_.difficulty = difficulty;
  saveConfig();
}

void Server::setMaxPlayers(int n) {
  maxPlayers_ = n;
  config_.maxplayer = n;
  saveConfig();
  log(ServerText::MaxPlayersChanged, {std::to_string(n)});
}

void Server::announce(const std::string& text) {
  std::string sjis = utf8ToSjis(text);
  // Cut at the first NUL, then to whole Shift-JIS characters in 1020 bytes, so the kind byte, the
  // two-byte length, the text and its NUL fill at most 1024 bytes.
  sjis = std::string(sjisPrefix(sjis.substr(0, sjis.find('\0')), kDatagramCapacity - 4));
  Writer w(out_);
  w.u8(static_cast<uint8_t>(MessageKind::ServerMessage));
  // The length counts the text's NUL.
  w.u16(static_cast<uint32_t>(sjis.size() + 1));
  w.text(sjis);
  sendToAll(out_);
  // The log keeps the UTF-8 text as typed, before any cutting.
  log_.log("! Server > " + text);
}

// Bans are matched as exact dotted text, which is why ban stores ipText's form rather than what
// was typed.
bool Server::banned(const NetAddress& from) const {
  if (config_.bans.empty()) return false;
  const std::string text = from.ipText();
  return std::find(config_.bans.begin(), config_.bans.end(), text) != config_.bans.end();
}

// Only the address is read; the port stays 0 and is never compared.
std::optional<NetAddress> Server::operatorAddress(const std::string& typed) {
  NetAddress a;
  if (parseIpText(typed, a.ip)) return a;
  log(ServerText::BadAddress, {typed});
  return std::nullopt;
}

void Server::ban(const std::string& address) {
  const std::optional<NetAddress> a = operatorAddress(address);
  if (!a) return;
  const std::string text = a->ipText();
  // A repeated ban adds no second entry, but the config is still saved and the ban logged.
  if (!banned(*a)) config_.bans.push_back(text);
  saveConfig();
  log(ServerText::Banned, {text});
  // Every occupied slot from that address is kicked, whatever its port.
  for (const PlayerSlot& s : slots_)
    if (s.occupied() && s.endpoint.ip == a->ip) kick(s.index);
}

void Server::unban(const std::string& address) {
  const std::optional<NetAddress> a = operatorAddress(address);
  if (!a) return;
  const std::string text = a->ipText();
  // Removes every equal entry; an address that was not banned is saved and logged the same way.
  std::erase(config_.bans, text);
  saveConfig();
  log(ServerText::Unbanned, {text});
}

void Server::logStatus() {
  // The slot state's numeric value indexes this table, so it follows that type's order of values.
  static constexpr ServerText kStates[] = {ServerText::SlotFree, ServerText::SlotConnecting, ServerText::SlotInGame};
  int shown = 0;
  for (const PlayerSlot& s : slots_) {
    if (!s.occupied()) continue;
    ++shown;
    // Slots are shown numbered from 1, and the muted mark is empty for a slot that is not muted.
    log(ServerText::StatusSlot,
        {std::to_string(s.index + 1), s.name, s.endpoint.ipText() + ":" + std::to_string(s.endpoint.port),
         text(kStates[static_cast<int>(s.state)]), std::to_string(s.ping), s.muted ? text(ServerText::MutedMark) : "",
         std::to_string(s.mutedLines), std::to_string(s.droppedMaps), std::to_string(s.refusedClaims)});
  }
  // shown is the number of occupied slots listed above.
  log(ServerText::StatusTotal, {std::to_string(playersInGame_), std::to_string(maxPlayers_), std::to_string(shown),
                                std::to_string(droppedJoins_)});
  log(ServerText::StatusPending,
      {std::to_string(pending_.size()), std::to_string(pending_.evicted()), std::to_string(heldBackEvents_)});
}

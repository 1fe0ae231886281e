// The server's own words for its log, console and window, in Japanese or English. The Japanese
// lines are the log's lines as they have always read; English serves operators who read no
// Japanese. "{}" in a text takes the next argument.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/locale_language.hpp"

enum class ServerText {
  ServerStarted,
  VersionLine,
  PortLine,
  LogFileLine,
  ServerClosed,
  LogFileChanged,
  ReceiveBuffer,
  NoWindow,
  CannotStart,
  PortPrompt,
  FatalMark,
  GameStarted,
  NobodyLeft,
  GameOver,
  GameClear,
  DifficultyChanged,
  Kicked,
  ResetGame,
  ConfigReloaded,
  UnknownCommand,
  ArgumentRange,
  MaxPlayersChanged,
  BadAddress,
  Banned,
  Unbanned,
  StatusSlot,
  SlotFree,
  SlotConnecting,
  SlotInGame,
  MutedMark,
  StatusTotal,
  StatusPending,
  JoinArrived,
  VersionRefused,
  NoRoom,
  BannedRefused,
  InfoSent,
  Entered,
  Left,
  ClaimRefused,
  ClaimPosition,
  ClaimDig,
  ClaimBlast,
  ClaimSetDown,
  ClaimDepth,
  Muted,
  Unmuted,
  MutedNotice,
  VoteStarted,
  VotePassed,
  VoteRejected,
  PlayersLine,
  HelpKick,
  HelpReset,
  HelpRestart,
  HelpDiff,
  HelpHard,
  HelpSay,
  HelpMaxjoin,
  HelpReload,
  HelpBan,
  HelpUnban,
  HelpStatus,
  HelpHelp,
  Count
};

std::string serverText(Language language, ServerText id, std::initializer_list<std::string_view> args = {});

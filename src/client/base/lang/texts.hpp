// Every text the client draws, keyed by what it means, in Japanese and English. A text with
// "{}" takes fill-ins (names, numbers, key names) in order; the two languages may place them
// differently. Texts that come from the server or the players are never looked up here.
//
// To add a text: an id below (in the group of its screen) and a row at the same position in
// texts.cpp, with the place it is drawn in so the width check can measure it.
#pragma once
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "client/base/lang/language.hpp"

enum class TextId {
  // Title and lobby
  MenuStart,
  MenuOnline,
  MenuSettings,
  MenuRecords,
  MenuQuit,
  PressDigToStart,  // {} the dig key of the first keyboard layout (English only)
  PressDigButtonToStart,  // the same where only joypads play (exhibition)
  LobbyDifficultyHint,
  // Game
  Paused,
  Defeated,
  // Records screen
  RecordsTitle,    // {} difficulty
  RecordsTime,     // {} minutes, {} seconds
  RecordsPlayers,  // {} number of players
  RecordsRestart,
  // Equipment labels (HUD and records)
  LabelPickaxe,
  LabelArmour,
  // HUD of a free slot
  HudJoinAnyTime,
  HudJoinFree,
  // Configuration screen
  ConfigTitle,
  ConfigKeyboard,
  ConfigController,
  Back,
  ConfigKeyboardTitle,
  ConfigControllerTitle,
  ConfigLayout,       // {} layout number
  ConfigPlayer,       // {} player number
  ConfigLanguageKey,  // {} the key that switches the language
  ActionUp,
  ActionDown,
  ActionLeft,
  ActionRight,
  ActionJump,
  ActionDig,
  ActionBomb,
  ActionPause,
  // Online menu
  OnlineTitle,
  OnlineName,
  OnlineAddress,
  OnlineConnect,
  OnlineNoName,
  OnlineConnecting,  // {} address
  OnlineWaiting,
  OnlineFailed,
  OnlineCut,
  OnlineYourVersion,    // {} version
  OnlineServerVersion,  // {} version
  ReasonTimeout,
  ReasonNoAddress,
  ReasonVersion,
  ReasonFull,
  ReasonBanned,
  ReasonNoSocket,
  ReasonByServer,
  ReasonKicked,
  OnlineServerListKey,  // {} pause key of the first layout, {} of the second
  OnlineLookingUp,
  OnlineCancelKey,     // {} key
  OnlineCouldNotJoin,  // {} address
  FailedListKeys,      // {} ok key, {} back key
  FailedBackKeys,      // {} ok key, {} back key
  ConnectionProblems,  // {} seconds without an answer
  // Server list
  ServerListTitle,
  ServerListAddress,
  ServerListPlayers,
  ServerListDifficulty,
  ServerListDepth,
  ServerListPing,
  ServerListLan,
  ServerListMetres,        // {} depth
  ServerListMilliseconds,  // {} ping
  ServerListAsking,
  ServerListOffline,
  ServerListOtherVersion,  // {} version
  ServerListNotFound,
  ServerListEmpty,
  ServerListCurrentAddress,  // {} address
  ServerListKeys,            // {} join key, {} back key, {} refresh key
  ServerListEditKeys,        // {} add key, {} remove key
  ServerListAdded,
  ServerListRemoved,
  ServerListAlreadyListed,
  ServerListNotAnAddress,
  ServerListFull,
  ServerListLanNotRemoved,
  ServerListLookingUp,
  ServerListSortKey,  // {} key, {} the column sorted by
  ServerListListOrder,
  ServerListHideFull,
  ServerListHideEmpty,
  ServerListHideOtherVersions,
  ServerListHidden,  // {} rows hidden by the filters
  ServerListMine,
  ServerListLanSection,
  ServerListInternet,
  ServerListSectionKey,  // {} key
  ServerListName,
  ServerListHideSilent,
  ServerListAddedToMine,
  ServerListAddKey,  // {} add key
  ServerListSearching,
  ServerListFetching,
  ServerListOldList,    // {} servers
  ServerListFreshList,  // {} servers, {} master
  ServerListFetchFailed,
  ServerListNoMasters,
  // Reconnect screen (its title, cut line and connecting line are the online menu's)
  ReconnectTitle,
  ReconnectAttempt,  // {} attempt number
  ReconnectNextIn,   // {} seconds
  ReconnectRefused,
  ReconnectOfferKeys,  // {} reconnect key, {} back key
  ReconnectStopKey,    // {} key
  ReconnectBackKey,    // {} key
  ReconnectName,       // {} player name
  CutChecking,
  CutServerClosed,
  CutReconnectKeys,  // {} reconnect key, {} server list key, {} title key
  CutListKeys,       // {} server list key, {} title key
  CutTitleKey,       // {} key
  // Options screen
  OptionsTitle,
  OptionsKey,  // {} the key that opens the screen
  OptionsMusicVolume,
  OptionsEffectVolume,
  OptionsFullScreen,
  OptionsLanguage,
  OptionsOn,
  OptionsOff,
  OptionsTips,
  // Chat
  ChatLeft,  // {} name
  ChatCame,  // {} name
  // Votes
  VoteStarted,  // {} name
  VoteUnknownName,
  VoteUnknownKind,
  VoteAskKick,  // {} name
  VoteAskRestart,
  VoteAskDifficulty,  // {} difficulty
  VoteAnswered,
  VoteHowTo,     // {} yes key, {} no key
  VoteYesCount,  // {} count
  VoteNoCount,   // {} count
  VotePassed,
  VoteRejected,
  VoteKicking,  // {} name
  VoteRestarting,
  VoteChanging,  // {} difficulty
  VoteBadValue,
  VoteTooSoon,
  VoteMajorityAgainst,
  // Key hints at the bottom of the screens, and what a newcomer needs to be told
  HintChoose,      // {} keys
  HintOk,          // {} keys
  HintBack,        // {} keys
  HintChange,      // {} keys
  HintStart,       // {} keys
  HintNext,        // {} keys
  HintResume,      // {} key
  HoldToTitle,     // {} key
  HintScroll,      // {} keys
  HintDifficulty,  // {} keys
  HintPlayAgain,   // {} keys
  HintSwitch,      // {} keys
  HintPressKey,    // {} the key that cancels
  HintPressButton, // {} the key that cancels
  HintControls,    // {} dig, {} jump, {} bomb, {} pause
  LobbyPressToStart,  // {} keys (English only)
  RecordsEmpty,
  EndNotRecorded,
  EndComputerNotRecorded,
  LobbyComputers,  // {} count
  HintComputer,    // {} add key, {} remove key
  AttractHint,     // {} keys
  AttractAnyKey,
  ChatCharsLeft,   // {} count
  HintTitle,       // {} key
  ConfigOptions,
  ConfigNoPad,
  NoBombs,
  TipDrain,
  TipOre,
  TipDiamond,
  TipHardCell,
  TipRevive,
  TipHide,         // {} key
  // Equipment tiers (material names), in tier order
  TierWood,
  TierAluminium,
  TierCopper,
  TierLead,
  TierIron,
  TierSilver,
  TierGold,
  TierPlatinum,
  TierCobalt,
  TierMithril,
  TierTitanium,
  TierOrichalcum,
  TierAdamantite,
  TierDrillpick,
  // Block names, in block id order 0–25
  BlockAir,
  BlockDirt,
  BlockStone,
  BlockBauxite,
  BlockCopper,
  BlockLead,
  BlockIron,
  BlockSilver,
  BlockGold,
  BlockBedrock,
  BlockHardRock,
  BlockPlutonic,
  BlockObsidian,
  BlockMarble,
  BlockPlatinum,
  BlockCobalt,
  BlockMithril,
  BlockTitanium,
  BlockOrichalcum,
  BlockAdamantite,
  BlockLava,
  BlockRevive,
  BlockGunpowder,
  BlockWater,
  BlockAcid,
  BlockDiamond,
  Count
};

inline constexpr int kTextCount = static_cast<int>(TextId::Count);
inline constexpr int kTierTextCount = static_cast<int>(TextId::TierDrillpick) - static_cast<int>(TextId::TierWood) + 1;
inline constexpr int kBlockTextCount = static_cast<int>(TextId::BlockDiamond) - static_cast<int>(TextId::BlockAir) + 1;

// Where a text is drawn, for the check that every English text fits: the font key, the scale it
// is drawn at, and the widest it may be there in screen pixels (with its fill-ins).
struct TextPlace {
  int font;
  double scale;
  int maxWidth;
};

struct TextRow {
  TextId id;
  const char* ja;
  const char* en;
  TextPlace place;
  // Example fill-ins for the width check, "|" between them (the widest likely ones).
  const char* samples = "";
  // English drawn smaller than the Japanese where shortening alone did not make it fit.
  double enScale = 1.0;
};

const TextRow& textRow(TextId id);

// The text in the current language, or in a given one (logs and files stay Japanese).
const std::string& tr(TextId id);
const std::string& textIn(Language language, TextId id);
// The text with its "{}" replaced by the fill-ins in order.
std::string tr(TextId id, std::initializer_list<std::string_view> fills);
std::string textIn(Language language, TextId id, std::initializer_list<std::string_view> fills);
// The factor the text's drawing scale is multiplied by in the current language.
double trScale(TextId id);

// The material name of an equipment tier and the name of a block by id, in the current language.
// A negative tier reads as the first; tiers past the named ones and unused block ids are empty.
const std::string& tierName(int tier);
// The factor a tier name's drawing scale is multiplied by (the longest names in full are drawn
// a little smaller).
double tierNameScale(int tier);
const std::string& blockName(int blockId);

// The language in use and every text as a string in both languages, made with the client, so
// lookups hand out references. ClientApp holds one.
struct Texts {
  Texts();
  Language current = Language::Japanese;
  std::array<std::string, kTextCount> ja, en;
  std::string empty;  // what a lookup outside the table hands out
};

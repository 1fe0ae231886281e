// The table of texts. The Japanese column is the game's own wording and must not change; the
// English column is short and plain, and fits where the Japanese is drawn.
#include "client/base/lang/texts.hpp"

#include <algorithm>
#include <array>

#include "client/base/assets/presentation.hpp"

namespace {

// Places: font key, scale, widest allowed width in pixels.
constexpr TextPlace kMenuItem{1, 1.0, 400};           // main menu, centred
// Used by the join and start prompts and by RecordsEmpty.
constexpr TextPlace kLobbyLine{1, 0.7, 760};          // centred lines over the world
// Used by the difficulty hint, the not-recorded notes under an end screen and the computer count.
constexpr TextPlace kLobbyHint{1, 0.6, 760};
constexpr TextPlace kBanner{2, 1.2, 760};             // pause, defeat
constexpr TextPlace kRecordsTitle{2, 1.0, 760};
// The 330 − 160 = 170 pixels of room leave 8 pixels free beside the widest time.
constexpr TextPlace kRecordsTime{1, 1.0, 162};        // right at 330, the rank ends at 160
// The 380 − 330 = 50 pixels of room leave 6 pixels free before the player count.
constexpr TextPlace kRecordsPlayers{4, 1.0, 44};      // right at 380, the depth ends at 330
constexpr TextPlace kFooter{0, 0.9, 760};
constexpr TextPlace kEquipmentLabel{0, 1.0, 64};      // records: between tier names and "!NEW!"
// A width of 180 in panels 200 apart leaves 20 pixels between neighbouring invites.
constexpr TextPlace kHudInvite{0, 1.0, 180};          // one of four panels, 200 apart
constexpr TextPlace kConfigTitle{2, 0.8, 760};
constexpr TextPlace kConfigItem{1, 1.0, 760};
constexpr TextPlace kConfigSubtitle{1, 0.8, 760};
constexpr TextPlace kConfigHint{1, 0.6, 760};
// Half of 190 reaches x 395 from the centre at 300, which is short of the key name at 500.
constexpr TextPlace kActionLabel{1, 1.0, 190};        // centred at 300, the key name at 500
constexpr TextPlace kOnlineTitle{2, 0.8, 760};
constexpr TextPlace kOnlineItem{1, 0.9, 760};
constexpr TextPlace kOnlineLine{1, 0.7, 760};
constexpr TextPlace kOnlineValue{1, 1.0, 760};
constexpr TextPlace kOnlineVersion{1, 0.6, 760};
constexpr TextPlace kOnlineHint{0, 1.0, 760};
// From x 40 with a width of 340, a heading ends by x 380.
constexpr TextPlace kListHeading{0, 1.0, 340};        // from x 40, clear of the players column
// A width of 90 in columns 100 apart leaves 10 pixels between the players and difficulty columns.
constexpr TextPlace kListColumn{0, 1.0, 90};          // players and difficulty, centred 100 apart
// Ending at x 680 with a width of 80, the depth column starts at 600.
constexpr TextPlace kListDepthColumn{0, 1.0, 80};     // right at 680, clear of the difficulty
// Ending at x 765 with a width of 70, the ping column starts at 695, 15 pixels after the depth
// column ends.
constexpr TextPlace kListPingColumn{0, 1.0, 70};      // right at 765, clear of the depth
// A width of 52 in the 56 pixels before the address leaves a gap of 4.
constexpr TextPlace kListMark{1, 0.6, 52};            // before the address, 56 to its start
constexpr TextPlace kListDepthValue{1, 0.6, 80};
constexpr TextPlace kListPingValue{1, 0.6, 70};
// Centred at 600 with a width of 300, a status runs from x 450 to 750.
constexpr TextPlace kListStatus{1, 0.6, 300};         // centred at 600, clear of the address
constexpr TextPlace kListLine{1, 0.6, 760};
constexpr TextPlace kListFooter{0, 1.0, 760};
constexpr TextPlace kReconnectLine{1, 0.6, 760};
constexpr TextPlace kReconnectName{1, 0.5, 760};
constexpr TextPlace kMenuKeys{1, 0.6, 760};           // key hints under a menu screen
// Notices and tips (kTip) are 20 pixels narrower than the full-width places, for the panel drawn
// behind them.
constexpr TextPlace kNotice{1, 0.6, 740};             // over the game, on a backing panel
// From x 40 with a width of 300, the sort key ends by x 340.
constexpr TextPlace kListSortKey{0, 1.0, 300};        // from x 40, clear of the filters
// The four filters take 4 × 140 = 560 pixels at most.
constexpr TextPlace kListFilter{0, 1.0, 140};         // four side by side, ending at x 765
// A width of 150 in tabs 160 apart leaves 10 pixels between tabs.
constexpr TextPlace kListTab{1, 0.6, 150};            // three tabs, 160 apart
// Centred at 300 with a width of 360, a label spans x 120 to 480.
constexpr TextPlace kOptionsLabel{1, 1.0, 360};       // centred at 300, the value at 520
constexpr TextPlace kOptionsValue{1, 1.0, 200};
constexpr TextPlace kOptionsKey{1, 0.7, 760};
// From x 40 with a width of 720, a chat line ends by x 760.
constexpr TextPlace kChatLine{3, 1.0, 720};           // from x 40
constexpr TextPlace kVoteHead{1, 0.7, 540};           // left panel, clear of the right edge lines
constexpr TextPlace kVoteLine{0, 1.0, 520};
constexpr TextPlace kVoteSmall{0, 0.8, 520};
// Used both for the tier names and, through tierNameScale, for the English rows that shrink.
constexpr TextPlace kTier{4, 1.0, 88};                // status panel and records, right-aligned
constexpr TextPlace kBlock{0, 0.85, 110};             // under the dig cursor
constexpr TextPlace kPopUp{1, 0.6, 200};              // over a miner
constexpr TextPlace kTip{0, 0.9, 740};                // a tip on its panel over the game

// kNames appears in the chat, vote and reconnect rows that take a miner's name.
constexpr const char* kNames = "Nameless 8";
// This is the same text keyName gives for code 28; many rows whose fills are key names use it.
constexpr const char* kKeys = "Enter(Return)";
// Only the ServerListCurrentAddress row uses this.
constexpr const char* kAddress = "play.example.net:12345";

// clang-format off
constexpr TextRow kRows[] = {
  {TextId::MenuStart, "はじめる", "Start", kMenuItem},
  {TextId::MenuOnline, "オンライン", "Online", kMenuItem},
  {TextId::MenuSettings, "設定", "Settings", kMenuItem},
  {TextId::MenuRecords, "ランキング", "Records", kMenuItem},
  {TextId::MenuQuit, "終了", "Quit", kMenuItem},
  {TextId::PressDigToStart, "掘りボタンを押してスタート", "Press {} to join", kLobbyLine, "Enter(Return)"},
  {TextId::PressDigButtonToStart, "掘りボタンを押してスタート", "Press the dig button to join", kLobbyLine},
  {TextId::LobbyDifficultyHint, "左右 で難易度変更", "Left / Right: difficulty", kLobbyHint},

  {TextId::Paused, "ポーズ", "Paused", kBanner},
  {TextId::Defeated, "Ｄｅｆｅａｔｅｄ", "Defeated", kBanner},

  {TextId::RecordsTitle, "レコード [{}]", "Records [{}]", kRecordsTitle, "Normal"},
  {TextId::RecordsTime, "{}分{}秒", "{} min {} s", kRecordsTime, "999|59", 0.82},
  {TextId::RecordsPlayers, "{}人", "{}-player", kRecordsPlayers, "4", 0.55},
  {TextId::RecordsRestart, "ボタン を押してリスタート", "Press a button to continue", kFooter},

  {TextId::LabelPickaxe, "ピッケル", "Pickaxe", kEquipmentLabel},
  {TextId::LabelArmour, "アーマー", "Armour", kEquipmentLabel},

  {TextId::HudJoinAnyTime, "いつでも", "Free slot", kHudInvite},
  {TextId::HudJoinFree, "参加可能", "Join any time", kHudInvite},

  {TextId::ConfigTitle, "コンフィグ", "Settings", kConfigTitle},
  {TextId::ConfigKeyboard, "キーボード", "Keyboard", kConfigItem},
  {TextId::ConfigController, "コントローラ", "Controller", kConfigItem},
  {TextId::Back, "戻る", "Back", kConfigItem},
  {TextId::ConfigKeyboardTitle, "キーボード コンフィグ", "Keyboard Setup", kConfigTitle},
  {TextId::ConfigControllerTitle, "コントローラ コンフィグ", "Controller Setup", kConfigTitle},
  {TextId::ConfigLayout, "キーボード {}", "Keyboard {}", kConfigSubtitle, "2"},
  {TextId::ConfigPlayer, "プレイヤー {}", "Player {}", kConfigSubtitle, "4"},
  // Each language names the other in that other's own words, so a player who cannot read the
  // current one still finds the way out.
  {TextId::ConfigLanguageKey, "{} : English", "{}: 日本語", kConfigHint, "L"},
  {TextId::ActionUp, "上", "Up", kActionLabel},
  {TextId::ActionDown, "下", "Down", kActionLabel},
  {TextId::ActionLeft, "左", "Left", kActionLabel},
  {TextId::ActionRight, "右", "Right", kActionLabel},
  {TextId::ActionJump, "ジャンプ / NG", "Jump / Back", kActionLabel},
  {TextId::ActionDig, "掘る / OK", "Dig / OK", kActionLabel},
  {TextId::ActionBomb, "バクダン / NG", "Bomb / Back", kActionLabel},
  {TextId::ActionPause, "ポーズ", "Pause", kActionLabel},

  {TextId::OnlineTitle, "オンライン", "Online", kOnlineTitle},
  {TextId::OnlineName, "おなまえ", "Name", kOnlineItem},
  {TextId::OnlineAddress, "接続先IP", "Server address", kOnlineItem},
  {TextId::OnlineConnect, "接続", "Connect", kOnlineItem},
  {TextId::OnlineNoName, "(名無し)", "(no name)", kOnlineValue},
  {TextId::OnlineConnecting, "{} に接続中", "Connecting to {}", kOnlineTitle, "play.example.net"},
  {TextId::OnlineWaiting, "サーバーの応答を待っています....", "Waiting for the server...", kOnlineLine},
  {TextId::OnlineFailed, "接続に失敗しました", "Could not connect", kOnlineLine},
  {TextId::OnlineCut, "通信が切断されました", "Connection lost", kOnlineLine},
  {TextId::OnlineYourVersion, "あなた : {}", "You: {}", kOnlineVersion, "1210"},
  {TextId::OnlineServerVersion, "サーバー : {}", "Server: {}", kOnlineVersion, "1210"},
  {TextId::ReasonTimeout, "接続がタイムアウトしました", "The connection timed out", kOnlineLine},
  {TextId::ReasonNoAddress, "接続先が見つかりません", "Server not found", kOnlineLine},
  {TextId::ReasonVersion, "サーバーのバージョンが異なります", "The server runs another version", kOnlineLine},
  {TextId::ReasonFull, "サーバーが満員です", "The server is full", kOnlineLine},
  {TextId::ReasonBanned, "BAN されています", "You are banned", kOnlineLine},
  {TextId::ReasonNoSocket, "通信を開始できませんでした", "Could not open the network", kOnlineLine},
  {TextId::ReasonByServer, "サーバーにより切断されました", "Disconnected by the server", kOnlineLine},
  {TextId::ReasonKicked, "キックされました", "You were kicked", kOnlineLine},
  {TextId::OnlineServerListKey, "{} / {} : サーバーリスト", "{} / {}: Server list", kOnlineHint, kKeys},
  {TextId::OnlineLookingUp, "接続先の名前を調べています....", "Looking up the server's name...", kOnlineLine},
  {TextId::OnlineCancelKey, "{} : やめる", "{}: Cancel", kMenuKeys, kKeys},
  {TextId::OnlineCouldNotJoin, "{} に接続できません", "Could not join {}", kOnlineTitle, "play.example.net"},
  {TextId::FailedListKeys, "{} / {} : サーバーリストへ", "{} / {}: Back to the server list", kMenuKeys, "Z|X"},
  {TextId::FailedBackKeys, "{} / {} : 戻る", "{} / {}: Back", kMenuKeys, "Z|X"},
  {TextId::ConnectionProblems, "通信が不安定です ({} 秒応答なし)", "Connection problems: no answer for {} s", kNotice,
   "59"},

  {TextId::ServerListTitle, "サーバーリスト", "Server list", kOnlineTitle},
  {TextId::ServerListAddress, "アドレス", "Address", kListHeading},
  {TextId::ServerListPlayers, "人数", "Players", kListColumn},
  {TextId::ServerListDifficulty, "難易度", "Difficulty", kListColumn},
  {TextId::ServerListDepth, "深さ", "Depth", kListDepthColumn},
  {TextId::ServerListPing, "ping", "Ping", kListPingColumn},
  {TextId::ServerListLan, "LAN ", "LAN ", kListMark},
  {TextId::ServerListMetres, "{} m", "{} m", kListDepthValue, "9999"},
  {TextId::ServerListMilliseconds, "{} ms", "{} ms", kListPingValue, "999"},
  {TextId::ServerListAsking, "確認中...", "Checking...", kListStatus},
  {TextId::ServerListOffline, "応答なし", "Offline", kListStatus},
  {TextId::ServerListOtherVersion, "バージョン違い {}", "Other version {}", kListStatus, "1.2.1.0"},
  {TextId::ServerListNotFound, "見つかりません", "Not found", kListStatus},
  {TextId::ServerListEmpty, "サーバーがありません", "No servers", kListLine},
  {TextId::ServerListCurrentAddress, "今のアドレス : {}", "Current address: {}", kListFooter, kAddress},
  {TextId::ServerListKeys, "{} : 接続    {} : 戻る    {} : 更新", "{}: Join    {}: Back    {}: Refresh",
   kListFooter, kKeys},
  {TextId::ServerListEditKeys, "{} : 今のアドレスを追加    {} : 削除", "{}: Add current address    {}: Remove",
   kListFooter, kKeys},
  {TextId::ServerListAdded, "追加しました", "Added", kListFooter},
  {TextId::ServerListRemoved, "削除しました", "Removed", kListFooter},
  {TextId::ServerListAlreadyListed, "もうリストにあります", "Already in the list", kListFooter},
  {TextId::ServerListNotAnAddress, "このアドレスは追加できません", "This address cannot be added", kListFooter},
  {TextId::ServerListFull, "リストがいっぱいです", "The list is full", kListFooter},
  {TextId::ServerListLanNotRemoved, "LAN のサーバーは削除できません", "LAN servers cannot be removed", kListFooter},
  {TextId::ServerListLookingUp, "名前を確認中...", "Looking up...", kListStatus},
  {TextId::ServerListSortKey, "{} : 並べ替え ({})", "{}: Sort ({})", kListSortKey, "S|List order"},
  {TextId::ServerListListOrder, "登録順", "List order", kListSortKey},
  {TextId::ServerListHideFull, "1 : 満員を隠す", "1: Hide full", kListFilter},
  {TextId::ServerListHideEmpty, "2 : 無人を隠す", "2: Hide empty", kListFilter},
  {TextId::ServerListHideOtherVersions, "3 : 他バージョンを隠す", "3: Other versions", kListFilter},
  {TextId::ServerListHidden, "{} 件を隠しています", "{} hidden", kListFooter, "32"},
  {TextId::ServerListMine, "マイサーバー", "My servers", kListTab},
  {TextId::ServerListLanSection, "LAN", "LAN", kListTab},
  {TextId::ServerListInternet, "インターネット", "Internet", kListTab},
  {TextId::ServerListSectionKey, "{} : 切り替え", "{}: Section", kListFilter, "Tab"},
  {TextId::ServerListName, "サーバー名", "Name", kListHeading},
  {TextId::ServerListHideSilent, "4 : 応答なしを隠す", "4: Hide silent", kListFilter},
  {TextId::ServerListAddedToMine, "マイサーバーに追加しました", "Added to My servers", kListFooter},
  {TextId::ServerListAddKey, "{} : マイサーバーに追加", "{}: Add to My servers", kListFooter, kKeys},
  {TextId::ServerListSearching, "LAN のサーバーを探しています...", "Searching the local network...", kListFooter},
  {TextId::ServerListFetching, "マスターからリストを取得中...", "Getting the list from the masters...",
   kListFooter},
  {TextId::ServerListOldList, "前回のリストです ({} 件・未更新)", "Old list from last time ({} servers)", kListFooter,
   "4096"},
  {TextId::ServerListFreshList, "{} 件 ({} より)", "{} servers from {}", kListFooter,
   "4096|https://master.example.net/servers.json"},
  {TextId::ServerListFetchFailed, "どのマスターからもリストを取得できません", "No master could be reached",
   kListFooter},
  {TextId::ServerListNoMasters, "マスター未設定 (options.ini の master_url=)",
   "No master set (master_url= in options.ini)", kListFooter},

  {TextId::ReconnectTitle, "再接続", "Reconnect", kOnlineTitle},
  {TextId::ReconnectAttempt, "{}回目の試行", "Attempt {}", kReconnectLine, "99"},
  {TextId::ReconnectNextIn, "次の試行まで {} 秒", "Next try in {} s", kReconnectLine, "32"},
  {TextId::ReconnectRefused, "再接続できませんでした", "Could not reconnect", kOnlineLine},
  {TextId::ReconnectOfferKeys, "{} : 再接続    {} : 戻る", "{}: Reconnect    {}: Back", kReconnectLine, kKeys},
  {TextId::ReconnectStopKey, "{} : やめる", "{}: Stop", kReconnectLine, kKeys},
  {TextId::ReconnectBackKey, "{} : 戻る", "{}: Back", kReconnectLine, kKeys},
  {TextId::ReconnectName, "名前 : {}", "Name: {}", kReconnectName, kNames},
  {TextId::CutChecking, "サーバーの様子を確かめています....", "Checking whether the server is still up...",
   kReconnectLine},
  {TextId::CutServerClosed, "サーバーが終了しました", "The server has closed", kOnlineLine},
  {TextId::CutReconnectKeys, "{} : 再接続    {} : サーバーリスト    {} : タイトルへ",
   "{}: Reconnect    {}: Server list    {}: Title", kReconnectLine, "Z|Q|X"},
  {TextId::CutListKeys, "{} : サーバーリスト    {} : タイトルへ", "{}: Server list    {}: Title", kReconnectLine,
   "Z|X"},
  {TextId::CutTitleKey, "{} : タイトルへ", "{}: Title", kReconnectLine, kKeys},

  {TextId::OptionsTitle, "オプション", "Sound, display and language", kConfigTitle},
  {TextId::OptionsKey, "{} : オプション", "{}: Sound, display and language", kOptionsKey, "Tab"},
  {TextId::OptionsMusicVolume, "BGM 音量", "Music volume", kOptionsLabel},
  {TextId::OptionsEffectVolume, "効果音 音量", "Effects volume", kOptionsLabel},
  {TextId::OptionsFullScreen, "フルスクリーン", "Full screen", kOptionsLabel},
  {TextId::OptionsLanguage, "言語", "Language", kOptionsLabel},
  {TextId::OptionsOn, "ON", "On", kOptionsValue},
  {TextId::OptionsOff, "OFF", "Off", kOptionsValue},
  {TextId::OptionsTips, "ヒント", "Tips", kOptionsLabel},

  {TextId::ChatLeft, "{} は鉱脈を去った", "{} left the mine", kChatLine, kNames},
  {TextId::ChatCame, "{} が鉱脈にやってきた！", "{} came down the mine!", kChatLine, kNames},

  {TextId::VoteStarted, "{} が投票を開始", "{} started a vote", kVoteHead, kNames},
  {TextId::VoteUnknownName, "？？？", "???", kVoteLine},
  {TextId::VoteUnknownKind, "？？？？", "????", kVoteLine},
  {TextId::VoteAskKick, "{} をゲームから追放しますか？", "Kick {} from the game?", kVoteLine, kNames},
  {TextId::VoteAskRestart, "ゲームをリスタートしますか？", "Restart the game?", kVoteLine},
  {TextId::VoteAskDifficulty, "難易度を {} に変更しますか？", "Change the difficulty to {}?", kVoteLine, "Normal"},
  {TextId::VoteAnswered, "投票しました", "You voted", kVoteSmall},
  {TextId::VoteHowTo, "{}=賛成   {}=反対", "{}=Yes   {}=No", kVoteSmall, "Enter(Return)|Enter(Return)"},
  {TextId::VoteYesCount, "賛成 : {}", "Yes: {}", kVoteSmall, "8"},
  {TextId::VoteNoCount, "反対 : {}", "No: {}", kVoteSmall, "8"},
  {TextId::VotePassed, "投票は可決された！", "Vote passed!", kVoteHead},
  {TextId::VoteRejected, "投票は否決された！", "Vote failed!", kVoteHead},
  {TextId::VoteKicking, "{} をゲームから追放しています", "Kicking {} from the game", kVoteLine, kNames},
  {TextId::VoteRestarting, "ゲームをリスタートします", "Restarting the game", kVoteLine},
  {TextId::VoteChanging, "難易度を {} に変更します", "Changing the difficulty to {}", kVoteLine, "Normal"},
  {TextId::VoteBadValue, "vote 値が無効です", "Not a valid vote value", kVoteLine},
  {TextId::VoteTooSoon, "連続 vote アクションは許可されていません", "Wait before starting another vote", kVoteLine},
  {TextId::VoteMajorityAgainst, "半数以上が反対しました", "Half or more voted against", kVoteLine},

  {TextId::HintChoose, "{} : 選択", "{}: Choose", kFooter, "W S"},
  {TextId::HintOk, "{} : 決定", "{}: OK", kFooter, kKeys},
  {TextId::HintBack, "{} : 戻る", "{}: Back", kFooter, kKeys},
  {TextId::HintChange, "{} : 変更", "{}: Change", kFooter, "A D"},
  {TextId::HintStart, "{} : スタート", "{}: Start", kFooter, kKeys},
  {TextId::HintNext, "{} : 次へ", "{}: Continue", kFooter, kKeys},
  {TextId::HintResume, "{} : 再開", "{}: Resume", kFooter, "Q"},
  {TextId::HoldToTitle, "{} 長押し : タイトルへ", "Hold {}: Title", kFooter, "Esc"},
  {TextId::HintScroll, "{} : スクロール", "{}: Scroll", kFooter, "W S"},
  {TextId::HintDifficulty, "{} : 難易度", "{}: Difficulty", kFooter, "A D"},
  {TextId::HintPlayAgain, "{} : もう一度", "{}: Play again", kFooter, kKeys},
  {TextId::HintSwitch, "{} : 切り替え", "{}: Switch", kFooter, "A D"},
  {TextId::HintPressKey, "割り当てるキーを押してください    {} : 取り消し", "Press the new key    {}: Cancel", kFooter, "Esc"},
  {TextId::HintPressButton, "割り当てるボタンを押してください    {} : 取り消し", "Press the new button    {}: Cancel", kFooter,
   "Esc"},
  {TextId::HintControls, "{} : 掘る    {} : ジャンプ    {} : バクダン    {} : ポーズ", "{}: Dig    {}: Jump    {}: Bomb    {}: Pause",
   kFooter, "Z / Space|X|Shift|Q"},
  {TextId::LobbyPressToStart, "掘りボタンを押してスタート", "Press {} to start", kLobbyLine, "Z / Enter"},
  {TextId::RecordsEmpty, "記録はまだありません", "No records yet", kLobbyLine},
  {TextId::EndNotRecorded, "地上から降りなかったゲームは記録されません", "A game that never leaves the surface is not recorded",
   kLobbyHint},
  {TextId::EndComputerNotRecorded, "コンピューターが参加したゲームは記録されません",
   "A game with computer miners is not recorded", kLobbyHint},
  {TextId::LobbyComputers, "コンピューター : {} 人", "Computer miners: {}", kLobbyHint, "3"},
  {TextId::HintComputer, "{} / {} : コンピューター追加 / 削除", "{} / {}: Add / remove computer", kFooter, "C|V"},
  {TextId::AttractHint, "{} : タイトルへ", "{}: Title", kFooter, "Any key"},
  {TextId::AttractAnyKey, "どれかのキー", "Any key", kFooter},
  {TextId::ChatCharsLeft, "残り {} 文字", "{} left", kVoteSmall, "99"},
  {TextId::HintTitle, "{} : タイトルへ", "{}: Title", kFooter, "Esc"},
  {TextId::ConfigOptions, "オプション", "Sound, display, language", kConfigItem},
  {TextId::ConfigNoPad, "コントローラがつながっていません", "No controller is connected", kConfigHint},
  {TextId::NoBombs, "バクダンがない", "No bombs", kPopUp},
  {TextId::TipDrain, "体力は時間とともに減り、深いほど速く減る", "Health drains with time, faster the deeper you are", kTip},
  {TextId::TipOre, "鉱石を掘るとツルハシとヨロイが強くなり、体力も回復する",
   "Ore raises your pickaxe and armour, and refills health", kTip},
  {TextId::TipDiamond, "ダイヤモンドでフィーバー！しばらく硬い岩も掘れて体力も減らない",
   "A diamond starts a frenzy: you dig harder rock and health stops draining", kTip},
  {TextId::TipHardCell, "赤いブロックは今のツルハシでは硬すぎる : 鉱石を探すかバクダンを使おう",
   "Red cells are too hard for your pickaxe: find ore or use a bomb", kTip},
  {TextId::TipRevive, "仲間が倒れたら、リバイブを掘ると生き返る", "A partner is down: dig a revive block to bring them back",
   kTip},
  {TextId::TipHide, "{} : ヒントを出さない", "{}: No more tips", kTip, "F4"},

  {TextId::TierWood, "木", "Wood", kTier},
  {TextId::TierAluminium, "アルミ", "Aluminium", kTier, "", 0.88},
  {TextId::TierCopper, "ドウ", "Copper", kTier},
  {TextId::TierLead, "ナマリ", "Lead", kTier},
  {TextId::TierIron, "テツ", "Iron", kTier},
  {TextId::TierSilver, "シルバー", "Silver", kTier},
  {TextId::TierGold, "ゴールド", "Gold", kTier},
  {TextId::TierPlatinum, "プラチナ", "Platinum", kTier},
  {TextId::TierCobalt, "コバルト", "Cobalt", kTier},
  {TextId::TierMithril, "ミスリル", "Mithril", kTier},
  {TextId::TierTitanium, "チタン", "Titanium", kTier},
  {TextId::TierOrichalcum, "オリハル", "Orichalcum", kTier, "", 0.83},
  {TextId::TierAdamantite, "アダマン", "Adamantite", kTier, "", 0.76},
  {TextId::TierDrillpick, "ドリピック", "Drillpick", kTier},

  {TextId::BlockAir, "空気", "Air", kBlock},
  {TextId::BlockDirt, "土", "Dirt", kBlock},
  {TextId::BlockStone, "石", "Stone", kBlock},
  {TextId::BlockBauxite, "ボーキ", "Bauxite", kBlock},
  {TextId::BlockCopper, "ドウ", "Copper", kBlock},
  {TextId::BlockLead, "ナマリ", "Lead", kBlock},
  {TextId::BlockIron, "テツ", "Iron", kBlock},
  {TextId::BlockSilver, "シルバー", "Silver", kBlock},
  {TextId::BlockGold, "ゴールド", "Gold", kBlock},
  {TextId::BlockBedrock, "岩盤", "Bedrock", kBlock},
  {TextId::BlockHardRock, "固い岩", "Hard rock", kBlock},
  {TextId::BlockPlutonic, "深成岩", "Granite", kBlock},
  {TextId::BlockObsidian, "黒曜石", "Obsidian", kBlock},
  {TextId::BlockMarble, "大理石", "Marble", kBlock},
  {TextId::BlockPlatinum, "プラチナ", "Platinum", kBlock},
  {TextId::BlockCobalt, "コバルト", "Cobalt", kBlock},
  {TextId::BlockMithril, "ミスリル", "Mithril", kBlock},
  {TextId::BlockTitanium, "チタン", "Titanium", kBlock},
  {TextId::BlockOrichalcum, "オリハルコン", "Orichalcum", kBlock},
  {TextId::BlockAdamantite, "アダマンタイト", "Adamantite", kBlock},
  {TextId::BlockLava, "溶岩", "Lava", kBlock},
  {TextId::BlockRevive, "リバイブ", "Revive", kBlock},
  {TextId::BlockGunpowder, "火薬", "Gunpowder", kBlock},
  {TextId::BlockWater, "水", "Water", kBlock},
  {TextId::BlockAcid, "強酸", "Acid", kBlock},
  {TextId::BlockDiamond, "ダイヤモンド", "Diamond", kBlock},
};
// clang-format on

constexpr bool rowsInIdOrder() {
  // The check runs at compile time. It needs exactly kTextCount rows, with row i holding id i,
  // because textRow and the Texts constructor index by id without searching. Adding a TextId
  // without its row, or putting a row out of place, stops the build.
  if (std::size(kRows) != static_cast<size_t>(kTextCount)) return false;
  for (size_t i = 0; i < std::size(kRows); ++i) {
    if (static_cast<size_t>(kRows[i].id) != i) return false;
  }
  return true;
}
static_assert(rowsInIdOrder(), "every TextId needs its row, at the position of its id");

// Each "{}" is replaced in turn by the next fill. A "{}" with no fill left becomes empty, spare
// fills are ignored, and text without "{}" is copied as it is. "{}: Dig    {}: Jump" with {"Z"}
// gives "Z: Dig    : Jump".
std::string filled(const std::string& text, std::initializer_list<std::string_view> fills) {
  std::string out;
  auto fill = fills.begin();
  size_t from = 0;
  // The search goes on in the original text from just past the last placeholder, so a fill that
  // itself holds "{}" is not filled again.
  for (size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", from)) {
    out.append(text, from, at - from);
    if (fill != fills.end()) out.append(*fill++);
    from = at + 2;
  }
  // This copies the text after the last placeholder, or all of it when there was none.
  out.append(text, from, std::string::npos);
  return out;
}

}  // namespace

// Both columns are stored under each row's id; rowsInIdOrder ensures each index gets exactly one
// row.
Texts::Texts() {
  for (const TextRow& row : kRows) {
    ja[static_cast<size_t>(row.id)] = row.ja;
    en[static_cast<size_t>(row.id)] = row.en;
  }
}

// There is no range check: id must be below kTextCount.
const TextRow& textRow(TextId id) { return kRows[static_cast<size_t>(id)]; }

const std::string& textIn(Language language, TextId id) {
  const Texts& s = currentPresentation().texts();
  const size_t i = static_cast<size_t>(id);
  // An id outside the table gives the shared empty text instead of reading past the columns.
  if (i >= static_cast<size_t>(kTextCount)) return s.empty;
  // Any language other than English gets the Japanese column.
  return language == Language::English ? s.en[i] : s.ja[i];
}

const std::string& tr(TextId id) { return textIn(currentLanguage(), id); }

// The id is looked up as in the overload above, and the fills are put into a new string.
std::string textIn(Language language, TextId id, std::initializer_list<std::string_view> fills) {
  return filled(textIn(language, id), fills);
}

std::string tr(TextId id, std::initializer_list<std::string_view> fills) {
  return filled(tr(id), fills);
}

double trScale(TextId id) {
  // The scale is 1.0 for Japanese; English uses the row's enScale, e.g. 0.88 for TierAluminium.
  return currentLanguage() == Language::English ? textRow(id).enScale : 1.0;
}

const std::string& tierName(int tier) {
  // Negative tiers read as 0, Wood. Index i names the i-th row from TierWood, so tier 2 is
  // TierCopper; from kTierTextCount on, the text is empty.
  const int index = std::max(0, tier);
  if (index >= kTierTextCount) return currentPresentation().texts().empty;
  return tr(static_cast<TextId>(static_cast<int>(TextId::TierWood) + index));
}

double tierNameScale(int tier) {
  // The clamping matches tierName, and the scale is 1.0 for a tier beyond the table.
  const int index = std::max(0, tier);
  if (index >= kTierTextCount) return 1.0;
  return trScale(static_cast<TextId>(static_cast<int>(TextId::TierWood) + index));
}

const std::string& blockName(int blockId) {
  // Unlike tiers, a negative block id gives the empty text. Ids count rows from BlockAir, so id 9
  // names BlockBedrock.
  if (blockId < 0 || blockId >= kBlockTextCount) return currentPresentation().texts().empty;
  return tr(static_cast<TextId>(static_cast<int>(TextId::BlockAir) + blockId));
}

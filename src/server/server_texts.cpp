// The server's texts in both languages.
#include "server/server_texts.hpp"

#include <array>

namespace {

struct Pair {
  ServerText id;
  const char* ja;
  const char* en;
};

constexpr Pair kTexts[] = {
    {ServerText::ServerStarted, "サーバーを立てた", "Server started"},
    {ServerText::VersionLine, "バージョン = {}", "Version = {}"},
    {ServerText::PortLine, "Port = {}", "Port = {}"},
    {ServerText::LogFileLine, "ログファイル名 : {}", "Log file: {}"},
    {ServerText::ServerClosed, "サーバーを閉じた", "Server closed"},
    {ServerText::LogFileChanged, "ログファイルを変更した : {}", "Log continues in: {}"},
    {ServerText::ReceiveBuffer, "受信バッファ = {} KiB (要求 {} KiB)", "Receive buffer = {} KiB ({} KiB asked for)"},
    {ServerText::NoWindow, "ウィンドウを開けないので端末で動かす : {}",
     "No window could be opened, so the server runs in the terminal: {}"},
    {ServerText::CannotStart, "サーバーを建てられなかった！", "The server could not be started!"},
    {ServerText::PortPrompt, "ポート(UDP)を入力(省略するとデフォルト)", "UDP port (leave empty for the default)"},
    {ServerText::FatalMark, "★実行エラー★", "★Error★"},
    {ServerText::GameStarted, "新しいゲームを開始", "A new game started"},
    {ServerText::NobodyLeft, "誰も居ないので初期化", "Nobody is left: the game starts afresh"},
    {ServerText::GameOver, "ゲームオーバー", "Game over"},
    {ServerText::GameClear, "ゲームクリア", "Game clear"},
    {ServerText::DifficultyChanged, "難易度変更 : {}", "Difficulty: {}"},
    {ServerText::Kicked, "{}P をキックした", "{}P was kicked"},
    {ServerText::ResetGame, "ゲームをリセットする", "The game is reset"},
    {ServerText::ConfigReloaded, "コンフィグをリロードした", "Settings reloaded"},
    {ServerText::UnknownCommand, "未定義のコマンド : {}", "Unknown command: {}"},
    {ServerText::ArgumentRange, "{} : N は {}～{} で指定する", "{}: N must be {} to {}"},
    {ServerText::MaxPlayersChanged, "最大参加人数を変更 : {} 人", "Player limit: {}"},
    {ServerText::BadAddress, "BAN できないアドレス : {}", "Not an address that can be banned: {}"},
    {ServerText::Banned, "入室禁止にした  IP:{}", "Banned  IP:{}"},
    {ServerText::Unbanned, "入室禁止を解除した  IP:{}", "Ban lifted  IP:{}"},
    {ServerText::StatusSlot, "{}P : {}  IP:{}  {}  ping:{}ms{}  捨てた発言:{}  捨てた地図要求:{}  無視した報告:{}",
     "{}P: {}  IP:{}  {}  ping: {} ms{}  chat dropped: {}  bands dropped: {}  claims ignored: {}"},
    {ServerText::StatusPending, "応答待ちの参加要求:{}  押し出した参加要求:{}  新しいゲームの前に捨てた報告:{}",
     "Joins waiting for an answer: {}  pushed out: {}  reports dropped before a new game: {}"},
    {ServerText::SlotFree, "空き", "free"},
    {ServerText::SlotConnecting, "接続中", "connecting"},
    {ServerText::SlotInGame, "参加中", "in game"},
    {ServerText::MutedMark, "  ミュート中", "  muted"},
    {ServerText::StatusTotal, "参加者 {} / {} 人  (枠 {} / 8)  捨てた参加要求:{}",
     "Players {} / {}  (slots {} / 8)  join requests dropped: {}"},
    {ServerText::JoinArrived, "参加者が接続してきた  IP:{}", "A player is connecting  IP:{}"},
    {ServerText::VersionRefused, "バージョン違いだからキック", "Refused: another version"},
    {ServerText::NoRoom, "満員だからやむなくキック", "Refused: the server is full"},
    {ServerText::BannedRefused, "入室禁止のアドレスだから拒否", "Refused: a banned address"},
    {ServerText::InfoSent, "サーバー情報を送信  IP:{}", "Server status sent  IP:{}"},
    {ServerText::Entered, "{}P : {} が入室", "{}P: {} joined"},
    {ServerText::Left, "{}P : {} が退室", "{}P: {} left"},
    {ServerText::ClaimRefused, "{}P : {} のありえない報告を無視 ({}) 計 {} 件",
     "{}P: {} reported what its miner could not have done ({}), ignored; {} in all"},
    {ServerText::ClaimPosition, "位置", "position"},
    {ServerText::ClaimDig, "採掘", "dig"},
    {ServerText::ClaimBlast, "爆破", "blast"},
    {ServerText::ClaimSetDown, "復帰", "set-down"},
    {ServerText::ClaimDepth, "深さ", "depth"},
    {ServerText::Muted, "{}P : {} を発言過多でミュート ({} 秒)", "{}P: {} muted for chatting too fast ({} s)"},
    {ServerText::Unmuted, "{}P : {} のミュートを解除 (捨てた発言 {} 行)", "{}P: {} may chat again ({} lines dropped)"},
    {ServerText::MutedNotice, "発言が多すぎるため {} 秒間ミュートされました",
     "Too many chat lines: you are muted for {} seconds"},
    {ServerText::VoteStarted, "{}P({}) が投票を開始 - Kind:{} Target:{}", "{}P({}) started a vote - Kind:{} Target:{}"},
    {ServerText::VotePassed, "投票は可決された", "The vote passed"},
    {ServerText::VoteRejected, "投票は否決された", "The vote failed"},
    {ServerText::PlayersLine, "参加数: {} / {}", "Players: {} / {}"},
    {ServerText::HelpKick, "kick N : N 番 (1〜8) のプレイヤーを退室させる", "kick N: sends player N (1-8) away"},
    {ServerText::HelpReset, "reset : 今のゲームを終わらせて新しいゲームへ", "reset: ends the game; a new one follows"},
    {ServerText::HelpRestart, "restart : reset と同じ", "restart: the same as reset"},
    {ServerText::HelpDiff, "diff N : 難易度を N (1 Easy〜4 Expert) にして保存",
     "diff N: sets and keeps difficulty N (1 Easy to 4 Expert)"},
    {ServerText::HelpHard, "hard N : diff と同じ", "hard N: the same as diff"},
    {ServerText::HelpSay, "say 文 : 全員にサーバーメッセージを送る", "say TEXT: a server message to everyone"},
    {ServerText::HelpMaxjoin, "maxjoin N : 最大参加人数を N (1〜8) にして保存",
     "maxjoin N: sets and keeps the player limit N (1-8)"},
    {ServerText::HelpReload, "reload : server_config.ini を読み直す", "reload: reads server_config.ini again"},
    {ServerText::HelpBan, "ban IP : そのアドレスを入室禁止にして保存 (居れば退室)",
     "ban IP: refuses and keeps refusing that address (sends it away if present)"},
    {ServerText::HelpUnban, "unban IP : 入室禁止を解除", "unban IP: lifts a ban"},
    {ServerText::HelpStatus, "status : 各枠のアドレス・状態・ping・破棄数を表示",
     "status: address, state, ping and dropped counts of every slot"},
    {ServerText::HelpHelp, "help : このコマンド一覧", "help: this list"},
};

// Builds at compile time an array indexed by each text's enum value, so a lookup is one index and
// kTexts may list its entries in any order; for example, the GameOver pair lands at index
// static_cast<size_t>(ServerText::GameOver).
constexpr auto kTable = [] {
  // The table starts value-initialized so the lambda stays constexpr; a slot no entry fills keeps
  // null text pointers.
  std::array<Pair, static_cast<size_t>(ServerText::Count)> table{};
  // Each id should appear once in kTexts: a later entry with the same id overwrites the earlier
  // one.
  for (const Pair& p : kTexts) table[static_cast<size_t>(p.id)] = p;
  return table;
}();

// This compares counts only, so it catches a text added to the enum without a pair, or a pair
// without an enum value.
static_assert(std::size(kTexts) == static_cast<size_t>(ServerText::Count), "every server text has its pair");

}  // namespace

// Fills each "{}" in the chosen pattern with the next argument, in order. If the arguments run
// out, the remaining "{}" are copied as they stand, and extra arguments are ignored. For example,
// English ArgumentRange with {"kick", "1", "8"} gives "kick: N must be 1 to 8", while with
// {"kick"} alone it gives "kick: N must be {} to {}".
std::string serverText(Language language, ServerText id, std::initializer_list<std::string_view> args) {
  // id must be a real text below Count, since the index is not checked.
  const Pair& p = kTable[static_cast<size_t>(id)];
  // Any language other than English gets the Japanese line.
  const std::string_view pattern = language == Language::English ? p.en : p.ja;
  std::string out;
  auto arg = args.begin();
  // Walking bytes is sound for UTF-8 text, because the bytes of '{' and '}' never occur inside a
  // multibyte character.
  for (size_t i = 0; i < pattern.size(); ++i) {
    // On the last byte, compare takes a one-character substring that cannot equal "{}", so a
    // trailing '{' is copied as an ordinary character.
    if (pattern.compare(i, 2, "{}") == 0 && arg != args.end()) {
      out += *arg++;
      // This skips the '}'; the loop's own increment then moves past the placeholder.
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

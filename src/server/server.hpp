// The dedicated server's logic, one frame at a time: the game-state machine, console lines,
// datagrams from the players, votes, heartbeats and time-outs. It owns the world, the eight
// slots, the configuration and the log; time comes from an injected clock and datagrams
// through a Transport, so tests drive it without sockets or sleeping.
#pragma once
#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "common/clock.hpp"
#include "protocol/messages.hpp"
#include "protocol/transport.hpp"
#include "server/join_tokens.hpp"
#include "server/map_server.hpp"
#include "server/master_heartbeat.hpp"
#include "server/pending_joins.hpp"
#include "server/player_slot.hpp"
#include "server/request_limits.hpp"
#include "server/server_config.hpp"
#include "server/server_log.hpp"
#include "server/server_texts.hpp"

enum class GameState : int { Waiting = 0, Playing = 2, GameOver = 3, GameClear = 4, ResetPending = 8 };

struct VoteRecord {
  int kind = 0;  // 0 none running, else kVoteKick / kVoteRestart / kVoteDifficulty
  int target = 0;
  int starter = 0;
  int timer = 0;
  int result = 1;  // 1 undecided, 2 passed, 3 rejected
  int voters = 0, yes = 0, no = 0;
};

// Where the server keeps its files; the programs use the working directory's folders.
struct ServerPaths {
  std::string saveDir = "./save";
  std::string logDir = "./log";
};

inline constexpr int kNoSender = -1;

// Milliseconds from then to now on the 31-bit clock.
int32_t elapsedMillis(int32_t now, int32_t then);  // a command typed by the operator

class Server {
 public:
  static constexpr int kStateFrames = 420;      // an ended game is shown this long
  static constexpr int kAllDoneFrames = 60;     // grace before a game with nobody active ends
  static constexpr int kHeartbeatFrames = 180;  // countdown: one heartbeat every 181 frames
  static constexpr int kTimeoutFrames = 300;    // countdown: the time-out test every 301 frames
  static constexpr int kConnectingTimeoutMs = 10000;
  static constexpr int kInGameTimeoutMs = 60000;
  static constexpr int kVoteFrames = 900;
  static constexpr int kVoteDecidedFrames = 30;
  static constexpr int kVoteActionDelay = 60;  // the action follows when the timer falls below −60
  static constexpr size_t kConsoleLineChars = 100;
  // Receive work in one frame is bounded in count and time; what is left waits in the socket
  // for the next frame.
  static constexpr int kMaxDatagramsPerFrame = 2048;
  static constexpr int kReceiveMillisPerFrame = 4;
  // Status answers per source (address and port): a small burst, then a few a second; and per
  // address, for everyone behind one router together.
  static constexpr int kInfoBurst = 4;
  static constexpr int kInfoPerSecond = 4;
  static constexpr int kInfoAddressBurst = 32;
  static constexpr int kInfoAddressPerSecond = 16;
  static constexpr size_t kInfoSources = 4096;
  // All sources together: a spray of forged addresses, each new to the table, is bounded too.
  static constexpr int kInfoAllBurst = 100;
  static constexpr int kInfoAllPerSecond = 500;
  static constexpr size_t kInfoLogSources = 64;
  // Join requests per source (address and port), per address (players behind one router share
  // it) and from everyone together; the rest are dropped unanswered, so a flood costs neither
  // replies nor log lines.
  static constexpr int kJoinBurst = 4;
  static constexpr int kJoinPerSecond = 2;
  static constexpr int kJoinAddressBurst = 64;
  static constexpr int kJoinAddressPerSecond = 32;
  static constexpr int kJoinNetworkBurst = 128;
  static constexpr int kJoinNetworkPerSecond = 64;
  static constexpr int32_t kNoticeFoldMillis = 30000;
  static constexpr size_t kChatRecords = 256;
  // A player that has sent no state for this long gives its slot up to a newcomer when the
  // server is full.
  static constexpr int kSilentYieldMillis = 10000;
  // A joiner that has not spoken this long after its grant is sent one Heartbeat: a client that
  // rejoined paused sends nothing else, and its answer proves it.
  static constexpr int kPendingHeartbeatMillis = 1000;
  // The new game's Heartbeat goes again this often to a slot that has not answered it.
  static constexpr int kGameHeartbeatResendFrames = 10;
  // Reset stays pending at most this long while a slot has not answered the end.
  static constexpr int kResetHoldFrames = 15;
  // Band answers per slot: a client asks for about eleven a second at most.
  static constexpr int kMapBurst = 16;
  static constexpr int kMapPerSecond = 30;
  // Chat faster than anyone types mutes the sender for a while.
  static constexpr int kChatLines = 5;
  static constexpr int kChatWindowMs = 5000;
  static constexpr int kMuteMillis = 30000;
  // Bands sent again to a player whose claim was refused: a few at once, then a couple a second.
  static constexpr int kResyncBurst = 4;
  static constexpr int kResyncPerSecond = 2;
  // Refused claims are logged at most once a minute per player.
  static constexpr int kClaimLogMillis = 60000;

  explicit Server(Clock& clock, ServerPaths paths = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Start-up, in the order the program calls them.
  void loadConfig(bool reload);  // creates the save folder and the record on first use
  // Takes the bound transport (the program's socket) and opens the log with its first lines.
  void open(Transport& transport, int port);
  void newGame();

  // One frame of the main loop.
  void frame();

  // Shutdown: everybody is sent away, the configuration saved, the closing line logged.
  void shutdown();

  // A console line typed by the operator; executed by the next frame.
  void submitConsoleLine(std::string line);
  void executeCommand(const std::string& line, int sender);

  // Datagram handling for one received datagram (also used by the frame).
  void handleDatagram(const NetAddress& from, Bytes bytes);

  // Lifecycle and votes, also reachable from commands.
  void decideEnd();
  void endOfGameTest();
  void changeDifficulty(int difficulty);
  void kick(int index);
  void startVote(int starter, int kind, int target);
  void removeSlot(int index);
  // The operator's difficulty (changed, broadcast and saved), player limit and announcement.
  void setConfiguredDifficulty(int difficulty);
  void setMaxPlayers(int n);
  void announce(const std::string& text);

  // The operator's language: language= in the settings when it names one, else the locale's.
  void setLocaleLanguage(Language language);
  Language language() const { return language_; }
  // A line in the operator's language.
  std::string text(ServerText id, std::initializer_list<std::string_view> args = {}) const {
    return serverText(language_, id, args);
  }
  void log(ServerText id, std::initializer_list<std::string_view> args = {}) { log_.log(text(id, args)); }

  // Read access for the status window and tests.
  const PlayerSlot& slot(int i) const { return slots_[i]; }
  int playersInGame() const { return playersInGame_; }
  int maxPlayers() const { return maxPlayers_; }
  GameState state() const { return state_; }
  int framesInState() const { return framesInState_; }
  bool allDone() const { return allDone_; }
  const VoteRecord& vote() const { return vote_; }
  const ServerConfig& config() const { return config_; }
  ServerLog& log() { return log_; }
  const ServerLog& log() const { return log_; }
  CMapServer& map() { return *map_; }
  int difficulty() const { return map_->difficulty; }
  int port() const { return port_; }
  int sentPerSecond() const { return sentPerSecond_; }
  int receivedPerSecond() const { return receivedPerSecond_; }
  // Status requests left unanswered in the last second (a source asking too often).
  int droppedPerSecond() const { return droppedPerSecond_; }
  // Join requests dropped unanswered since start (a flood).
  int droppedJoins() const { return droppedJoins_; }
  // Granted joins whose sender has not spoken yet.
  const PendingJoins& pendingJoins() const { return pending_; }
  // Events of players who had not yet followed the new game, dropped since start.
  int heldBackEvents() const { return heldBackEvents_; }
  bool tokenOnly() const { return config_.tokenOnly; }
  bool banned(const NetAddress& from) const;
  // The operator's door list, kept in the configuration file.
  void ban(const std::string& address);
  void unban(const std::string& address);
  // One log line per occupied slot: address, state, ping, mutes and refused claims.
  void logStatus();

  // The lists of public servers: master= words of the command line (besides the configured
  // ones), given before open().
  void setCommandLineMasters(std::vector<std::string> masters) { commandLineMasters_ = std::move(masters); }
  MasterHeartbeats& masters() { return masters_; }

 private:
  // Sending; every datagram counts toward the traffic figures, sent or not.
  void sendTo(const NetAddress& to, const Packet& p);
  // Relayed and broadcast traffic reaches the players in game only: a slot that has not yet
  // named itself (perhaps a forged source) gets its JoinReply and heartbeats, nothing more.
  void sendToAll(const Packet& p);
  void sendToAllExcept(const Packet& p, int except);
  void sendHeartbeat(const Packet& p);
  void sendToParticipants(const Packet& p);

  // The frame's steps.
  void stepGameState();
  void stepConsole();
  void stepReceive();
  void stepTraffic();
  void stepVoteTimer();
  void stepHeartbeat();
  void stepTimeouts();
  void stepMasters();
  void configureMasters();
  void setState(GameState s);
  void enterResetPending();
  void sendResetCode();  // to every slot that has not answered the end
  bool everyoneSawTheEnd() const;
  void resendGameHeartbeat();
  uint8_t heartbeatCode() const;

  // Sessions.
  PlayerSlot* findSlot(const NetAddress& from);
  void recountPlayers();
  void handleJoin(const NetAddress& from, Bytes bytes);
  void handleNameAnnounce(PlayerSlot& s, Bytes bytes);
  void handleFromSlot(PlayerSlot& s, Bytes bytes);
  void handlePlayerState(PlayerSlot& s, Bytes bytes);
  void handlePlayerLook(PlayerSlot& s, Bytes bytes);
  void handleHeartbeatReply(PlayerSlot& s);
  void handleChat(PlayerSlot& s, Bytes bytes);
  void enterGame(PlayerSlot& s);
  void handleInfoRequest(const NetAddress& from);
  void logFoldedLines();
  void refuseJoin(const NetAddress& from, const JoinReply& reply, LogLineFolder& folder, ServerText line);
  PlayerSlot* takeSlot(const NetAddress& from, int index);
  // The slot a new joiner's reply names: a free one nobody waiting was told of, else any free
  // one, else one a silent player would give up; −1 when there is none.
  int promiseSlot();
  // The slot of the player (in game only, or any) silent longest among those that yield.
  int silentSlot() const;
  // A player in the slot that has sent no state for a while (it yields when the server is full).
  bool yields(const PlayerSlot& s) const;
  // A granted joiner speaks: it gets its slot when the datagram proves it; null otherwise.
  PlayerSlot* admit(const NetAddress& from, Bytes bytes);
  void stepPending();
  void sendGrant(const NetAddress& to, JoinReply reply, const JoinToken& token);
  // The address's chat rate and mute as its last slot left them, for one who rejoins.
  struct ChatRecord {
    std::array<int32_t, 5> times{};
    int next = 0;
    bool muted = false;
    int32_t mutedAt = 0;
    int32_t savedAt = 0;
  };
  void saveChatRecord(const PlayerSlot& s);
  void restoreChatRecord(PlayerSlot& s);
  bool chatAllowed(PlayerSlot& s);
  // A claim its miner could not have made: dropped, counted, logged once a minute, and the
  // claimant's copy of the cells it names sent again (column, first row, rows).
  void refuseClaim(PlayerSlot& s, ServerText what);
  void refuseClaim(PlayerSlot& s, ServerText what, int row, int rows);
  // Whether the state's position is one the server can vouch for (then it is tracked).
  bool trackState(PlayerSlot& s, const PlayerState& m);
  // A dotted IPv4 address the operator typed; anything else is said in the log.
  std::optional<NetAddress> operatorAddress(const std::string& typed);
  // Names a slot with the name its player asked for, made unique among the present players.
  void nameSlot(PlayerSlot& s, const std::string& asked);
  std::string uniqueName(int index, const std::string& asked) const;

  // The world's side of the players' messages.
  void handleMapRequest(PlayerSlot& s, Bytes bytes);
  void sendBand(const NetAddress& to, int band);
  // A confirmed break credited to its miner, and shared with the others.
  void creditBreak(PlayerSlot& s, uint8_t brokenId);
  void handleBlockBroken(PlayerSlot& s, Bytes bytes);
  void handleBombBlast(PlayerSlot& s, Bytes bytes);
  void handleDigHit(PlayerSlot& s, Bytes bytes);
  void handleRespawn(PlayerSlot& s, Bytes bytes);
  void relayIfOwn(PlayerSlot& s, Bytes bytes, size_t size);

  // Game consequences of the players' reports.
  // The state's health and presence count always; its depth only from a vouched-for position.
  void applyPlayerState(PlayerSlot& s, const PlayerState& m, bool positionAccepted);
  void markDefeated(PlayerSlot& s);

  // Votes.
  void recordVoteAnswer(PlayerSlot& s, Bytes bytes);
  void recountVote();
  void carryOutVote();

  void saveConfig();
  // The settings' language= when it names one, else the locale's.
  void chooseLanguage();
  void logConfigNotice();  // a settings file that could not be read, once the log is open

  Clock& clock_;
  ServerPaths paths_;
  ServerLog log_;
  std::unique_ptr<CMapServer> map_;
  std::array<PlayerSlot, MAX_SLOTS> slots_{};
  Transport* transport_ = nullptr;
  int port_ = 0;

  ServerConfig config_;
  bool configLoaded_ = false;
  Language localeLanguage_ = Language::Japanese;
  Language language_ = Language::Japanese;
  int maxPlayers_ = 8;
  int playersInGame_ = 0;

  GameState state_ = GameState::Waiting;
  int framesInState_ = 0;
  bool allDone_ = false;
  int allDoneFrames_ = 0;
  int heartbeatCountdown_ = 0;
  int32_t lastHeartbeat_ = 0;
  bool gameHeartbeatSent_ = true;  // a Heartbeat has gone out since the current game began
  bool endHeartbeatSent_ = false;  // a Heartbeat of game over or clear has gone out for this end
  int timeoutCountdown_ = kTimeoutFrames;
  VoteRecord vote_;

  int trafficFrame_ = 0;
  int sentBytes_ = 0, receivedBytes_ = 0;
  int sentPerSecond_ = 0, receivedPerSecond_ = 0;
  int droppedInfo_ = 0, droppedPerSecond_ = 0;
  int droppedJoins_ = 0;
  RequestRation infoRation_{{kInfoBurst, kInfoPerSecond},
                            {kInfoAddressBurst, kInfoAddressPerSecond},
                            {kInfoAllBurst, kInfoAllPerSecond},
                            kInfoSources};
  RequestRation joinRation_{{kJoinBurst, kJoinPerSecond},
                            {kJoinAddressBurst, kJoinAddressPerSecond},
                            {kJoinNetworkBurst, kJoinNetworkPerSecond},
                            kInfoSources,
                            RequestRation::Widest::Network};
  PendingJoins pending_;
  JoinTokens tokens_;
  int heldBackEvents_ = 0;
  int gameHeartbeatResend_ = 0;
  std::unordered_map<uint32_t, ChatRecord> chatRecords_;
  // Entries and departures are folded per address: one who rejoins over and over is one line.
  LogLineFolder enteredLog_{kInfoLogSources, kNoticeFoldMillis};
  LogLineFolder leftLog_{kInfoLogSources, kNoticeFoldMillis};
  LogLineFolder infoLog_{kInfoLogSources};
  LogLineFolder joinLog_{kInfoLogSources};
  LogLineFolder versionLog_{kInfoLogSources};
  LogLineFolder fullLog_{kInfoLogSources};
  LogLineFolder bannedLog_{kInfoLogSources};

  MasterHeartbeats masters_;
  std::vector<std::string> commandLineMasters_;

  std::deque<std::string> consoleLines_;
  ReceivedDatagram scratch_;  // one receive buffer for the whole run
  Packet out_;                // one send buffer for the whole run
};

// The server's frame step, start-up and shutdown pieces, and the ways it sends datagrams.
#include "server/server.hpp"

#include <algorithm>

#include "common/file_io.hpp"
#include "common/version.hpp"

int32_t elapsedMillis(int32_t now, int32_t then) {
  // The clock is a 31-bit count; the difference stays right across its wrap.
  return static_cast<int32_t>((static_cast<uint32_t>(now) - static_cast<uint32_t>(then)) & 0x7fffffffu);
}

Server::Server(Clock& clock, ServerPaths paths)
    : clock_(clock), paths_(std::move(paths)), log_(clock), map_(std::make_unique<CMapServer>()) {
  map_->setupTable();
  for (int i = 0; i < MAX_SLOTS; ++i) slots_[i].index = i;
  config_.path = paths_.saveDir + "/server_config.ini";
}

Server::~Server() = default;

void Server::loadConfig(bool reload) {
  if (!configLoaded_) {
    ensureDirectory(paths_.saveDir);
    config_ = ServerConfig{};
    config_.path = paths_.saveDir + "/server_config.ini";
    readServerConfig(config_);
    configLoaded_ = true;
  } else if (reload) {
    readServerConfig(config_);
  }
  maxPlayers_ = config_.maxplayer;
  // The tokens' key is a secret: a bad one is reported without its value.
  if (!config_.tokenKey.empty() && !tokens_.setKey(config_.tokenKey) && config_.notice.empty())
    config_.notice = "token_key must be 32 hexadecimal digits; a key drawn at start is used";
  chooseLanguage();
  logConfigNotice();
}

void Server::setLocaleLanguage(Language language) {
  localeLanguage_ = language;
  chooseLanguage();
}

void Server::chooseLanguage() {
  language_ = languageFromCode(config_.language).value_or(localeLanguage_);
  log_.setLanguage(language_);
}

void Server::logConfigNotice() {
  // The first reading comes before the log is open; open() says it then.
  if (config_.notice.empty() || !log_.isOpen()) return;
  log_.log(config_.notice);
  config_.notice.clear();
}

void Server::saveConfig() {
  if (configLoaded_) writeServerConfig(config_);
}

void Server::open(Transport& transport, int port) {
  loadConfig(false);
  transport_ = &transport;
  port_ = port;
  ensureDirectory(paths_.logDir);
  log_.open(paths_.logDir);
  log(ServerText::ServerStarted);
  log(ServerText::VersionLine, {versionText()});
  log(ServerText::PortLine, {std::to_string(port)});
  log(ServerText::LogFileLine, {log_.path()});
  logConfigNotice();
  configureMasters();
  log_.flush();
}

void Server::configureMasters() {
  std::vector<std::string> named = config_.masters;
  named.insert(named.end(), commandLineMasters_.begin(), commandLineMasters_.end());
  // The build may name lists every server registers with unless it names its own.
  if (named.empty()) named = defaultMasters();
  masters_.configure(named, config_.name.value_or(""), port_, language_);
}

void Server::shutdown() {
  for (int i = 0; i < MAX_SLOTS; ++i) removeSlot(i);
  saveConfig();
  log(ServerText::ServerClosed);
  log_.close();
  transport_ = nullptr;
}

void Server::submitConsoleLine(std::string line) {
  // The console box holds at most 100 characters; a piped line is cut the same way.
  consoleLines_.push_back(cutChars(line, kConsoleLineChars));
}

// ---- sending ----

void Server::sendTo(const NetAddress& to, const Packet& p) {
  sentBytes_ += static_cast<int>(p.size) + kDatagramOverhead;
  if (transport_) transport_->send(to, p.view());
}

void Server::sendToAll(const Packet& p) {
  for (const PlayerSlot& s : slots_)
    if (s.inGame()) sendTo(s.endpoint, p);
}

void Server::sendToAllExcept(const Packet& p, int except) {
  for (const PlayerSlot& s : slots_)
    if (s.inGame() && s.index != except) sendTo(s.endpoint, p);
}

void Server::sendHeartbeat(const Packet& p) {
  // A connecting slot gets heartbeats once it has answered anything: a client whose name was
  // lost on the way still learns the game state, a source that never answers learns nothing.
  for (const PlayerSlot& s : slots_)
    if (s.inGame() || (s.occupied() && s.spoke)) sendTo(s.endpoint, p);
}

void Server::sendToParticipants(const Packet& p) {
  for (const PlayerSlot& s : slots_)
    if (s.occupied() && s.voteState != 0) sendTo(s.endpoint, p);
}

// ---- the frame ----

void Server::frame() {
  stepGameState();
  stepConsole();
  stepReceive();
  stepPending();
  stepTraffic();
  stepVoteTimer();
  stepHeartbeat();
  stepTimeouts();
  stepMasters();
  ++framesInState_;
  log_.flush();
}

void Server::setState(GameState s) {
  if (s == state_) return;
  state_ = s;
  framesInState_ = 0;
}

void Server::stepConsole() {
  if (consoleLines_.empty()) return;
  std::string line = std::move(consoleLines_.front());
  consoleLines_.pop_front();
  executeCommand(line, kNoSender);
}

void Server::stepReceive() {
  if (!transport_) return;
  // A receive that reports nothing ends the loop for this frame; so does the bound, so a
  // flood cannot stretch the frame: the rest waits in the socket.
  const int32_t start = clock_.millis();
  for (int n = 0; n < kMaxDatagramsPerFrame && transport_->receive(scratch_); ++n) {
    receivedBytes_ += static_cast<int>(scratch_.packet.size) + kDatagramOverhead;
    handleDatagram(scratch_.from, scratch_.packet.view());
    if (n % 256 == 255 && elapsedMillis(clock_.millis(), start) >= kReceiveMillisPerFrame) break;
  }
}

void Server::stepTraffic() {
  if (++trafficFrame_ < 60) return;
  trafficFrame_ = 0;
  sentPerSecond_ = sentBytes_;
  receivedPerSecond_ = receivedBytes_;
  droppedPerSecond_ = droppedInfo_;
  sentBytes_ = receivedBytes_ = droppedInfo_ = 0;
  logFoldedLines();
}

uint8_t Server::heartbeatCode() const {
  switch (state_) {
    case GameState::Waiting:
    case GameState::Playing: return kHeartbeatPlaying;
    case GameState::GameOver: return kHeartbeatGameOver;
    case GameState::GameClear: return kHeartbeatGameClear;
    case GameState::ResetPending: return kHeartbeatResetPending;
  }
  return 0;
}

void Server::stepHeartbeat() {
  const bool firstFrame = state_ != GameState::ResetPending && framesInState_ == 0;
  if (firstFrame || heartbeatCountdown_ < 1) {
    encode(Heartbeat{heartbeatCode(), static_cast<uint8_t>(difficulty())}, out_);
    sendHeartbeat(out_);
    for (PlayerSlot& s : slots_)
      if (s.occupied()) s.heartbeatAnswered = false;
    lastHeartbeat_ = clock_.millis();
    heartbeatCountdown_ = kHeartbeatFrames;
    gameHeartbeatSent_ = true;
    if (state_ == GameState::GameOver || state_ == GameState::GameClear) endHeartbeatSent_ = true;
  } else {
    --heartbeatCountdown_;
    resendGameHeartbeat();
  }
}

void Server::resendGameHeartbeat() {
  // A client that knows nothing of resends answers only the Heartbeats it gets: one whose reply
  // to the new game's was lost would have its events dropped until the next regular one.
  if (!gameHeartbeatSent_ || (state_ != GameState::Playing && state_ != GameState::Waiting)) return;
  if (++gameHeartbeatResend_ < kGameHeartbeatResendFrames) return;
  gameHeartbeatResend_ = 0;
  bool encoded = false;
  for (const PlayerSlot& s : slots_) {
    if (!s.occupied() || s.followsGame || !(s.inGame() || s.spoke)) continue;
    if (!encoded) encode(Heartbeat{heartbeatCode(), static_cast<uint8_t>(difficulty())}, out_);
    encoded = true;
    sendTo(s.endpoint, out_);
  }
}

void Server::stepMasters() {
  if (!transport_) return;
  masters_.step(
      clock_.millis(), playersInGame_ * 16 + static_cast<int>(state_),
      [this](const NetAddress& to, const Packet& p) { sendTo(to, p); },
      [this](const std::string& line) { log_.log(line); });
}

void Server::stepTimeouts() {
  if (timeoutCountdown_ >= 1) {
    --timeoutCountdown_;
    return;
  }
  timeoutCountdown_ = kTimeoutFrames;
  const int32_t now = clock_.millis();
  for (PlayerSlot& s : slots_) {
    const int32_t silent = elapsedMillis(now, s.lastHeard);
    if ((s.state == SlotState::InGame && silent >= kInGameTimeoutMs) ||
        (s.state == SlotState::Connecting && silent >= kConnectingTimeoutMs))
      removeSlot(s.index);
  }
}

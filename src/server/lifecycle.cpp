// The shared game's life: waiting, playing, game over or clear, reset, and a new world; the
// rules that end a game, difficulty changes and kicks.
#include <algorithm>

#include "server/server.hpp"

void Server::stepGameState() {
  switch (state_) {
    case GameState::Waiting:
      if (playersInGame_ > 0) {
        // Someone who came and went while the server waited has run the end-of-game test;
        // the game that starts now must not inherit its verdict.
        allDone_ = false;
        allDoneFrames_ = 0;
        setState(GameState::Playing);
        log(ServerText::GameStarted);
      }
      break;
    case GameState::Playing:
      if (allDone_) {
        if (++allDoneFrames_ > kAllDoneFrames) decideEnd();
        if (playersInGame_ == 0) {
          log(ServerText::NobodyLeft);
          enterResetPending();
        }
      } else if (map_->deepestRow >= 0) {
        allDoneFrames_ = 0;
      }
      break;
    case GameState::GameOver:
    case GameState::GameClear:
      if (playersInGame_ == 0) {
        log(ServerText::NobodyLeft);
        enterResetPending();
      }
      if (framesInState_ > kStateFrames) enterResetPending();
      break;
    case GameState::ResetPending:
      // A client reading the reset code and the new game's in one frame would skip its fresh
      // start: the new game waits a little for every slot to answer the reset.
      if (framesInState_ < kResetHoldFrames && !everyoneSawTheEnd()) {
        if (framesInState_ % 5 == 0) sendResetCode();
        break;
      }
      newGame();
      break;
    default: newGame(); break;
  }
}

void Server::enterResetPending() {
  if (state_ == GameState::ResetPending) return;
  setState(GameState::ResetPending);
  // A client that answered none of the end's Heartbeats may never have seen the game end: it
  // would take the new game's "playing" for the old one and keep its old world and miner. The
  // reset code sends it through a fresh start first, as it does on a client that did see it.
  // It goes out a frame before the new game's first Heartbeat: arriving together, both would
  // be read in one client frame and the fresh start would be skipped.
  sendResetCode();
}

void Server::sendResetCode() {
  encode(Heartbeat{kHeartbeatResetPending, static_cast<uint8_t>(difficulty())}, out_);
  for (PlayerSlot& s : slots_)
    if (s.occupied() && !s.sawGameEnd) sendTo(s.endpoint, out_);
}

bool Server::everyoneSawTheEnd() const {
  return std::none_of(slots_.begin(), slots_.end(), [](const PlayerSlot& s) { return s.occupied() && !s.sawGameEnd; });
}

void Server::newGame() {
  if (playersInGame_ == 0) changeDifficulty(config_.difficulty);
  for (PlayerSlot& s : slots_) s.sawGameEnd = true;
  map_->newWorld();
  allDone_ = false;
  allDoneFrames_ = 0;
  const int32_t now = clock_.millis();
  for (PlayerSlot& s : slots_) {
    s.present = s.defeated = s.reachedBottom = false;
    s.track.reset(map_->spawnPoint, now);
    s.credit.reset();
    // A client keeps reporting its miner of the ended game until the new game's Heartbeat
    // reaches it; a dead miner's state arriving now would end the new game within a second.
    s.followsGame = false;
  }
  gameHeartbeatSent_ = false;
  gameHeartbeatResend_ = 0;
  if (playersInGame_ > 0) {
    setState(GameState::Playing);
    log(ServerText::GameStarted);
  } else {
    setState(GameState::Waiting);
  }
}

void Server::decideEnd() {
  for (PlayerSlot& s : slots_) s.sawGameEnd = false;
  endHeartbeatSent_ = false;
  if (map_->deepestRow < map_->endRow - 1) {
    setState(GameState::GameOver);
    log(ServerText::GameOver);
  } else {
    setState(GameState::GameClear);
    log(ServerText::GameClear);
  }
}

void Server::endOfGameTest() {
  int sum = 0;
  for (const PlayerSlot& s : slots_) {
    if (!s.active()) sum += 1;
    if (s.inGame() && s.present && s.reachedBottom) sum += 8;
  }
  allDone_ = sum > 7;
}

void Server::markDefeated(PlayerSlot& s) {
  if (!s.active()) return;
  s.defeated = true;
  endOfGameTest();
}

void Server::applyPlayerState(PlayerSlot& s, const PlayerState& m, bool positionAccepted) {
  s.present = m.presence == kPresenceJoined;
  if (m.presence < kPresenceJoined) return;
  s.hitPoints = m.hp;
  s.frenzy = m.frenzy;
  if (m.hp <= 0) {
    if (s.inGame() && !s.defeated) {
      s.defeated = true;
      endOfGameTest();
    }
  } else {
    s.defeated = false;
  }
  if (!s.active() || !positionAccepted) return;
  // The depth a miner claims follows from where it was seen; a row or two more may lie between
  // two states. Beyond that it is its positions that were not vouched for, no claim of its own.
  constexpr int kDepthSlack = 2;
  const int deepest = std::min<int>(m.maxDepthRow, s.track.deepestRow() + kDepthSlack);
  map_->advanceDepth(deepest * 32.0 + 16.0, true);
  if (!s.reachedBottom && deepest >= map_->endRow - 1) {
    s.reachedBottom = true;
    endOfGameTest();
  }
}

void Server::changeDifficulty(int difficulty) {
  if (difficulty < 0 || difficulty > 3) return;
  map_->difficulty = difficulty;
  encode(DifficultyChange{static_cast<uint8_t>(difficulty)}, out_);
  sendToAll(out_);
  log(ServerText::DifficultyChanged, {difficultyName(difficulty)});
}

void Server::kick(int index) {
  if (index < 0 || index >= MAX_SLOTS) return;
  removeSlot(index);
  log(ServerText::Kicked, {std::to_string(index + 1)});
}

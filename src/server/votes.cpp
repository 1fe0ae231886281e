// Votes to kick a player, restart the game or change the difficulty: one at a time, each
// participant answers once, decided by majority, carried out a second after the result.
#include "server/server.hpp"

// Ignored while another vote is open (a kind of 1 or more). The result starts at 1, undecided, and
// every in-game slot starts at state 1, awaiting an answer; every other slot gets 0.
void Server::startVote(int starter, int kind, int target) {
  if (vote_.kind >= 1) return;
  vote_ = VoteRecord{.kind = kind, .target = target, .starter = starter, .timer = kVoteFrames, .result = 1};
  for (PlayerSlot& s : slots_) s.voteState = s.inGame() ? 1 : 0;
  // Counted before the opening message is encoded, so that message carries the number of voters.
  recountVote();
  encode(VoteOpen{static_cast<uint8_t>(starter), static_cast<uint8_t>(kind), static_cast<uint8_t>(target),
                  static_cast<uint8_t>(vote_.voters)},
         out_);
  sendToParticipants(out_);
  // A starter outside the slot range is logged with an empty name.
  const std::string name = starter >= 0 && starter < MAX_SLOTS ? slots_[starter].name : "";
  log(ServerText::VoteStarted, {std::to_string(starter + 1), name, std::to_string(kind), std::to_string(target)});
}

// State 1 is awaiting, 2 is yes and 3 is no; each of them makes a voter.
void Server::recountVote() {
  vote_.voters = vote_.yes = vote_.no = 0;
  for (const PlayerSlot& s : slots_) {
    // Participants who left keep their state: they still count and may block a majority.
    if (s.voteState >= 1 && s.voteState <= 3) ++vote_.voters;
    if (s.voteState == 2) ++vote_.yes;
    if (s.voteState == 3) ++vote_.no;
  }
}

void Server::recordVoteAnswer(PlayerSlot& s, Bytes bytes) {
  VoteAnswer m;
  // An answer counts only once per participant, while a vote is open and before its result is
  // announced.
  if (!decode(bytes, m) || vote_.kind < 1 || vote_.timer < 0 || s.voteState != 1) return;
  // Answer 1 is yes; any other value is no.
  s.voteState = m.answer == 1 ? 2 : 3;
  recountVote();
  // Once decided, the result stays. Refusal is checked first, so a tie rejects: with 4 voters, 2
  // noes reject (4 >= 4), but passing needs 3 yeses (6 > 4).
  if (vote_.result == 1) {
    if (vote_.no * 2 >= vote_.voters)
      vote_.result = 3;
    else if (vote_.yes * 2 > vote_.voters)
      vote_.result = 2;
  }
  std::copy(bytes.begin(), bytes.begin() + 2, out_.bytes.begin());
  out_.size = 2;
  sendTo(s.endpoint, out_);
  encode(VoteTally{static_cast<uint8_t>(vote_.voters), static_cast<uint8_t>(vote_.yes), static_cast<uint8_t>(vote_.no)},
         out_);
  sendToParticipants(out_);
  // A decided vote only shortens the wait and never lengthens it.
  if (vote_.result != 1 && vote_.timer > kVoteDecidedFrames) vote_.timer = kVoteDecidedFrames;
}

// At zero the result is announced, and an undecided vote counts as rejected. The timer keeps
// falling below zero until the action is due.
void Server::stepVoteTimer() {
  if (vote_.kind < 1) return;
  --vote_.timer;
  if (vote_.timer == 0) {
    const bool passed = vote_.result == 2;
    encode(VoteResult{static_cast<uint8_t>(vote_.starter), static_cast<uint8_t>(vote_.kind),
                      static_cast<uint8_t>(vote_.target), passed ? kVotePassed : kVoteRejected},
           out_);
    sendToParticipants(out_);
    log(passed ? ServerText::VotePassed : ServerText::VoteRejected);
  }
  if (vote_.timer < -kVoteActionDelay) carryOutVote();
}

// The kind is cleared first, so a new vote may start even when this one does nothing.
void Server::carryOutVote() {
  const VoteRecord v = vote_;
  vote_.kind = 0;
  if (v.result != 2) return;
  switch (v.kind) {
    case kVoteKick: kick(v.target); break;
    case kVoteRestart:
      if (state_ == GameState::Playing) {
        decideEnd();
        log(ServerText::ResetGame);
      }
      break;
    case kVoteDifficulty: changeDifficulty(v.target); break;
    default: break;
  }
}

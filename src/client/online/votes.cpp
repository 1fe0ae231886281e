// The vote panel: message updates, answers, sounds and drawing.
#include "client/online/votes.hpp"

#include "client/base/assets/sound.hpp"
#include "client/base/assets/text.hpp"
#include "client/base/input/input.hpp"
#include "client/base/lang/texts.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/player.hpp"
#include "world/map.hpp"  // difficultyName

namespace {

constexpr plat::Color kWhite = plat::rgb(255, 255, 255);
constexpr plat::Color kGreen = plat::rgb(100, 255, 100);
constexpr plat::Color kRed = plat::rgb(255, 100, 100);

constexpr int kPanelY = 180;  // 30 % of the screen height

bool isSlot(int s) { return s >= 0 && s < kPlayerSlots; }

// A slot with no player gives an empty name.
std::string slotName(const Game& game, int s) {
  const CPlayer* p = game.players[static_cast<size_t>(s)];
  return p ? p->name : std::string();
}

// A target outside the slots shows the unknown-name text; an empty slot inside the range shows an
// empty name.
std::string targetName(const Game& game, int target) {
  return isSlot(target) ? slotName(game, target) : tr(TextId::VoteUnknownName);
}

void play(const char* name) { playSound(name, 1.0, 1.0, 0); }

}  // namespace

// With kind 0, stepVote and drawVotePanel return at once; the other fields are left as they were.
void clearVote(VoteView& view) { view.kind = 0; }

// A new vote clears the counts, the user's answer and any result; phase 1 makes the next stepVote
// play the opening sound.
void receiveVote(VoteView& view, const VoteOpen& m) {
  view.starter = m.starter;
  view.kind = m.kind;
  view.target = m.target;
  view.voters = m.voters;
  view.yes = view.no = 0;
  view.answered = 0;
  view.result = 0;
  view.phase = 1;
}

// Only the counts change here; stepVote plays the yes and no sounds by comparing them with lastYes
// and lastNo.
void receiveVote(VoteView& view, const VoteTally& m) {
  view.voters = m.voters;
  view.yes = m.yes;
  view.no = m.no;
}

// Starter, kind and target are set here too, so a result can fill a panel whose VoteOpen never
// arrived; phase −1 makes the next stepVote play the outcome sound.
void receiveVote(VoteView& view, const VoteResult& m) {
  view.starter = m.starter;
  view.kind = m.kind;
  view.target = m.target;
  view.result = m.result;
  view.phase = -1;
}

int stepVote(VoteView& view, const InputState& input, bool chatOpen) {
  if (view.kind == 0) return -1;
  int answer = -1;
  const HotKeys& hot = input.hotKeys;
  // One answer per vote, never while chat has the keys; a key count of exactly 1 answers, and yes
  // is checked first, so yes wins if both keys qualify.
  if (!chatOpen && view.answered == 0) {
    if (input.keyCount(hot.voteok) == 1)
      answer = 1;
    else if (input.keyCount(hot.voteng) == 1)
      answer = 0;
    if (answer >= 0) view.answered = 1;
  }

  if (view.phase > 0) {
    if (view.phase == 1) {
      play("vote_open");
      view.lastYes = view.lastNo = 0;
    }
    if (view.yes != view.lastYes) {
      play("vote_ok");
      view.lastYes = view.yes;
    }
    if (view.no != view.lastNo) {
      play("vote_ng");
      view.lastNo = view.no;
    }
    view.phase += 1;
  } else if (view.phase < 0) {
    if (view.phase == -1) play(view.result >= 1 ? "vote_accept" : "vote_reject");
    view.phase -= 1;
    // After k steps past the result the phase is −1 − k, so the panel clears on the 300th step
    // (phase −301).
    if (view.phase < -kVoteShownAfterResult) view.kind = 0;
  }
  return answer;
}

std::string voteStarterText(const VoteView& v, const Game& game) {
  // A starter outside the slots is shown as "Server".
  return tr(TextId::VoteStarted, {isSlot(v.starter) ? slotName(game, v.starter) : std::string("Server")});
}

std::string voteQuestionText(const VoteView& v, const Game& game) {
  switch (v.kind) {
    case kVoteKick: return tr(TextId::VoteAskKick, {targetName(game, v.target)});
    case kVoteRestart: return tr(TextId::VoteAskRestart);
    case kVoteDifficulty: return tr(TextId::VoteAskDifficulty, {difficultyName(v.target)});
    default: return tr(TextId::VoteUnknownKind);
  }
}

std::string voteOutcomeText(const VoteView& v, const Game& game) {
  if (v.result >= 1) {
    switch (v.kind) {
      case kVoteKick: return tr(TextId::VoteKicking, {targetName(game, v.target)});
      case kVoteRestart: return tr(TextId::VoteRestarting);
      case kVoteDifficulty: return tr(TextId::VoteChanging, {difficultyName(v.target)});
      default: return tr(TextId::VoteUnknownKind);
    }
  }
  // Any result below 1 other than −2 and −3 reads as a majority against.
  if (v.result == -3) return tr(TextId::VoteBadValue);
  if (v.result == -2) return tr(TextId::VoteTooSoon);
  return tr(TextId::VoteMajorityAgainst);
}

void drawVotePanel(const VoteView& view, const InputState& input, const Game& game) {
  if (view.kind == 0) return;
  const int font0 = fontHandle(0);
  // The question stays up while no result has come, and for the first 28 steps after it (phase −2
  // to −29); after that the outcome replaces it.
  if (view.result == 0 || view.phase >= -kVoteQuestionAfterResult) {
    const HotKeys& hot = input.hotKeys;
    drawText(40, kPanelY, kWhite, fontHandle(1), -1, 0.7, 0.7, voteStarterText(view, game));
    drawText(60, 210, kWhite, font0, -1, 1.0, 1.0, voteQuestionText(view, game));
    const std::string how =
        view.answered ? tr(TextId::VoteAnswered) : tr(TextId::VoteHowTo, {keyName(hot.voteok), keyName(hot.voteng)});
    drawText(40, 235, kWhite, font0, -1, 0.8, 0.8, how);
    drawText(60, 260, kGreen, font0, -1, 0.8, 0.8, tr(TextId::VoteYesCount, {std::to_string(view.yes)}));
    drawText(60, 274, kRed, font0, -1, 0.8, 0.8, tr(TextId::VoteNoCount, {std::to_string(view.no)}));
    return;
  }
  if (view.result >= 1) {
    drawText(40, kPanelY, kGreen, fontHandle(1), -1, 0.7, 0.7, tr(TextId::VotePassed));
  } else {
    drawText(40, kPanelY, kRed, fontHandle(1), -1, 0.7, 0.7, tr(TextId::VoteRejected));
  }
  drawText(60, 210, kWhite, font0, -1, 1.0, 1.0, voteOutcomeText(view, game));
}

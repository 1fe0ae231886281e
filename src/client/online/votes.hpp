// The vote panel of an online game: what the server says about a running vote, the user's one
// answer by the vote keys, the vote sounds, and the panel at the left of the screen.
#pragma once
#include <cstdint>
#include <string>

#include "protocol/messages.hpp"

class Game;
struct InputState;

struct VoteView {
  int kind = 0;  // 0 nothing shown, else kVoteKick / kVoteRestart / kVoteDifficulty
  int starter = 0;
  int target = 0;
  int voters = 0, yes = 0, no = 0;
  int answered = 0;
  int result = 0;  // 0 none yet, 1 passed, −1 rejected, −2 and −3 further refusals
  int phase = 0;   // counts up from 1 while running, down from −1 after the result
  int lastYes = 0, lastNo = 0;
};

inline constexpr int kVoteShownAfterResult = 300;  // frames the result stays up
inline constexpr int kVoteQuestionAfterResult = 29;

// No vote on the panel any more.
void clearVote(VoteView& view);

// What the server says about a vote, to a panel.
void receiveVote(VoteView& view, const VoteOpen& m);
void receiveVote(VoteView& view, const VoteTally& m);
void receiveVote(VoteView& view, const VoteResult& m);

// The answer keys and the sounds, once a frame while online. Returns the answer to send (1 yes,
// 0 no), or −1 for none.
int stepVote(VoteView& view, const InputState& input, bool chatOpen);
// The panel, with the vote keys' names and the names of the game's players.
void drawVotePanel(const VoteView& view, const InputState& input, const Game& game);

// The panel's texts, by the names of the game's players in the slots.
std::string voteStarterText(const VoteView& v, const Game& game);
std::string voteQuestionText(const VoteView& v, const Game& game);
std::string voteOutcomeText(const VoteView& v, const Game& game);

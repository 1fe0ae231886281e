// One of the server's eight player slots: who is behind it and how their game stands.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "protocol/join_token.hpp"
#include "protocol/transport.hpp"
#include "server/miner_credit.hpp"
#include "server/miner_track.hpp"
#include "server/request_limits.hpp"

enum class SlotState : int { Free = 0, Connecting = 1, InGame = 2 };

struct PlayerSlot {
  int index = 0;
  std::string name;        // kept after the player leaves until the next one names the slot
  std::string askedName;   // the name the present player sent, before it was made unique
  bool named = false;      // the present player has sent a name
  bool announced = false;  // the others have been told the present player came
  SlotState state = SlotState::Free;
  bool present = false;  // the last PlayerState said the player takes part in the world
  int ping = 0;
  int32_t lastHeard = 0;  // clock milliseconds of the last datagram from the slot's endpoint
  NetAddress endpoint;
  int hitPoints = 0;  // sixteenths, from the last PlayerState; only its sign is used
  bool defeated = false;
  bool reachedBottom = false;
  int voteState = 0;              // 0 not a participant, 1 eligible, 2 voted yes, 3 voted no
  int frenzy = 0;                 // frames of frenzy the last PlayerState carried, for the blast bonus
  bool heartbeatAnswered = true;  // the latest Heartbeat's reply has been counted
  // The client has answered a Heartbeat of the current game, so it has left the one before:
  // until then its states and defeats still describe the ended game and must not touch this one.
  bool followsGame = true;
  // The client answered a Heartbeat of the game's end, so it knows the game ended.
  bool sawGameEnd = true;

  // Guards against a source that is not a player, or a player who floods or claims what its
  // miner could not have done.
  int32_t joinedAt = 0;  // clock milliseconds of the granted JoinRequest
  // The endpoint has sent something besides JoinRequest: it answers, so it is no forged source
  // that only reflects what the server sends.
  bool spoke = false;
  JoinToken token{};         // the token its JoinReply carried
  bool tokenClient = false;  // it echoed the token: a NameAnnounce or Leave without it is forged
  int32_t lastStateAt = 0;   // clock milliseconds of its last PlayerState (or of its admission)
  TokenBucket mapRequests{0, 0, 0};
  int droppedMaps = 0;
  MinerTrack track;
  MinerCredit credit;
  TokenBucket resyncs{0, 0, 0};  // bands sent again after refused claims
  int refusedClaims = 0;
  int refusedPositions = 0;  // states not relayed: in rock or out of reach; no claim against anyone
  int resentBands = 0;       // bands sent again to bring a refused claim's cells back
  int refusedLogged = 0;  // refusedClaims when the last line about them was logged
  int32_t refusedLoggedAt = 0;
  std::array<int32_t, 5> chatTimes{};  // when the last five chat lines came, oldest replaced first
  int chatNext = 0;
  int32_t mutedAt = 0;
  bool muted = false;
  int mutedLines = 0;  // lines dropped while muted, since the slot was taken

  bool occupied() const { return state != SlotState::Free; }
  bool inGame() const { return state == SlotState::InGame; }
  // Counts toward "everyone is down" unless this holds.
  bool active() const { return inGame() && present && !defeated; }
};

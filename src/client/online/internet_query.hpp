// Asking the servers of a master's list ourselves: an InfoRequest to each in turn, rationed to
// kMaxInFlight unanswered at once and kMaxPerSecond a second, so a list of thousands never
// floods the player's line; the answers give each row its ping and fresh figures.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

#include "client/online/master_list.hpp"
#include "client/online/server_query.hpp"

class InternetQuery {
 public:
  static constexpr int kMaxInFlight = 50;
  static constexpr int kMaxPerSecond = 200;
  static constexpr int kNoAnswerAfterMs = 3000;
  static constexpr int kPassEveryMs = 60000;  // a new pass over the whole list

  explicit InternetQuery(Clock& clock) : clock_(clock) {}

  // The master's list; rows of addresses already known keep what they know, the others show
  // the master's figures until they answer.
  void setEntries(const std::vector<MasterEntry>& entries);
  // A new pass from the first row, now.
  void refresh();
  // Once a frame while the rows are shown: marks silent servers and sends what the ration allows.
  void step(const std::function<void(const NetAddress&)>& send);
  // An InfoReply that arrived; true when it answers a request still out to one of the rows.
  bool takeAnswer(const NetAddress& from, const InfoReply& info, int32_t arrived);

  const std::vector<ServerRow>& rows() const { return rows_; }
  int inFlight() const { return inFlight_; }

 private:
  static uint64_t key(const NetAddress& a);
  void markSilence(int32_t now);

  Clock& clock_;
  std::vector<ServerRow> rows_;
  std::unordered_map<uint64_t, size_t> byAddress_;
  std::deque<size_t> waiting_;  // rows asked and not yet answered, oldest request first
  std::deque<int32_t> sentAt_;  // the requests of the last second
  int inFlight_ = 0;
  size_t next_ = 0;  // the next row of this pass
  int32_t passStart_ = 0;
  bool passEver_ = false;
};

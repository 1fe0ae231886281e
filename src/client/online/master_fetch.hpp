// Getting the Internet section's list off the frame: a worker reads the copy kept from the last
// run, then asks each master in turn until one gives a list, and hands each finished list over
// once. It shares nothing else with the game.
#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/online/master_list.hpp"
#include "platform/http.hpp"

class MasterFetch {
 public:
  static constexpr int kTimeoutMs = 10000;  // for each master

  // One GET; tests stand in for the network.
  using Getter = std::function<plat::HttpReply(const std::string& url, const std::atomic<bool>& cancel)>;

  struct Result {
    std::vector<MasterEntry> entries;
    bool old = false;                // the kept copy, not yet refreshed
    bool failed = false;             // no master gave a list (entries empty)
    std::string from;                // the master that gave it
    std::vector<std::string> notes;  // what went wrong on the way, for the frame to log
  };

  MasterFetch();
  ~MasterFetch();
  MasterFetch(const MasterFetch&) = delete;
  MasterFetch& operator=(const MasterFetch&) = delete;

  // nullptr: the real HTTP(S) fetch again.
  void setGetter(Getter g);
  // Starts a fetch from urls (none: only the kept copy is read) unless one runs. keptPath is
  // where the list is kept between runs ("" for none); readKept reads it first.
  void start(const std::vector<std::string>& urls, const std::string& keptPath, bool readKept);
  bool running() const;
  // The next list finished and not yet taken, oldest first.
  std::optional<Result> take();
  // Stops the worker (it gives up within a moment) and waits for it.
  void cancel();

 private:
  void work(std::vector<std::string> urls, std::string keptPath, bool readKept);
  void hand(Result r);

  Getter getter_;
  std::thread worker_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> running_{false};
  mutable std::mutex mutex_;
  std::vector<Result> ready_;
};

// Dolvek_Master's logic apart from its sockets and loop: the list, its log, the operator's
// commands and bans, and the published document (for HTTP and for the --out file).
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "master/master_config.hpp"
#include "master/master_list.hpp"
#include "platform/http_list.hpp"
#include "server/request_limits.hpp"
#include "server/server_log.hpp"

struct MasterPaths {
  std::string saveDir = "./save";
  std::string logDir = "./log";
  std::string out;  // the published file, when one is asked for
};

class MasterService {
 public:
  MasterService(Clock& clock, Transport& transport, MasterTiming timing = {}, MasterPaths paths = {});

  // Reads the bans, opens the log and says how the list runs.
  void open(int port, bool allowPrivate);
  void handleDatagram(const NetAddress& from, Bytes bytes) { list_.handleDatagram(from, bytes); }
  // The list's step, and once a second the folded log lines and a new document when the list
  // changed. True when a new document was made.
  bool step();
  // help, status, list, ban IP, unban IP.
  void executeCommand(const std::string& line);
  void shutdown();

  // The current published document (never null once open).
  std::shared_ptr<const plat::HttpDocument> document() const { return document_; }
  // A line of the HTTP side's figures for status.
  void setHttpStatus(std::function<std::string()> f) { httpStatus_ = std::move(f); }

  MasterList& list() { return list_; }
  ServerLog& log() { return log_; }
  const MasterConfig& config() const { return config_; }

 private:
  void publish();
  void logRefusal(const NetAddress& from, Refusal why);
  void logFolded();
  void logStatus();
  void logEntries();
  void ban(const std::string& address, bool add);

  Clock& clock_;
  MasterPaths paths_;
  MasterList list_;
  ServerLog log_;
  MasterConfig config_;
  LogLineFolder refusalLog_{64};
  std::shared_ptr<const plat::HttpDocument> document_;
  uint64_t publishedChanges_ = ~uint64_t{0};
  int32_t lastSecond_ = 0;
  std::function<std::string()> httpStatus_;
};

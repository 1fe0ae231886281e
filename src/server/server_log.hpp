// The server's event log: time-stamped lines in a file per calendar day under ./log, and the
// newest 19 lines for the status window. Lines can also be echoed (headless runs print them).
// Writes are gathered and flushed once a frame, so a burst of events costs one write.
#pragma once
#include <cstdio>
#include <deque>
#include <functional>
#include <string>

#include "common/clock.hpp"
#include "common/datestamp.hpp"
#include "common/locale_language.hpp"

class ServerLog {
 public:
  static constexpr size_t kWindowLines = 19;

  explicit ServerLog(Clock& clock) : clock_(clock) {}
  ~ServerLog() { close(); }
  ServerLog(const ServerLog&) = delete;
  ServerLog& operator=(const ServerLog&) = delete;

  // Names and opens the file in folder (which must exist). From then on lines are kept, even
  // when the file itself could not be created.
  void open(const std::string& folder);
  void close();
  bool isOpen() const { return open_; }
  const std::string& path() const { return path_; }

  // Writes one event. Before open (and after close) nothing at all happens. Control characters
  // in the text become spaces, so one event is always one line.
  void log(const std::string& text);
  // Hands the lines gathered since the last flush to the file and the echo.
  void flush();

  // The start of the daily file's name ("server_" unless another program sets its own).
  void setFilePrefix(std::string prefix) { filePrefix_ = std::move(prefix); }

  // The language of the log's own lines (the change of file).
  void setLanguage(Language language) { language_ = language; }

  // Newest first, each "[hh:mm:ss] text".
  const std::deque<std::string>& windowLines() const { return window_; }

  // Called at each flush with the lines written since (UTF-8, each ending in a line break).
  void setEcho(std::function<void(const std::string&)> echo) { echo_ = std::move(echo); }

 private:
  LocalTime now() const;
  std::string nameFor(const LocalTime& t) const;
  void openFile();
  void writeLine(const LocalTime& t, const std::string& text);

  Clock& clock_;
  std::string folder_;
  std::string path_;
  std::string filePrefix_ = "server_";
  LocalTime named_{};
  std::FILE* file_ = nullptr;
  bool open_ = false;
  std::deque<std::string> window_;
  std::string fileBuffer_;  // Shift-JIS bytes not yet written
  std::string echoBuffer_;
  std::function<void(const std::string&)> echo_;
  Language language_ = Language::Japanese;
};

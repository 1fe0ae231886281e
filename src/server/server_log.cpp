// The daily server log file and the status window's tail of it.
#include "server/server_log.hpp"

#include <cstdio>

#include "common/sjis.hpp"
#include "server/safe_text.hpp"
#include "server/server_texts.hpp"

namespace {

// A frame that logs more than this writes early, so the buffer stays small.
constexpr size_t kFlushBytes = 64 * 1024;

}  // namespace

LocalTime ServerLog::now() const { return localTimeOf(static_cast<std::time_t>(clock_.unixSeconds())); }

std::string ServerLog::nameFor(const LocalTime& t) const { return folder_ + "/" + filePrefix_ + fileDateStamp(t) + ".log"; }

void ServerLog::openFile() { file_ = std::fopen(path_.c_str(), "wb"); }

void ServerLog::open(const std::string& folder) {
  close();
  folder_ = folder;
  named_ = now();
  path_ = nameFor(named_);
  openFile();
  open_ = true;
}

void ServerLog::close() {
  flush();
  if (file_) std::fclose(file_);
  file_ = nullptr;
  open_ = false;
}

void ServerLog::writeLine(const LocalTime& t, const std::string& text) {
  const std::string line = logLineStamp(t) + text;
  if (file_) fileBuffer_ += utf8ToSjis(line) + "\n";
  if (echo_) echoBuffer_ += line + "\n";
  if (fileBuffer_.size() + echoBuffer_.size() > kFlushBytes) flush();
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "[%02d:%02d:%02d] ", t.hour, t.minute, t.second);
  window_.push_front(stamp + text);
  if (window_.size() > kWindowLines) window_.pop_back();
}

void ServerLog::log(const std::string& text) {
  if (!open_) return;
  LocalTime t = now();
  if (t.day != named_.day) {
    // Only the day of the month is compared, so the same day a month later keeps the file.
    named_ = t;
    const std::string newPath = nameFor(t);
    writeLine(t, serverText(language_, ServerText::LogFileChanged, {newPath}));  // still into the old file
    flush();
    if (file_) std::fclose(file_);
    path_ = newPath;
    openFile();
  }
  writeLine(t, withoutControls(text));
}

void ServerLog::flush() {
  if (file_ && !fileBuffer_.empty()) {
    std::fwrite(fileBuffer_.data(), 1, fileBuffer_.size(), file_);
    std::fflush(file_);
  }
  fileBuffer_.clear();
  if (echo_ && !echoBuffer_.empty()) echo_(echoBuffer_);
  echoBuffer_.clear();
}

/*
 * Keeps the options file as its list of lines, so rewriting it reproduces every line that was not
 * changed, comments and unknown keys included. load fills the lines through parse and then
 * restores the path and write flag that parse clears. get, getAll and getInt scan every line for a
 * matching key. set edits the last matching line or appends one, then calls save, which writes the
 * whole text back only when a path is known and writing is allowed.
 */
#include "client/base/options/options_file.hpp"

#include <string>

#include "common/file_io.hpp"
#include "common/number_text.hpp"
#include "platform/system.hpp"

namespace {

// Strips spaces and tabs from both ends and carriage returns from the end, so "  volume = 3 \r"
// becomes "volume = 3".
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// The key of a "key=value" line, or empty for comments, headers and blank lines.
std::string_view keyOf(std::string_view line) {
  line = trim(line);
  // Lines starting with '#', ';' or '[' never match a key, even when they hold an '='.
  if (line.empty() || line.front() == '#' || line.front() == ';' || line.front() == '[') return {};
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  return trim(line.substr(0, eq));
}

// Everything after the first '=', trimmed, so "a = b = c" gives "b = c".
std::string_view valueOf(std::string_view line) { return trim(line.substr(line.find('=') + 1)); }

}  // namespace

void COptionsFile::load(const std::string& path) {
  lines_.clear();
  path_ = path;
  writable_ = true;
  FileRead file = readFileBounded(path);
  if (file.outcome == ReadOutcome::TooLarge) {
    plat::diagLog(fileReadNotice(path, file, "options start from their defaults"));
    return;  // a runaway file is replaced by ours at the next change
  }
  if (file.outcome == ReadOutcome::Unreadable) {
    writable_ = false;
    plat::diagLog(fileReadNotice(path, file, "options keep their defaults and the file is left as it is"));
    return;
  }
  // Other outcomes leave lines_ empty with path_ and writable_ still set, so the first set()
  // writes a new file.
  if (file.outcome != ReadOutcome::Read) return;
  // parse clears path_ and writable_, so both are put back afterwards; without this a loaded file
  // could never be saved.
  std::string keepPath = path_;
  parse(file.bytes);
  path_ = keepPath;
  writable_ = true;
}

void COptionsFile::parse(std::string_view text) {
  lines_.clear();
  path_.clear();
  writable_ = false;
  size_t start = 0;
  // Each '\n' ends a line, and a final newline adds no empty line: "a=1\n\n" gives the lines "a=1"
  // and "".
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.emplace_back(line);
    start = end + 1;
  }
}

std::string COptionsFile::text() const {
  std::string out;
  // Every line ends with '\n', the last one included, so the output ends in a newline even when
  // the parsed text did not.
  for (const std::string& line : lines_) out += line + "\n";
  return out;
}

std::optional<std::string> COptionsFile::get(std::string_view key) const {
  // The last line of a key wins, as a hand edit appended at the end would expect.
  std::optional<std::string> found;
  for (const std::string& line : lines_) {
    if (keyOf(line) == key) found = std::string(valueOf(line));
  }
  return found;
}

std::vector<std::string> COptionsFile::getAll(std::string_view key) const {
  std::vector<std::string> out;
  for (const std::string& line : lines_) {
    // Empty values are skipped, so a bare "key=" line adds nothing to the list.
    if (keyOf(line) == key && !valueOf(line).empty()) out.emplace_back(valueOf(line));
  }
  return out;
}

int COptionsFile::getInt(std::string_view key, int lo, int hi, int fallback) const {
  auto value = get(key);
  if (!value) return fallback;
  // At most 9 characters, so any value that passes fits in an int. A '-' is allowed only in first
  // place and not alone: "-5" passes, while "-", "+5" and "12-3" give fallback.
  bool digits = !value->empty() && value->size() <= 9;
  for (size_t i = 0; i < value->size(); ++i) {
    char c = (*value)[i];
    if (!((c >= '0' && c <= '9') || (i == 0 && c == '-' && value->size() > 1))) digits = false;
  }
  int n = digits ? parseInt(*value) : 0;
  if (!digits || n < lo || n > hi) {
    plat::diagLog("options.ini: " + std::string(key) + "=" + *value + " is not in " + std::to_string(lo) + "…" +
                  std::to_string(hi) + ", using " + std::to_string(fallback));
    return fallback;
  }
  return n;
}

bool COptionsFile::getBool(std::string_view key, bool fallback) const {
  // Only "0" and "1" are accepted; "2" or "true" give fallback and a log line.
  return getInt(key, 0, 1, fallback ? 1 : 0) != 0;
}

void COptionsFile::set(std::string_view key, std::string_view value) {
  std::string line = std::string(key) + "=" + std::string(value);
  std::string* last = nullptr;
  for (std::string& l : lines_) {
    // The last matching line is the one changed, which is the same line get() reads.
    if (keyOf(l) == key) last = &l;
  }
  if (last) {
    // The trimmed values are compared, so setting "3" on a line "key = 3" leaves it as written,
    // spacing included, and nothing is saved.
    if (valueOf(*last) == value) return;
    *last = line;
  } else {
    lines_.push_back(line);
  }
  save();
}

void COptionsFile::setInt(std::string_view key, int value) { set(key, std::to_string(value)); }

bool COptionsFile::save() const {
  // Text given to parse (no path) and a file that could not be read both return false here without
  // a log line.
  if (path_.empty() || !writable_) return false;
  if (!writeWholeFile(path_, text())) {
    plat::diagLog(path_ + ": could not be written");
    return false;
  }
  return true;
}

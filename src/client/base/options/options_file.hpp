// The player's preferences in save/options.ini (window, volumes, language, presence id …): a
// plain UTF-8 key=value file that this module alone reads and writes. Lines it does not know,
// comments included, are kept as they stand, so older and newer games can share one file.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class COptionsFile {
 public:
  // Reads the file at path; a missing file reads as empty. A file that exists but cannot be
  // read is left alone for the whole run: settings still change in memory, nothing is written.
  void load(const std::string& path);
  // Replaces the content with text, as if read from a file (no path: set() writes nothing).
  void parse(std::string_view text);
  std::string text() const;

  std::optional<std::string> get(std::string_view key) const;
  // Every non-empty value of a key that may be given more than once, in file order.
  std::vector<std::string> getAll(std::string_view key) const;
  // An integer in lo…hi or a 0/1 switch; an absent key gives fallback, a malformed or
  // out-of-range value gives fallback with a line in the diagnostic log.
  int getInt(std::string_view key, int lo, int hi, int fallback) const;
  bool getBool(std::string_view key, bool fallback) const;

  // Changes a key (appended when new) and writes the file at once when the value changed.
  void set(std::string_view key, std::string_view value);
  void setInt(std::string_view key, int value);
  void setBool(std::string_view key, bool value) { setInt(key, value ? 1 : 0); }

  // Writes the whole file atomically; false when it could not (or must not) be written.
  bool save() const;

 private:
  std::string path_;
  bool writable_ = false;
  std::vector<std::string> lines_;
};

// Where the options of a run are loaded from at start-up.
inline constexpr char kOptionsPath[] = "./save/options.ini";

// Whole-file reading and crash-safe whole-file writing.
#pragma once
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

// The file's bytes, or nothing when it cannot be opened.
std::optional<std::string> readWholeFile(const std::string& path);
// Reads f (opened for binary reading) to its end and closes it; nothing when f is null or a read
// fails.
std::optional<std::string> readWholeStream(std::FILE* f);

// What became of reading a file whose size is bounded.
enum class ReadOutcome {
  Read,        // bytes holds the whole file
  Missing,     // no such file: the caller starts from its defaults and may write the file
  Unreadable,  // it exists but could not be read (permissions, not a plain file, an I/O error)
  TooLarge,    // larger than the bound: not one of ours; read as if absent
};

struct FileRead {
  ReadOutcome outcome = ReadOutcome::Missing;
  std::string bytes;   // the content when outcome is Read
  std::string reason;  // what went wrong otherwise, for the diagnostic log
};

// Our settings and ranking files stay far below this; anything larger is not worth reading.
inline constexpr size_t kSettingsFileLimit = size_t{1} << 20;

// Reads a whole file of at most maxBytes. Never blocks on a pipe or device in the file's place
// and never reads more than maxBytes + 1 bytes, whatever the file claims its size is.
FileRead readFileBounded(const std::string& path, size_t maxBytes = kSettingsFileLimit);

// One diagnostic line about a file that was not Read or Missing, naming what happens next:
// "path: cannot be read (reason); <consequence>".
std::string fileReadNotice(const std::string& path, const FileRead& read, std::string_view consequence);

// Writes data to path through a temporary file in the same folder that is flushed and then
// renamed over the old file, so a crash or a full disk never leaves a half-written file:
// either the old content or the new one survives. Returns false (old file intact) on failure.
bool writeWholeFile(const std::string& path, std::string_view data);

// Creates a folder (one level); true when it exists afterwards.
bool ensureDirectory(const std::string& path);

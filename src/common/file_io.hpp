// Whole-file reading and crash-safe whole-file writing.
#pragma once
#include <optional>
#include <string>
#include <string_view>

// The file's bytes, or nothing when it cannot be opened.
std::optional<std::string> readWholeFile(const std::string& path);

// Writes data to path through a temporary file in the same folder that is flushed and then
// renamed over the old file, so a crash or a full disk never leaves a half-written file:
// either the old content or the new one survives. Returns false (old file intact) on failure.
bool writeWholeFile(const std::string& path, std::string_view data);

// Creates a folder (one level); true when it exists afterwards.
bool ensureDirectory(const std::string& path);

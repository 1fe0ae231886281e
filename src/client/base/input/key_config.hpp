// ./save/keyconf.ini: the two keyboard layouts, the pad buttons of the four input sources and
// the hot keys, read at start-up and written back at exit.
#pragma once
#include <string>

struct InputState;

// What the run knows of the file beyond the settings it holds.
struct KeyConfigFile {
  // The file that existed but could not be read in this run: it is never written over.
  std::string unreadablePath;
};

// Reads the file over the input's settings (what it cannot set keeps its value), then copies
// the layouts into the keyboard sources. A missing, unreadable or oversized file changes nothing;
// one that exists but cannot be read is said once in the diagnostic log, remembered in file and
// never written over.
void loadKeyConfig(KeyConfigFile& file, InputState& input, const std::string& path);
// Writes the input's settings as the whole file anew, atomically. False when it could not (or
// must not) be written.
bool saveKeyConfig(const KeyConfigFile& file, const InputState& input, const std::string& path);
// The file's text for the given settings.
std::string keyConfigText(const InputState& input);

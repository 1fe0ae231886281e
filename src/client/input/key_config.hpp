// ./save/keyconf.ini: the two keyboard layouts, the pad buttons of the four input sources and
// the hot keys, read at start-up and written back at exit.
#pragma once
#include <string>

// Reads the file over the current settings (what it cannot set keeps its value), then copies
// the layouts into the keyboard sources. A missing or unreadable file changes nothing.
void loadKeyConfig(const std::string& path);
// Writes the whole file anew, atomically. False when it could not be written.
bool saveKeyConfig(const std::string& path);
// The file's text for the current settings.
std::string keyConfigText();

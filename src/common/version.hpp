// The program version: also the protocol version and the saved= value of every settings file.
#pragma once
#include <string>

inline constexpr int kProgramVersion = 1210;

// "1.2.1.0"
std::string versionText();

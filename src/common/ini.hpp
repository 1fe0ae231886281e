// The settings-file rule shared by keyconf.ini, online.ini and server_config.ini: lines one by
// one, empty lines skipped, a line equal to a known section header selects that section, the
// first "=" splits key and value, and files are always rewritten whole.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct IniLine {
  int section;  // index into the headers given to readIni; -1 before any header
  std::string_view key;
  std::string_view value;
};

// Calls onLine for every key line of text. headers are compared with whole lines, exactly.
// When keyAfterFirstChar is set, an "=" in the first position does not make a key line.
void readIni(std::string_view text, const std::vector<std::string>& headers,
             const std::function<void(const IniLine&)>& onLine, bool keyAfterFirstChar = false);

// True when parseInt finds a number at the start of text (after blanks, with an optional sign),
// so that its 0 for "no number at all" can be told apart from a written 0.
bool startsWithNumber(std::string_view text);

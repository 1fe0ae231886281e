/*
 * Splits text into lines, tracks the current section by exact header match, and hands each key
 * line to the callback; key and value are views into text, so a callback must copy whatever it
 * keeps after the call.
 */
#include "common/ini.hpp"

void readIni(std::string_view text, const std::vector<std::string>& headers,
             const std::function<void(const IniLine&)>& onLine, bool keyAfterFirstChar) {
  int section = -1;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // After the last line pos can pass text.size(), and the loop condition then ends the scan.
    pos = end + 1;
    // A file saved on Windows ends its lines with CR LF; the CR is part of the line break.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    bool isHeader = false;
    // A header line never reaches onLine, even if it contains "=".
    for (size_t i = 0; i < headers.size(); ++i) {
      if (line == headers[i]) {
        section = static_cast<int>(i);
        isHeader = true;
        break;
      }
    }
    if (isHeader) continue;
    size_t eq = line.find('=');
    // Lines without "=" are dropped; "=x" is dropped under keyAfterFirstChar and otherwise gives
    // an empty key.
    if (eq == std::string_view::npos || (keyAfterFirstChar && eq == 0)) continue;
    onLine(IniLine{section, line.substr(0, eq), line.substr(eq + 1)});
  }
}

// Uses the same blank set and sign rule as parseInt, so the two agree on where a number starts: "
// -0" gives true, "-" and "x1" give false.
bool startsWithNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                             text[i] == '\v' || text[i] == '\f'))
    ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

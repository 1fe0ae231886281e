// Parses the sectioned text format every asset source uses.
#include "text_source.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Strips spaces, tabs and carriage returns from both ends; the file is opened in binary mode, so a
// CRLF line still ends in '\r' when it gets here. A line of only blanks becomes "", which
// readSource skips.
std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// A comment starts at a '#' that begins the line or follows white space, so colours and
// pixel rows never need escaping as long as they avoid '#'.
std::string stripComment(const std::string& s) {
  // Only a '#' at the start or after a space or tab opens a comment: "ff8000#x" stays whole, while
  // "a #x" becomes "a " and trim then removes the trailing space.
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '#' && (i == 0 || s[i - 1] == ' ' || s[i - 1] == '\t')) return s.substr(0, i);
  }
  return s;
}

}  // namespace

bool Section::has(const std::string& key) const {
  for (const auto& kv : keys)
    if (kv.first == key) return true;
  return false;
}

// Searches from the back, so a repeated key yields its last value: keys (noise,0.2),(noise,0.4)
// give "0.4". When the key is absent, fail throws, which is why no return follows it.
const std::string& Section::get(const std::string& key) const {
  for (auto it = keys.rbegin(); it != keys.rend(); ++it)
    if (it->first == key) return it->second;
  fail("missing key '" + key + "'");
}

// Returns by value because the fallback may be a temporary that would not outlive a reference.
std::string Section::get(const std::string& key, const std::string& fallback) const {
  return has(key) ? get(key) : fallback;
}

// The error context is the section's header position plus the key, e.g. "rocks.txt:12 noise".
double Section::num(const std::string& key) const {
  return parseNumber(get(key), file + ":" + std::to_string(line) + " " + key);
}

double Section::num(const std::string& key, double fallback) const {
  return has(key) ? num(key) : fallback;
}

// Every value for key in file order; an empty vector when the key never appears.
std::vector<std::string> Section::all(const std::string& key) const {
  std::vector<std::string> out;
  for (const auto& kv : keys)
    if (kv.first == key) out.push_back(kv.second);
  return out;
}

void Section::fail(const std::string& what) const {
  throw SourceError(file + ":" + std::to_string(line) + " [" + kind + " " + name + "]: " + what);
}

// Returns the first section matching both kind and name, so a later duplicate is never found; the
// pointer refers into sections and is only valid while that vector is unchanged.
const Section* SourceFile::find(const std::string& kind, const std::string& name) const {
  for (const auto& s : sections)
    if (s.kind == kind && s.name == name) return &s;
  return nullptr;
}

std::vector<const Section*> SourceFile::ofKind(const std::string& kind) const {
  std::vector<const Section*> out;
  for (const auto& s : sections)
    if (s.kind == kind) out.push_back(&s);
  return out;
}

SourceFile readSource(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SourceError("cannot open " + path);
  SourceFile file;
  file.path = path;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::string text = trim(stripComment(line));
    if (text.empty()) continue;
    // A bracketed line opens a section. Its first word is the kind and the second the name; any
    // further words are ignored, and "[ ]" has no words and throws.
    if (text.front() == '[' && text.back() == ']') {
      Section s;
      auto words = splitWords(text.substr(1, text.size() - 2));
      if (words.empty()) throw SourceError(path + ":" + std::to_string(number) + ": empty header");
      s.kind = words[0];
      s.name = words.size() > 1 ? words[1] : "";
      s.file = path;
      s.line = number;
      file.sections.push_back(std::move(s));
      continue;
    }
    // Key or raw lines need a section to belong to, so text before the first header is an error.
    if (file.sections.empty())
      throw SourceError(path + ":" + std::to_string(number) + ": text before the first section");
    Section& s = file.sections.back();
    size_t eq = text.find('=');
    // Only the first '=' splits, so a value may itself contain '='. A line starting with '=' has
    // eq 0 and is kept as a raw line.
    if (eq != std::string::npos && eq > 0) {
      s.keys.emplace_back(trim(text.substr(0, eq)), trim(text.substr(eq + 1)));
    } else {
      s.raw.push_back(text);
    }
  }
  return file;
}

std::vector<std::string> splitWords(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

double parseNumber(const std::string& text, const std::string& context) {
  char* end = nullptr;
  // The whole text must be consumed: "12px" stops strtod at 'p', and "" leaves end at the start;
  // both throw.
  double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0') throw SourceError(context + ": not a number: '" + text + "'");
  return v;
}

// Only 6 or 8 hex digits pass. A 6-digit colour gets an opaque alpha appended: "ff8000" becomes
// 0xff8000ff.
uint32_t parseColour(const std::string& text, const std::string& context) {
  if (text.size() != 6 && text.size() != 8) throw SourceError(context + ": not a colour: '" + text + "'");
  char* end = nullptr;
  unsigned long v = std::strtoul(text.c_str(), &end, 16);
  if (*end != '\0') throw SourceError(context + ": not a colour: '" + text + "'");
  if (text.size() == 6) v = (v << 8) | 0xff;
  return static_cast<uint32_t>(v);
}

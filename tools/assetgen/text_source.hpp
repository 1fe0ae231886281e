// Reader for the asset sources: plain text split into [kind name] sections holding
// "key = value" lines and raw lines (pixel rows, note tokens).
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Section {
  std::string kind;
  std::string name;
  std::string file;
  int line = 0;
  std::vector<std::pair<std::string, std::string>> keys;  // in file order, repeats allowed
  std::vector<std::string> raw;                           // lines without "=" in file order

  bool has(const std::string& key) const;
  // The last value given for key; throws when absent and no fallback is given.
  const std::string& get(const std::string& key) const;
  std::string get(const std::string& key, const std::string& fallback) const;
  double num(const std::string& key) const;
  double num(const std::string& key, double fallback) const;
  std::vector<std::string> all(const std::string& key) const;
  [[noreturn]] void fail(const std::string& what) const;
};

struct SourceFile {
  std::string path;
  std::vector<Section> sections;
  const Section* find(const std::string& kind, const std::string& name) const;
  std::vector<const Section*> ofKind(const std::string& kind) const;
};

SourceFile readSource(const std::string& path);

// Small value parsers shared by every generator.
std::vector<std::string> splitWords(const std::string& text);
double parseNumber(const std::string& text, const std::string& context);
// "rrggbb" or "rrggbbaa" in hex.
uint32_t parseColour(const std::string& text, const std::string& context);

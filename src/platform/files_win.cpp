// Folder listing on Windows (FindFirstFileW over UTF-8 paths) and the wildcard match the
// loaders use ("*" any run, "?" one character, "[…]" a set), case-sensitive as on Linux.
#include <windows.h>

#include <algorithm>

#include "platform/files.hpp"
#include "platform/win_utf8.hpp"

namespace plat {
namespace {

// A "[…]" set at pattern[p] (p on the "["); sets *end past the "]". False when unterminated.
bool matchSet(const std::string& pattern, size_t p, char c, bool* matched, size_t* end) {
  size_t i = p + 1;
  // A "!" or "^" right after "[" negates the set.
  bool negate = i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^');
  if (negate) ++i;
  bool hit = false;
  bool first = true;
  // The first character of the set is taken literally even when it is "]", so "[]a]" matches "]"
  // or "a".
  for (; i < pattern.size() && (first || pattern[i] != ']'); ++i, first = false) {
    // A range needs something other than "]" after its "-": "[a-c]" matches 'b', while "[a-]"
    // matches 'a' or '-'.
    if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
      if (c >= pattern[i] && c <= pattern[i + 2]) hit = true;
      i += 2;
    } else if (pattern[i] == c) {
      hit = true;
    }
  }
  // Without a closing "]", the caller treats the "[" as an ordinary character.
  if (i >= pattern.size()) return false;
  *matched = hit != negate;
  *end = i + 1;
  return true;
}

bool matchFrom(const std::string& pattern, size_t p, const std::string& name, size_t n) {
  while (p < pattern.size()) {
    char pc = pattern[p];
    if (pc == '*') {
      while (p < pattern.size() && pattern[p] == '*') ++p;
      // A run of stars acts as one star, and a trailing one matches whatever is left of name.
      if (p == pattern.size()) return true;
      // Tries each split of the rest of name, from zero characters up to all of them.
      for (size_t k = n; k <= name.size(); ++k)
        if (matchFrom(pattern, p, name, k)) return true;
      return false;
    }
    // Every token other than a star needs one character of name.
    if (n >= name.size()) return false;
    if (pc == '?') {
      ++p;
      ++n;
      continue;
    }
    if (pc == '[') {
      bool matched = false;
      size_t end = 0;
      if (matchSet(pattern, p, name[n], &matched, &end)) {
        if (!matched) return false;
        p = end;
        ++n;
        continue;
      }
    }
    // A backslash makes the next character literal; a trailing backslash matches itself.
    if (pc == '\\' && p + 1 < pattern.size()) pc = pattern[++p];
    if (pc != name[n]) return false;
    ++p;
    ++n;
  }
  return n == name.size();
}

}  // namespace

bool wildcardMatch(const std::string& pattern, const std::string& name) { return matchFrom(pattern, 0, name, 0); }

std::vector<DirEntry> listDirectory(const std::string& folder, const std::string& pattern) {
  std::vector<DirEntry> out;
  WIN32_FIND_DATAW found;
  // Lists everything and filters here, so matching follows wildcardMatch and not the system's
  // case-insensitive patterns.
  HANDLE h = FindFirstFileW(win::widen(folder + "/*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    std::string name = win::narrow(found.cFileName);
    // In a do-while loop, continue still runs FindNextFileW, so a skipped entry does not end the
    // listing.
    if (name == "." || name == "..") continue;
    if (!wildcardMatch(pattern, name)) continue;
    out.push_back({name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(h, &found));
  FindClose(h);
  // Sorted by the byte order of the UTF-8 names, as on Linux.
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return out;
}

PathKind pathKind(const std::string& path) {
  DWORD attributes = GetFileAttributesW(win::widen(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder : PathKind::File;
}

}  // namespace plat

// Shift-JIS (code page 932) conversion through the Windows API, one character at a time so that
// what code page 932 cannot hold becomes "?" and invalid bytes become U+FFFD, as on Linux.
#include <windows.h>

#include "common/sjis.hpp"

namespace {

constexpr UINT kCp932 = 932;
const char* const kReplacementUtf8 = "\xEF\xBF\xBD";

// The UTF-8 sequence at in[0…] as a code point and its length; false for a malformed sequence,
// with len set to the bytes to skip (the lead byte and its well-formed continuation bytes).
bool decodeUtf8(std::string_view in, char32_t* cp, size_t* len) {
  unsigned char c = static_cast<unsigned char>(in[0]);
  size_t need = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
  if (need == 1) {
    *cp = c;
    *len = 1;
    return true;
  }
  size_t k = 1;
  while (k < need && k < in.size() && (static_cast<unsigned char>(in[k]) & 0xC0) == 0x80) ++k;
  *len = need == 0 ? 1 : k;
  if (need == 0 || k < need || c > 0xF4) return false;
  char32_t v = c & (0xFF >> (need + 1));
  for (size_t i = 1; i < need; ++i) v = (v << 6) | (static_cast<unsigned char>(in[i]) & 0x3F);
  static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < kMin[need] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
  *cp = v;
  return true;
}

void appendUtf8(std::string& out, const wchar_t* w, int n) {
  char buf[16];
  int got = WideCharToMultiByte(CP_UTF8, 0, w, n, buf, sizeof buf, nullptr, nullptr);
  if (got > 0)
    out.append(buf, static_cast<size_t>(got));
  else
    out.append(kReplacementUtf8);
}

}  // namespace

std::string utf8ToSjis(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t cp = 0;
    size_t len = 1;
    bool ok = decodeUtf8(utf8, &cp, &len);
    utf8.remove_prefix(len);
    if (!ok) {
      out += '?';
      continue;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
      continue;
    }
    // Code page 932 has nothing outside the basic plane.
    if (cp > 0xFFFF) {
      out += '?';
      continue;
    }
    wchar_t w = static_cast<wchar_t>(cp);
    char buf[4];
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, &w, 1, buf, sizeof buf, nullptr, &usedDefault);
    if (n <= 0 || usedDefault)
      out += '?';
    else
      out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

std::string sjisToUtf8(std::string_view sjis) {
  std::string out;
  out.reserve(sjis.size() * 3 / 2);
  size_t i = 0;
  while (i < sjis.size()) {
    unsigned char c = static_cast<unsigned char>(sjis[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // A lead byte takes the next byte with it; a pair that does not convert, or a lead byte
    // at the end, is replaced and only the lead byte is skipped.
    int width = IsDBCSLeadByteEx(kCp932, c) ? 2 : 1;
    wchar_t w[2];
    int n = 0;
    if (i + width <= sjis.size()) n = MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, sjis.data() + i, width, w, 2);
    if (n <= 0) {
      out.append(kReplacementUtf8);
      ++i;
      continue;
    }
    appendUtf8(out, w, n);
    i += static_cast<size_t>(width);
  }
  return out;
}

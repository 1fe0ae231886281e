#include "common/sjis.hpp"

#include <iconv.h>

#include <cerrno>

namespace {

// Converts with iconv; on a character that cannot be converted writes replacement, skips one
// input unit (a whole UTF-8 character, or one byte of Shift-JIS) and carries on.
std::string convert(std::string_view in, const char* to, const char* from, std::string_view replacement,
                    bool inputIsUtf8) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::string out;
  out.reserve(in.size() * 2);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buf[1024];
  while (srcLeft > 0) {
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buf, static_cast<size_t>(dst - buf));
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL: replace one character (or one byte) and go on.
    out.append(replacement);
    size_t skip = 1;
    if (inputIsUtf8) {
      unsigned char c = static_cast<unsigned char>(*src);
      if (c >= 0xF0) skip = 4;
      else if (c >= 0xE0) skip = 3;
      else if (c >= 0xC0) skip = 2;
      // Skip only over well-formed continuation bytes.
      size_t k = 1;
      while (k < skip && k < srcLeft && (static_cast<unsigned char>(src[k]) & 0xC0) == 0x80) ++k;
      skip = k;
    }
    if (skip > srcLeft) skip = srcLeft;
    src += skip;
    srcLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  char* dst = buf;
  size_t dstLeft = sizeof buf;
  iconv(cd, nullptr, nullptr, &dst, &dstLeft);
  out.append(buf, static_cast<size_t>(dst - buf));
  iconv_close(cd);
  return out;
}

}  // namespace

std::string utf8ToSjis(std::string_view utf8) { return convert(utf8, "CP932", "UTF-8", "?", true); }

std::string sjisToUtf8(std::string_view sjis) {
  return convert(sjis, "UTF-8", "CP932", "\xEF\xBF\xBD", false);
}

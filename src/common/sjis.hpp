// The one boundary between our UTF-8 strings and the Shift-JIS (CP932) bytes of the wire, the
// settings files and the logs. Characters CP932 cannot hold become "?"; invalid bytes become U+FFFD.
#pragma once
#include <string>
#include <string_view>

std::string utf8ToSjis(std::string_view utf8);
std::string sjisToUtf8(std::string_view sjis);

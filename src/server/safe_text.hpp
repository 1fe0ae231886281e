// Texts that come from players or the operator's terminal, made safe to write on one line:
// names, chat lines and console input must not start forged lines in the log, the terminal
// or the status window.
#pragma once
#include <string>
#include <string_view>

// Every control character (C0, DEL, C1 and the Unicode line and paragraph separators) of a
// UTF-8 text becomes a space; everything else is kept byte for byte.
std::string withoutControls(std::string_view utf8);

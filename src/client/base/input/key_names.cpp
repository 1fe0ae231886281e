// The names shown for key codes on the configuration screen and accepted by input scripts.
#include <map>
#include <string>

#include "client/base/input/input.hpp"

namespace {
// The table is built by the lambda on the first call and kept as a function-local static; later
// calls return the same map. Any code that has no entry here is simply absent.
const std::map<int, std::string>& names() {
  static const std::map<int, std::string> table = [] {
    std::map<int, std::string> t;
    const char* digits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    // The digits go to codes 2 to 11 in keyboard order, so "0" is code 11, not code 2.
    for (int i = 0; i < 10; ++i) t[2 + i] = digits[i];
    const char* top = "QWERTYUIOP";
    // The three letter rows start at codes 16, 30 and 44, one code per letter: "Q" is 16, "A" is
    // 30 and "Z" is 44.
    for (int i = 0; i < 10; ++i) t[16 + i] = std::string(1, top[i]);
    const char* home = "ASDFGHJKL";
    for (int i = 0; i < 9; ++i) t[30 + i] = std::string(1, home[i]);
    const char* bottom = "ZXCVBNM";
    for (int i = 0; i < 7; ++i) t[44 + i] = std::string(1, bottom[i]);
    const char* functionKeys[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"};
    // F1 to F10 take codes 59 to 68. F11 and F12 are not in this run and are set below at 87 and
    // 88.
    for (int i = 0; i < 10; ++i) t[59 + i] = functionKeys[i];
    t[1] = "Escape";
    t[12] = "- (haifun)";
    t[14] = "BackSpace";
    t[15] = "Tab";
    t[26] = "[";
    t[27] = "]";
    t[28] = "Enter(Return)";
    t[29] = "Control(Left)";
    t[39] = ";";
    t[42] = "Shift(Left)";
    t[43] = "Backslash";
    t[51] = ", (Comma)";
    t[52] = ". (Period)";
    t[53] = "/";
    t[54] = "Shift(Right)";
    t[55] = "Num *";
    t[56] = "Alt(Left)";
    t[57] = "Space";
    t[71] = "Num 7";
    t[72] = "Num 8";
    t[73] = "Num 9";
    t[74] = "Num -";
    t[75] = "Num 4";
    t[76] = "Num 5";
    t[77] = "Num 6";
    t[78] = "Num +";
    t[79] = "Num 1";
    t[80] = "Num 2";
    t[81] = "Num 3";
    t[82] = "Num 0";
    t[83] = "Num .";
    t[87] = "F11";
    t[88] = "F12";
    t[125] = "\\";
    t[144] = "^";
    t[145] = "@";
    t[146] = ":";
    t[156] = "Num Enter";
    t[157] = "Control(Right)";
    t[181] = "Num /";
    t[184] = "Alt(Right)";
    t[199] = "Home";
    t[200] = "Up Arrow";
    t[201] = "Page Up";
    t[203] = "Left Arrow";
    t[205] = "Right Arrow";
    t[207] = "End";
    t[208] = "Down Arrow";
    t[209] = "Page Down";
    t[210] = "Insert";
    t[211] = "Delete";
    return t;
  }();
  return table;
}
}  // namespace

// A code without an entry gives "(undef?)", so an unbound or unknown code still shows something.
std::string keyName(int code) {
  auto it = names().find(code);
  return it == names().end() ? "(undef?)" : it->second;
}

// The search scans in ascending code order and needs an exact, case-sensitive match; it gives −1
// when no name matches. "(undef?)" is not in the table, so the name shown for an unknown code does
// not read back.
int keyCodeByName(const std::string& name) {
  for (const auto& [code, n] : names()) {
    if (n == name) return code;
  }
  return -1;
}

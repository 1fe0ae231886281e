// One-line text boxes with the keyboard: typing, IME composition, caret, Enter to finish and
// Escape to cancel. Text is UTF-8; the length limit counts characters (code points).
#pragma once
#include <string>

namespace plat {

// maxChars: the longest text in characters; cancelable: Escape ends with "cancelled";
// singleByte: ASCII only; digitsOnly: 0–9 only. Returns a handle or −1.
int makeTextBox(int maxChars, bool cancelable, bool singleByte, bool digitsOnly);
void deleteTextBox(int handle);
// The box that receives typing (0: none).
void setActiveTextBox(int handle);
int activeTextBox();
// 0 still editing, 1 finished with Enter, 2 cancelled, −1 no such box.
int textBoxState(int handle);
std::string textBoxText(int handle);
void setTextBoxText(int handle, const std::string& text);
// The text being composed by the input method, and the caret position in bytes of text.
std::string textBoxComposition(int handle);
int textBoxCaret(int handle);
// Restarts editing of a finished or cancelled box.
void reopenTextBox(int handle);

// Scripted typing: committed to the active box as if typed. "\n" finishes it, "\x1b" cancels it.
void typeIntoActiveBox(const std::string& text);
// Scripted editing keys (kit codes): Enter and keypad Enter finish, Escape cancels, BackSpace
// deletes before the caret.
void pressKeyInActiveBox(int code);

}  // namespace plat

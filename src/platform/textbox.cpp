/*
 * Keeps one-line text boxes in a map keyed by handles counted up from 1, with at most one active
 * box, which SDL events edit once the first box has registered the event listener. Typed, scripted
 * or replaced text all goes through insertText, which filters characters, applies the character
 * limit and stops at a line break or Escape. Editing keys move a byte caret along UTF-8 character
 * boundaries. A box's state leaves 0 only through Enter or Escape; after that, events and scripted
 * input ignore it until reopenTextBox sets it back to 0.
 */
#include "platform/textbox.hpp"

#include <SDL.h>

#include <map>

#include "platform/events.hpp"

namespace plat {
namespace {

// The caret is a byte offset into text, not a character count; state is 0 while editing, 1 when
// finished and 2 when cancelled.
struct TextBox {
  int maxChars = 0;
  bool cancelable = false, singleByte = false, digitsOnly = false;
  std::string text, composition;
  int caret = 0;
  int state = 0;
};

std::map<int, TextBox> boxes;
int nextHandle = 1;
int active = 0;
bool listening = false;

// Byte length of a UTF-8 sequence, read from its lead byte; an ASCII byte or a stray continuation
// byte counts as 1.
size_t utf8Len(unsigned char c) { return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1; }

// Counts code points by skipping continuation bytes (10xxxxxx): "aé" is 3 bytes but 2 characters.
int charCount(const std::string& s) {
  int n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Inserts at the caret one character at a time, skipping control characters and whatever the box's
// filters reject. A line break finishes and Escape (when cancelable) cancels; either one drops the
// rest of the input. With maxChars 3 and text "ab", inserting "cde" adds only "c".
void insertText(TextBox& b, const std::string& in) {
  size_t i = 0;
  while (i < in.size()) {
    size_t n = utf8Len(static_cast<unsigned char>(in[i]));
    std::string ch = in.substr(i, n);
    i += n;
    if (ch == "\n" || ch == "\r") {
      b.state = 1;
      return;
    }
    if (ch == "\x1b") {
      if (b.cancelable) b.state = 2;
      return;
    }
    if (static_cast<unsigned char>(ch[0]) < 0x20) continue;
    if (b.singleByte && ch.size() != 1) continue;
    if (b.digitsOnly && !(ch[0] >= '0' && ch[0] <= '9')) continue;
    // The limit counts characters: a Japanese name holds as many as a Latin one. Every field
    // the text goes on to has room for two Shift-JIS bytes a character.
    if (charCount(b.text) >= b.maxChars) continue;
    b.text.insert(static_cast<size_t>(b.caret), ch);
    b.caret += static_cast<int>(ch.size());
  }
}

// Start of the character before pos: with "aé" (bytes 61 C3 A9) and pos 3, it steps back past A9
// and returns 1.
int prevCharStart(const std::string& s, int pos) {
  if (pos <= 0) return 0;
  --pos;
  while (pos > 0 && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) --pos;
  return pos;
}

// Editing keys act only while no input-method composition is open, so keys the input method uses
// do not also edit or finish the box.
void onEvent(const SDL_Event& e) {
  auto it = boxes.find(active);
  if (it == boxes.end() || it->second.state != 0) return;
  TextBox& b = it->second;
  if (e.type == SDL_TEXTINPUT) {
    // Committed text ends any composition.
    b.composition.clear();
    insertText(b, e.text.text);
  } else if (e.type == SDL_TEXTEDITING) {
    b.composition = e.edit.text;
  } else if (e.type == SDL_KEYDOWN && b.composition.empty()) {
    switch (e.key.keysym.sym) {
      case SDLK_RETURN:
      case SDLK_KP_ENTER: b.state = 1; break;
      case SDLK_ESCAPE:
        if (b.cancelable) b.state = 2;
        break;
      case SDLK_BACKSPACE:
        if (b.caret > 0) {
          int s = prevCharStart(b.text, b.caret);
          b.text.erase(s, b.caret - s);
          b.caret = s;
        }
        break;
      case SDLK_DELETE:
        if (b.caret < static_cast<int>(b.text.size())) {
          size_t n = utf8Len(static_cast<unsigned char>(b.text[b.caret]));
          b.text.erase(b.caret, n);
        }
        break;
      case SDLK_LEFT: b.caret = prevCharStart(b.text, b.caret); break;
      case SDLK_RIGHT:
        if (b.caret < static_cast<int>(b.text.size()))
          b.caret += static_cast<int>(utf8Len(static_cast<unsigned char>(b.text[b.caret])));
        break;
      case SDLK_HOME: b.caret = 0; break;
      case SDLK_END: b.caret = static_cast<int>(b.text.size()); break;
      default: break;
    }
  }
}

// Registers onEvent once, when the first box is made.
void listen() {
  if (listening) return;
  listening = true;
  detail::addEventListener(onEvent);
}

}  // namespace

int makeTextBox(int maxChars, bool cancelable, bool singleByte, bool digitsOnly) {
  listen();
  TextBox b;
  b.maxChars = maxChars;
  b.cancelable = cancelable;
  b.singleByte = singleByte;
  b.digitsOnly = digitsOnly;
  // Handles are never reused, so a deleted box's handle stays invalid.
  int h = nextHandle++;
  boxes[h] = b;
  return h;
}

void deleteTextBox(int handle) {
  boxes.erase(handle);
  // Deleting the active box also stops SDL text input, through setActiveTextBox.
  if (active == handle) setActiveTextBox(0);
}

// An unknown handle leaves no box active. SDL text input is switched only when the video subsystem
// is up, so the scripted calls work without a window.
void setActiveTextBox(int handle) {
  active = boxes.count(handle) ? handle : 0;
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    if (active) SDL_StartTextInput();
    else SDL_StopTextInput();
  }
}

int activeTextBox() { return active; }

int textBoxState(int handle) {
  auto it = boxes.find(handle);
  return it == boxes.end() ? -1 : it->second.state;
}

std::string textBoxText(int handle) {
  auto it = boxes.find(handle);
  return it == boxes.end() ? std::string() : it->second.text;
}

// Goes through insertText, so the filters and the limit apply and the caret ends after the text.
// The state is 0 during the insert and then restored, so a line break or Escape in text only cuts
// the text short.
void setTextBoxText(int handle, const std::string& text) {
  auto it = boxes.find(handle);
  if (it == boxes.end()) return;
  it->second.text.clear();
  it->second.caret = 0;
  int state = it->second.state;
  it->second.state = 0;
  insertText(it->second, text);
  it->second.state = state;
}

std::string textBoxComposition(int handle) {
  auto it = boxes.find(handle);
  return it == boxes.end() ? std::string() : it->second.composition;
}

int textBoxCaret(int handle) {
  auto it = boxes.find(handle);
  return it == boxes.end() ? 0 : it->second.caret;
}

void reopenTextBox(int handle) {
  auto it = boxes.find(handle);
  if (it != boxes.end()) it->second.state = 0;
}

void typeIntoActiveBox(const std::string& text) {
  auto it = boxes.find(active);
  if (it == boxes.end() || it->second.state != 0) return;
  insertText(it->second, text);
}

void pressKeyInActiveBox(int code) {
  auto it = boxes.find(active);
  if (it == boxes.end() || it->second.state != 0) return;
  TextBox& b = it->second;
  // Codes 28 and 156 finish, 1 cancels when cancelable, 14 deletes the character before the caret;
  // any other code does nothing.
  switch (code) {
    case 28:
    case 156: b.state = 1; break;
    case 1:
      if (b.cancelable) b.state = 2;
      break;
    case 14:
      if (b.caret > 0) {
        int start = prevCharStart(b.text, b.caret);
        b.text.erase(start, b.caret - start);
        b.caret = start;
      }
      break;
    default: break;
  }
}

}  // namespace plat

// The online screens' key inputs over the platform's text boxes.
#include "client/online/text_field.hpp"

#include <algorithm>

#include "client/base/assets/text.hpp"
#include "client/base/lang/texts.hpp"
#include "platform/draw.hpp"
#include "platform/text.hpp"
#include "platform/textbox.hpp"

namespace {
constexpr plat::Color kWhite = plat::rgb(255, 255, 255);
// Colour of the characters-left note drawn under the box's right end once few characters remain.
constexpr plat::Color kLimitColour = plat::rgb(255, 220, 90);
// The characters left are shown from this many on.
constexpr int kShowRemainingFrom = 10;
// The box reaches this many pixels beyond the text area on both sides, and the characters-left
// note is placed from the box's outer right edge.
constexpr int kBoxPadding = 6;

// In UTF-8 a continuation byte has 10 in its top two bits, e.g. 0xA9 & 0xC0 == 0x80, so it never
// starts a character.
bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Counts only the bytes that start a character: "é" as 0xC3 0xA9 counts as 1, which is what
// maxChars_ limits.
int characterCount(const std::string& text) {
  int n = 0;
  for (char c : text) n += continuationByte(c) ? 0 : 1;
  return n;
}

// The byte where the character after `at` starts.
size_t nextCharacter(const std::string& text, size_t at) {
  // Steps past the byte at `at`, then past its continuation bytes; the result may equal
  // text.size().
  ++at;
  while (at < text.size() && continuationByte(text[at])) ++at;
  return at;
}
}  // namespace

// A handle of zero or below counts as no box, so a failed makeTextBox leaves exists() false and
// create() returns false.
bool TextField::create() {
  if (exists()) return true;
  handle_ = plat::makeTextBox(maxChars_, true, singleByte_, false);
  return exists();
}

// The handle is reset even when there was no box, so exists() is false afterwards either way.
void TextField::destroy() {
  if (exists()) plat::deleteTextBox(handle_);
  handle_ = -1;
}

void TextField::activate() {
  if (!create()) return;
  plat::reopenTextBox(handle_);
  plat::setActiveTextBox(handle_);
}

// Handle 0 is never one exists() accepts, so after this no field reports active().
void TextField::releaseKeyboard() { plat::setActiveTextBox(0); }

bool TextField::active() const { return exists() && plat::activeTextBox() == handle_; }

// State 1 confirms and 2 cancels; a negative state is also treated as a cancel, so the edit ends
// instead of staying in kEditing.
TextField::Result TextField::poll() {
  const int state = plat::textBoxState(handle_);
  if (state == 1) return kConfirmed;
  if (state == 2) return kCancelled;
  if (state < 0) return kCancelled;
  return kEditing;
}

std::string TextField::text() const { return plat::textBoxText(handle_); }

void TextField::setText(const std::string& text) {
  if (create()) plat::setTextBoxText(handle_, text);
}

void TextField::draw(int x, int y, int font, double scale, int align, int loopFrame) const {
  if (!exists()) return;
  const std::string text = plat::textBoxText(handle_);
  const std::string composing = plat::textBoxComposition(handle_);
  // Clamped so substr below never starts past the end of the text.
  const size_t caret = std::min<size_t>(static_cast<size_t>(plat::textBoxCaret(handle_)), text.size());
  const std::string before = text.substr(0, caret);
  // Blinks on frames 16 to 29 of every 30, and stays off while text is being composed, since the
  // composition sits at the caret.
  const bool caretOn = active() && composing.empty() && loopFrame % 30 > 15;
  const std::string shown = before + composing + (caretOn ? "|" : "") + text.substr(caret);
  drawText(x, y, kWhite, font, align, scale, scale, shown);
  if (composing.empty()) return;
  int dx, dy;
  textOffsets(font, align, scale, scale, shown, &dx, &dy);
  // x - dx undoes the shift drawText applied for the alignment, giving the string's left edge; the
  // underline starts after the text before the caret.
  const int from = x - dx + static_cast<int>(plat::textWidth(before, font) * scale);
  const int to = from + static_cast<int>(plat::textWidth(composing, font) * scale);
  plat::drawLine(from, y + dy, to, y + dy, kWhite);
}

int TextField::remaining() const {
  // Without a box nothing has been typed yet; the result never drops below 0 even if the text is
  // longer than the limit.
  if (!exists()) return maxChars_;
  return std::max(0, maxChars_ - characterCount(plat::textBoxText(handle_)));
}

void TextField::drawInBox(int left, int y, int width, int font, double scale, int loopFrame) const {
  if (!exists()) return;
  int dx = 0, dy = 0;
  // "Ag" has both an ascender and a descender, so dy is a half height that covers any line.
  textOffsets(font, -1, scale, scale, "Ag", &dx, &dy);
  // Descenders reach below the half height; above it the box stays close, clear of a label over it.
  const int top = y - dy - 2, bottom = y + dy + 7;
  // Black at alpha 150 of 255 dims what lies behind; blending is reset before the outline so it is
  // drawn opaque.
  plat::setBlend(plat::Blend::Alpha, 150);
  plat::fillRect(left - kBoxPadding, top, left + width + kBoxPadding, bottom, plat::rgb(0, 0, 0));
  plat::setBlend(plat::Blend::None, 255);
  plat::drawRectOutline(left - kBoxPadding, top, left + width + kBoxPadding, bottom, plat::rgb(160, 160, 160));

  const std::string text = plat::textBoxText(handle_);
  const std::string composing = plat::textBoxComposition(handle_);
  const size_t caret = std::min<size_t>(static_cast<size_t>(plat::textBoxCaret(handle_)), text.size());
  auto widthOf = [&](const std::string& s) { return plat::textWidth(s, font) * scale; };

  // Scroll: drop characters from the front until the text up to the caret fits, then show as
  // much after the caret as the box still holds.
  std::string before = text.substr(0, caret) + composing;
  size_t from = 0;
  while (from < before.size() && widthOf(before.substr(from)) > width - 2) from = nextCharacter(before, from);
  before = before.substr(from);
  std::string after = text.substr(caret);
  // Only after the caret is placed is the rest trimmed from its end, so the caret stays visible.
  while (!after.empty() && widthOf(before + after) > width) {
    size_t last = after.size() - 1;
    while (last > 0 && continuationByte(after[last])) --last;
    after.erase(last);
  }
  drawText(left, y, kWhite, font, -1, scale, scale, before + after);

  // `before` already holds the composition, so the caret sits after the text being composed.
  const int caretX = left + static_cast<int>(widthOf(before));
  if (!composing.empty()) {
    // The underline starts at the caret minus the composition's width, clamped to `left` when
    // scrolling has pushed part of it out of view.
    const int composeFrom = caretX - static_cast<int>(widthOf(composing));
    plat::drawLine(std::max(left, composeFrom), y + dy, caretX, y + dy, kWhite);
  }
  // On for 26 frames of every 40, and only while this box has the keyboard.
  if (active() && loopFrame % 40 < 26) plat::fillRect(caretX, y - dy, caretX + 2, y + dy, kWhite);

  const int charsLeft = remaining();
  // Shown once 10 or fewer characters remain.
  if (charsLeft <= kShowRemainingFrom) {
    drawText(left + width + kBoxPadding, bottom + 8, kLimitColour, fontHandle(0), 1, 0.8, 0.8,
             tr(TextId::ChatCharsLeft, {std::to_string(charsLeft)}));
  }
}

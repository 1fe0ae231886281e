// The online screens' key inputs over the platform's text boxes.
#include "client/online/text_field.hpp"

#include <algorithm>

#include "client/assets/text.hpp"
#include "platform/draw.hpp"
#include "platform/text.hpp"
#include "platform/textbox.hpp"

namespace {
constexpr plat::Color kWhite = plat::rgb(255, 255, 255);
}  // namespace

bool TextField::create() {
  if (exists()) return true;
  handle_ = plat::makeTextBox(maxChars_, true, singleByte_, false);
  return exists();
}

void TextField::destroy() {
  if (exists()) plat::deleteTextBox(handle_);
  handle_ = -1;
}

void TextField::activate() {
  if (!create()) return;
  plat::reopenTextBox(handle_);
  plat::setActiveTextBox(handle_);
}

void TextField::releaseKeyboard() { plat::setActiveTextBox(0); }

bool TextField::active() const { return exists() && plat::activeTextBox() == handle_; }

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
  const size_t caret = std::min<size_t>(static_cast<size_t>(plat::textBoxCaret(handle_)), text.size());
  const std::string before = text.substr(0, caret);
  const bool caretOn = active() && composing.empty() && loopFrame % 30 > 15;
  const std::string shown = before + composing + (caretOn ? "|" : "") + text.substr(caret);
  drawText(x, y, kWhite, font, align, scale, scale, shown);
  if (composing.empty()) return;
  int dx, dy;
  textOffsets(font, align, scale, scale, shown, &dx, &dy);
  const int from = x - dx + static_cast<int>(plat::textWidth(before, font) * scale);
  const int to = from + static_cast<int>(plat::textWidth(composing, font) * scale);
  plat::drawLine(from, y + dy, to, y + dy, kWhite);
}

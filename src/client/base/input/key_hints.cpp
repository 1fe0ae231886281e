#include "client/base/input/key_hints.hpp"

#include "client/base/assets/text.hpp"
#include "client/base/input/input.hpp"
#include "client/base/lang/texts.hpp"
#include "platform/draw.hpp"

namespace {

constexpr plat::Color kHintColour = plat::rgb(230, 230, 230);
constexpr int kHintY = 584;

std::string pair(const InputState& input, int first, int second) {
  return shortKeyName(input.layouts[0][first]) + " " + shortKeyName(input.layouts[0][second]);
}

}  // namespace

std::string keyHintsLine(const std::vector<std::string>& hints) {
  std::string line;
  for (const std::string& h : hints) {
    if (h.empty()) continue;
    if (!line.empty()) line += "    ";
    line += h;
  }
  return line;
}

void drawKeyHintsAt(int y, const std::vector<std::string>& hints) {
  const std::string line = keyHintsLine(hints);
  if (line.empty()) return;
  const int font = fontHandle(0);
  int dx = 0, dy = 0;
  textOffsets(font, 0, 0.9, 0.9, line, &dx, &dy);
  plat::setBlend(plat::Blend::Alpha, 140);
  plat::fillRect(400 - dx - 8, y - dy - 3, 400 + dx + 8, y + dy + 3, plat::rgb(0, 0, 0));
  plat::setBlend(plat::Blend::None, 255);
  drawText(400, y, kHintColour, font, 0, 0.9, 0.9, line);
}

void drawKeyHints(const std::vector<std::string>& hints) { drawKeyHintsAt(kHintY, hints); }

std::string upDownKeys(const InputState& input) { return pair(input, kActionUp, kActionDown); }
std::string leftRightKeys(const InputState& input) { return pair(input, kActionLeft, kActionRight); }

std::string digKeys(const InputState& input) {
  std::string keys = shortKeyName(input.layouts[0][kActionDig]);
  if (!input.boundInLayouts(kKeySpace)) keys += " / " + shortKeyName(kKeySpace);
  return keys;
}

std::string controlsHint(const InputState& input) {
  const auto& layout = input.layouts[0];
  return tr(TextId::HintControls, {digKeys(input), shortKeyName(layout[kActionJump]), shortKeyName(layout[kActionBomb]),
                                   shortKeyName(layout[kActionPause])});
}

std::string chooseHint(const InputState& input) { return tr(TextId::HintChoose, {upDownKeys(input)}); }
std::string okHint(const InputState& input) { return tr(TextId::HintOk, {input.menuKeyHint(kActionOk)}); }
std::string backHint(const InputState& input) { return tr(TextId::HintBack, {input.menuKeyHint(kActionNg)}); }
std::string okBackHint(const InputState& input) { return tr(TextId::HintBack, {input.menuKeyHint(kActionOk)}); }
std::string changeHint(const InputState& input) { return tr(TextId::HintChange, {leftRightKeys(input)}); }

double holdToTitleFill(int holdCount) {
  if (holdCount < kHoldBarFrom || holdCount >= kHoldToTitle) return -1.0;
  return static_cast<double>(holdCount) / kHoldToTitle;
}

void drawHoldToTitle(const InputState& input, int holdCount) {
  const double fill = holdToTitleFill(holdCount);
  if (fill < 0) return;
  constexpr int kLeft = 300, kRight = 500;
  plat::setBlend(plat::Blend::Alpha, 170);
  plat::fillRect(kLeft - 10, 0, kRight + 10, 44, plat::rgb(0, 0, 0));
  plat::setBlend(plat::Blend::None, 255);
  plat::fillRect(kLeft, 6, kRight, 12, plat::rgb(80, 80, 80));
  plat::fillRect(kLeft, 6, kLeft + static_cast<int>((kRight - kLeft) * fill), 12, plat::rgb(255, 220, 90));
  const std::string text = tr(TextId::HoldToTitle, {shortKeyName(input.hotKeys.superend)});
  drawText(400, 28, kHintColour, fontHandle(0), 0, 0.9, 0.9, text);
}

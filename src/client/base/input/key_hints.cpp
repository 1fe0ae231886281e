/*
 * Builds the hint texts that name keys and pad buttons for menus and play, and draws them. Names
 * come either from the first keyboard layout (layouts[0]) or, for the SourceList overloads, from
 * each joined source through sourceKeyName. addOnce keeps each name once in first-seen order, and
 * joined puts " / " between names. keyHintsLine puts four spaces between hints, and drawKeyHintsAt
 * centres that line on x 400 over a half-transparent black box. holdToTitleFill turns the exit
 * key's hold count into the fill that drawHoldToTitle paints.
 */
#include "client/base/input/key_hints.hpp"

#include <algorithm>
#include <iterator>

#include "client/base/assets/text.hpp"
#include "client/base/input/input.hpp"
#include "client/base/lang/texts.hpp"
#include "platform/draw.hpp"

namespace {

// Shared by the hint line and the hold bar's label, so both read in the same light grey.
constexpr plat::Color kHintColour = plat::rgb(230, 230, 230);
// The y that drawKeyHints passes to drawKeyHintsAt.
constexpr int kHintY = 584;

// Two short names of the first layout, with one space between them; upDownKeys and leftRightKeys
// are built from this.
std::string pair(const InputState& input, int first, int second) {
  return shortKeyName(input.layouts[0][first]) + " " + shortKeyName(input.layouts[0][second]);
}

}  // namespace

// Empty hints are skipped, and the four-space gap goes only between non-empty ones, so {"A", "",
// "B"} gives "A    B" with no doubled gap; all-empty input gives "".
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
  // Nothing is drawn, not even the backing, when every hint was empty.
  if (line.empty()) return;
  const int font = fontHandle(0);
  int dx = 0, dy = 0;
  // dx and dy are used as half extents: the box below spans x 400 ± (dx + 8) and y ± (dy + 3).
  textOffsets(font, 0, 0.9, 0.9, line, &dx, &dy);
  // The backing is drawn at alpha 140, and blending is reset before the text so the text and later
  // drawing are opaque.
  plat::setBlend(plat::Blend::Alpha, 140);
  plat::fillRect(400 - dx - 8, y - dy - 3, 400 + dx + 8, y + dy + 3, plat::rgb(0, 0, 0));
  plat::setBlend(plat::Blend::None, 255);
  drawText(400, y, kHintColour, font, 0, 0.9, 0.9, line);
}

void drawKeyHints(const std::vector<std::string>& hints) { drawKeyHintsAt(kHintY, hints); }

std::string upDownKeys(const InputState& input) { return pair(input, kActionUp, kActionDown); }
std::string leftRightKeys(const InputState& input) { return pair(input, kActionLeft, kActionRight); }

// Space is added only when no keyboard layout binds it, e.g. "Z / Space"; once Space is bound to
// an action it no longer digs, and the plain key name is returned.
std::string digKeys(const InputState& input) {
  std::string keys = shortKeyName(input.layouts[0][kActionDig]);
  if (!input.boundInLayouts(kKeySpace)) keys += " / " + shortKeyName(kKeySpace);
  return keys;
}

// The four fills follow the order of HintControls: dig, jump, bomb, pause.
std::string controlsHint(const InputState& input) {
  const auto& layout = input.layouts[0];
  return tr(TextId::HintControls, {digKeys(input), shortKeyName(layout[kActionJump]), shortKeyName(layout[kActionBomb]),
                                   shortKeyName(layout[kActionPause])});
}

namespace {

// The buttons of a pad with a known layout, by bit; others read "Button N" as on the controller
// page.
std::string padButtonLabel(int bit) {
  // Indexed by button bit; bits 0 to 13 have a name here.
  static constexpr const char* kNames[] = {"↓", "←",  "→",  "↑",  "B",  "Y",     "A",
                                           "X", "LB", "RB", "LT", "RT", "Start", "Back"};
  if (bit >= 0 && bit < static_cast<int>(std::size(kNames))) return kNames[bit];
  // Any other bit shows the bit minus 3, so bit 14 reads "Button 11".
  return "Button " + std::to_string(bit - 3);
}

// Empty names are dropped, so a source that yields "" adds nothing.
void addOnce(std::vector<std::string>& names, const std::string& name) {
  if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  // The separator goes only between names: {"Q", "Num 0"} gives "Q / Num 0".
  for (const std::string& n : names) out += (out.empty() ? "" : " / ") + n;
  return out;
}

}  // namespace

std::string sourceKeyName(const InputState& input, const InputSource& source, int action) {
  // An action outside 0..kActionCount−1 gives "", which addOnce then ignores.
  if (action < 0 || action >= kActionCount) return "";
  // padIndex counts from 0 but is shown from 1: pad index 0 with the bit-8 button reads "Pad 1
  // LB".
  if (source.deviceType == kDevicePad)
    return "Pad " + std::to_string(source.padIndex + 1) + " " + padButtonLabel(source.buttons[action]);
  if (source.deviceType == kDeviceKeyboard) return shortKeyName(source.keys[action]);
  // A source of any other device type falls back to the first layout's key.
  return shortKeyName(input.layouts[0][action]);
}

std::string sourcesKeys(const InputState& input, const SourceList& sources, int action) {
  std::vector<std::string> names;
  // Null sources and kDeviceNone sources are skipped; when none remain, which includes an empty
  // list, the first layout's key is named instead.
  for (const InputSource* s : sources)
    if (s != nullptr && s->deviceType != kDeviceNone) addOnce(names, sourceKeyName(input, *s, action));
  if (names.empty()) addOnce(names, shortKeyName(input.layouts[0][action]));
  return joined(names);
}

std::string controlsHint(const InputState& input, const SourceList& sources) {
  // Space digs for the first layout too: it is named beside that layout's key.
  std::vector<std::string> digs;
  // For each usable source, its own dig key is added, and Space is added after it when that source
  // plays the first layout and no layout binds Space.
  for (const InputSource* s : sources) {
    if (s == nullptr || s->deviceType == kDeviceNone) continue;
    addOnce(digs, sourceKeyName(input, *s, kActionDig));
    if (input.firstLayoutSource(*s) && !input.boundInLayouts(kKeySpace)) addOnce(digs, shortKeyName(kKeySpace));
  }
  // With no usable source, this falls back to the one-layout text of digKeys.
  const std::string dig = digs.empty() ? digKeys(input) : joined(digs);
  return tr(TextId::HintControls,
            {dig, sourcesKeys(input, sources, kActionJump), sourcesKeys(input, sources, kActionBomb),
             sourcesKeys(input, sources, kActionPause)});
}

std::string resumeHint(const InputState& input, const SourceList& sources) {
  return tr(TextId::HintResume, {sourcesKeys(input, sources, kActionPause)});
}

// Enter is offered only when the list is empty or holds a keyboard source, and only while no
// layout binds it. A list of pads alone names just their dig buttons.
std::string startKeys(const InputState& input, const SourceList& sources) {
  std::vector<std::string> names;
  bool keyboard = sources.empty();
  for (const InputSource* s : sources) {
    if (s == nullptr || s->deviceType == kDeviceNone) continue;
    addOnce(names, sourceKeyName(input, *s, kActionDig));
    keyboard = keyboard || s->deviceType == kDeviceKeyboard;
  }
  // Null or kDeviceNone entries alone leave names empty, so the first layout's dig key is named.
  if (names.empty()) addOnce(names, shortKeyName(input.layouts[0][kActionDig]));
  if (keyboard && !input.boundInLayouts(kKeyEnter)) addOnce(names, shortKeyName(kKeyEnter));
  return joined(names);
}

std::string chooseHint(const InputState& input) { return tr(TextId::HintChoose, {upDownKeys(input)}); }
std::string okHint(const InputState& input) { return tr(TextId::HintOk, {input.menuKeyHint(kActionOk)}); }
std::string backHint(const InputState& input) { return tr(TextId::HintBack, {input.menuKeyHint(kActionNg)}); }
// This reuses the Back wording but names the OK keys.
std::string okBackHint(const InputState& input) { return tr(TextId::HintBack, {input.menuKeyHint(kActionOk)}); }
std::string changeHint(const InputState& input) { return tr(TextId::HintChange, {leftRightKeys(input)}); }

// Returns −1 below kHoldBarFrom and from kHoldToTitle on. Otherwise it gives count / kHoldToTitle:
// 45 gives 0.5, and the first shown count, 12, gives about 0.13. The bar therefore appears
// part-filled and is gone before it would reach 1.
double holdToTitleFill(int holdCount) {
  if (holdCount < kHoldBarFrom || holdCount >= kHoldToTitle) return -1.0;
  return static_cast<double>(holdCount) / kHoldToTitle;
}

void drawHoldToTitle(const InputState& input, int holdCount) {
  const double fill = holdToTitleFill(holdCount);
  if (fill < 0) return;
  // The bar is 200 pixels wide; fill 0.5 paints it up to x 400.
  constexpr int kLeft = 300, kRight = 500;
  plat::setBlend(plat::Blend::Alpha, 170);
  // The dark backing reaches 10 pixels beyond the bar on each side, from the top of the screen
  // down to y 44, and covers the label at y 28 too.
  plat::fillRect(kLeft - 10, 0, kRight + 10, 44, plat::rgb(0, 0, 0));
  plat::setBlend(plat::Blend::None, 255);
  plat::fillRect(kLeft, 6, kRight, 12, plat::rgb(80, 80, 80));
  plat::fillRect(kLeft, 6, kLeft + static_cast<int>((kRight - kLeft) * fill), 12, plat::rgb(255, 220, 90));
  // The label names the exit key from hotKeys.superend, the key whose hold the count measures.
  const std::string text = tr(TextId::HoldToTitle, {shortKeyName(input.hotKeys.superend)});
  drawText(400, 28, kHintColour, fontHandle(0), 0, 0.9, 0.9, text);
}

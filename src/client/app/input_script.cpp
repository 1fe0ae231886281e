/*
 * Turns a script text into input events timed by frame and plays them back through the platform's
 * scripted devices. parse fills events_, adds the release a frame after each tap and click, and
 * stable-sorts the events by frame. apply then moves the cursor next_ through that list as frames
 * advance, so each event fires once. padCount tells the platform how many scripted pads to set up.
 */
#include "client/app/input_script.hpp"

#include <algorithm>
#include <sstream>

#include "client/base/input/input.hpp"
#include "common/file_io.hpp"
#include "platform/input.hpp"
#include "platform/mouse.hpp"

namespace {

bool allDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Strips spaces, tabs and carriage returns from both ends; a line of nothing else comes back
// empty.
std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// One to three digits are a raw code, and 256 to 999 give -1. Anything else, longer digit strings
// too, is looked up by name, and parse treats any negative code as unknown.
int parseKey(const std::string& key) {
  if (allDigits(key) && key.size() <= 3) {
    int code = std::stoi(key);
    return code <= 255 ? code : -1;
  }
  return keyCodeByName(key);
}

}  // namespace

bool InputScript::parse(const std::string& text, std::string* error) {
  // The cursor and pad count are reset as well, so a second parse replays from the first event.
  events_.clear();
  next_ = 0;
  padCount_ = 0;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "input script line " + std::to_string(lineNo) + ": " + why + ": " + raw;
    return false;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    std::string line = raw;
    // The verb is read from the uncut line: "12 type a#b" keeps a#b, while "12 tap Z # note"
    // becomes "12 tap Z".
    size_t hash = line.find('#');
    // A typed text may contain '#'; only cut comments outside "type" lines.
    std::istringstream words(line);
    std::string frameWord, verb;
    words >> frameWord >> verb;
    if (verb != "type" && hash != std::string::npos) line = line.substr(0, hash);
    line = trim(line);
    if (line.empty()) continue;
    std::istringstream ws(line);
    ws >> frameWord >> verb;
    if (!allDigits(frameWord)) return fail("frame number expected");
    ScriptEvent ev{ScriptEvent::KeyDown, std::stoi(frameWord), 0, 0, {}};
    std::string rest;
    std::getline(ws, rest);
    if (verb == "type") {
      // The text is everything after one separating space, kept as written.
      size_t at = line.find("type") + 4;
      ev.kind = ScriptEvent::Type;
      ev.text = at < line.size() ? line.substr(at + 1) : "";
      events_.push_back(ev);
      continue;
    }
    rest = trim(rest);
    if (verb == "down" || verb == "up" || verb == "tap") {
      ev.code = parseKey(rest);
      if (ev.code < 0) return fail("unknown key");
      ev.kind = verb == "up" ? ScriptEvent::KeyUp : ScriptEvent::KeyDown;
      events_.push_back(ev);
      // A tap at frame 10 is a KeyDown at 10 and a KeyUp at 11.
      if (verb == "tap") {
        ScriptEvent up = ev;
        up.kind = ScriptEvent::KeyUp;
        up.frame = ev.frame + 1;
        events_.push_back(up);
      }
    } else if (verb == "pad") {
      std::istringstream ps(rest);
      std::string padWord, dir, button;
      ps >> padWord >> dir >> button;
      if (!allDigits(padWord) || !allDigits(button) || (dir != "down" && dir != "up")) return fail("bad pad event");
      ev.pad = std::stoi(padWord);
      ev.code = std::stoi(button);
      if (ev.pad >= plat::kMaxPads || ev.code > 31) return fail("pad or button out of range");
      ev.kind = dir == "down" ? ScriptEvent::PadDown : ScriptEvent::PadUp;
      // Pad indices need not be consecutive: a script that uses only pad 2 reports three pads.
      padCount_ = std::max(padCount_, ev.pad + 1);
      events_.push_back(ev);
    } else if (verb == "mouse") {
      if (!parseMouse(rest, ev)) return fail("bad mouse event");
      events_.push_back(ev);
      // Only "click" gets the release a frame later; "down" holds the button until an "up" line.
      if (ev.kind == ScriptEvent::MouseDown && rest == "click") {
        ScriptEvent up = ev;
        up.kind = ScriptEvent::MouseUp;
        up.frame = ev.frame + 1;
        events_.push_back(up);
      }
    } else {
      return fail("unknown event");
    }
  }
  // The sort is stable, so events of one frame keep file order: "5 down Z" then "5 up Z" still
  // presses before it releases.
  std::stable_sort(events_.begin(), events_.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  return true;
}

// Takes exactly "move X Y", "wheel N", "down", "up" or "click"; numbers have at most five digits
// and an optional leading minus.
bool InputScript::parseMouse(const std::string& words, ScriptEvent& ev) {
  std::istringstream ms(words);
  std::string what, a, b, extra;
  ms >> what >> a >> b >> extra;
  if (!extra.empty()) return false;
  auto number = [](const std::string& w, int* out) {
    const bool negative = !w.empty() && w[0] == '-';
    const std::string digits = negative ? w.substr(1) : w;
    if (!allDigits(digits) || digits.size() > 5) return false;
    *out = negative ? -std::stoi(digits) : std::stoi(digits);
    return true;
  };
  if (what == "move") {
    ev.kind = ScriptEvent::MouseMove;
    return number(a, &ev.x) && number(b, &ev.y);
  }
  if (!b.empty()) return false;
  if (what == "wheel") {
    ev.kind = ScriptEvent::MouseWheel;
    return number(a, &ev.x);
  }
  if (!a.empty()) return false;
  if (what == "down" || what == "click")
    ev.kind = ScriptEvent::MouseDown;
  else if (what == "up")
    ev.kind = ScriptEvent::MouseUp;
  else
    return false;
  return true;
}

bool InputScript::load(const std::string& path, std::string* error) {
  auto text = readWholeFile(path);
  if (!text) {
    if (error) *error = "cannot read input script " + path;
    return false;
  }
  return parse(*text, error);
}

void InputScript::apply(int frame, std::string* typedText) {
  // Applies everything up to this frame, so an event whose frame has already passed still fires,
  // late and in order.
  while (next_ < events_.size() && events_[next_].frame <= frame) {
    const ScriptEvent& ev = events_[next_++];
    switch (ev.kind) {
      case ScriptEvent::KeyDown: plat::scriptKey(ev.code, true); break;
      case ScriptEvent::KeyUp: plat::scriptKey(ev.code, false); break;
      case ScriptEvent::PadDown: plat::scriptPadButton(ev.pad, ev.code, true); break;
      case ScriptEvent::PadUp: plat::scriptPadButton(ev.pad, ev.code, false); break;
      case ScriptEvent::Type:
        if (typedText) *typedText += ev.text;
        break;
      case ScriptEvent::MouseMove: plat::scriptMouseMove(ev.x, ev.y); break;
      case ScriptEvent::MouseDown: plat::scriptMouseButton(true); break;
      case ScriptEvent::MouseUp: plat::scriptMouseButton(false); break;
      case ScriptEvent::MouseWheel: plat::scriptMouseWheel(ev.x); break;
    }
  }
}

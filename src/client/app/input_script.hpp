// A timeline of input events by frame, fed through the same input layer as real devices:
//   F down KEY | F up KEY | F tap KEY | F type TEXT | F pad P down B | F pad P up B
//   F mouse move X Y | F mouse down | F mouse up | F mouse click | F mouse wheel N
// KEY is a key code 0–255 or a key name ("Up Arrow", "Z", "Enter(Return)"). Mouse positions are
// picture pixels; a click is the left button down in frame F and up in F + 1; N is signed.
#pragma once
#include <string>
#include <vector>

struct ScriptEvent {
  enum Kind { KeyDown, KeyUp, Type, PadDown, PadUp, MouseMove, MouseDown, MouseUp, MouseWheel } kind;
  int frame;
  int code = 0;  // key code, or pad button
  int pad = 0;
  int x = 0, y = 0;  // mouse position, or the wheel steps in x
  std::string text;
};

class InputScript {
 public:
  // Parses the script text; false with a message naming the first bad line.
  bool parse(const std::string& text, std::string* error);
  bool load(const std::string& path, std::string* error);

  // Applies the events of this frame to the scripted devices; typed text goes to typedText.
  void apply(int frame, std::string* typedText);
  // How many pads the script uses (highest pad index + 1).
  int padCount() const { return padCount_; }
  const std::vector<ScriptEvent>& events() const { return events_; }

 private:
  static bool parseMouse(const std::string& words, ScriptEvent& ev);

  std::vector<ScriptEvent> events_;  // sorted by frame, stable
  size_t next_ = 0;
  int padCount_ = 0;
};

// A one-line key input of the online screens (name, address, chat line): created on demand,
// given the keyboard, polled once a frame, drawn with its caret and the text being composed.
#pragma once
#include <string>

class TextField {
 public:
  enum Result { kEditing = 0, kConfirmed = 1, kCancelled = 2 };

  // maxChars counts characters, not bytes.
  TextField(int maxChars, bool singleByte) : maxChars_(maxChars), singleByte_(singleByte) {}
  // The platform's boxes end with the process; a field kept for the whole run must not reach
  // into them during static destruction.
  ~TextField() = default;
  TextField(const TextField&) = delete;
  TextField& operator=(const TextField&) = delete;

  // Creates the box unless it exists; false when the platform has none to give.
  bool create();
  void destroy();
  bool exists() const { return handle_ > 0; }
  // Forgets the box without deleting it (the platform's boxes were dropped wholesale).
  void forget() { handle_ = -1; }

  // Gives this box the keyboard and starts a new edit.
  void activate();
  // Takes the keyboard away from every box.
  static void releaseKeyboard();
  bool active() const;

  // The state of the current edit.
  Result poll();

  std::string text() const;
  void setText(const std::string& text);
  // The text as drawText places it (y its vertical centre, align <0 left, 0 centred), with the
  // text being composed at the caret, underlined, and a "|" blinking at the caret.
  void draw(int x, int y, int font, double scale, int align, int loopFrame) const;
  // The text inside a box of the given width, left-aligned from `left` and centred on y: the box
  // is drawn behind it, the view scrolls so the caret stays inside, the caret is a thin line, and
  // near the limit the characters left are shown under the box's right end.
  void drawInBox(int left, int y, int width, int font, double scale, int loopFrame) const;
  // Characters that may still be typed.
  int remaining() const;

 private:
  int maxChars_;
  bool singleByte_;
  int handle_ = -1;
};

// Chat entries, the chat input and the chat log.
#include "client/online/chat.hpp"

#include "client/base/assets/text.hpp"
#include "client/base/input/input.hpp"
#include "client/base/lang/texts.hpp"
#include "common/clock.hpp"
#include "common/datestamp.hpp"
#include "common/file_io.hpp"
#include "common/sjis.hpp"
#include "platform/draw.hpp"
#include "platform/text.hpp"

namespace {

constexpr plat::Color kWhite = plat::rgb(255, 255, 255);
constexpr plat::Color kOrange = plat::rgb(255, 120, 0);
constexpr plat::Color kGreen = plat::rgb(100, 255, 100);

constexpr int kListX = 40;
constexpr int kListY = 440;
constexpr int kLineStep = 14;
constexpr int kFadeFrom = 420;
// Entries stay fully opaque up to 420 frames, fade over the next 180, and are dropped at 600.
constexpr int kGoneAt = 600;
constexpr int kInputX = 96;
constexpr int kInputTop = 458;
constexpr int kInputWidth = 660;  // to 40 px from the right edge

// Local time from the process clock's Unix seconds stamps both the log file name and each log
// line.
LocalTime now() { return localTimeOf(static_cast<std::time_t>(processClock().unixSeconds())); }

// Names and lines come from other players: a control character must not start a new line in
// the log or reach the text drawing.
std::string printable(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return out;
}

// A dark band behind a chat line, so green and orange lines read over grass and sky.
void drawBacking(int y, int width, int alpha) {
  // The band uses 110/255 of the line's opacity. At alpha 255 it gets 110, and at alpha 128 it
  // gets 128*110/255 = 55. Afterwards the line's own alpha is restored for the text.
  plat::setBlend(plat::Blend::Alpha, alpha * 110 / 255);
  // The band reaches half a line step above and below y and 4 px past the text on each side.
  plat::fillRect(kListX - 4, y - kLineStep / 2, kListX + width + 4, y + kLineStep / 2, plat::rgb(0, 0, 0));
  plat::setBlend(plat::Blend::Alpha, alpha);
}

int entryWidth(const ChatEntry& e, const std::string& name, const std::string& text) {
  switch (e.kind) {
    // The fonts match drawEntry's: the name is measured in font 5 and the rest in font 3, so the
    // band covers exactly what is drawn.
    case kChatLine: return plat::textWidth(name, fontHandle(5)) + plat::textWidth(" > " + text, fontHandle(3));
    case kChatLeft: return plat::textWidth(tr(TextId::ChatLeft, {text}), fontHandle(3));
    case kChatCame: return plat::textWidth(tr(TextId::ChatCame, {text}), fontHandle(3));
    case kChatServer: return plat::textWidth("! Server > " + text, fontHandle(5));
  }
  // An unknown kind gets a zero-width band, and drawEntry's default case draws no text for it.
  return 0;
}

void drawEntry(const ChatEntry& e, int y, int alpha) {
  const std::string text = printable(e.text);
  const std::string name = printable(e.name);
  drawBacking(y, entryWidth(e, name, text), alpha);
  switch (e.kind) {
    case kChatLine: {
      drawText(kListX, y, kWhite, fontHandle(5), -1, 1.0, 1.0, name);
      // The line continues right where the name ends.
      const int after = kListX + plat::textWidth(name, fontHandle(5));
      drawText(after, y, kWhite, fontHandle(3), -1, 1.0, 1.0, " > " + text);
      break;
    }
    case kChatLeft: drawText(kListX, y, kOrange, fontHandle(3), -1, 1.0, 1.0, tr(TextId::ChatLeft, {text})); break;
    case kChatCame: drawText(kListX, y, kOrange, fontHandle(3), -1, 1.0, 1.0, tr(TextId::ChatCame, {text})); break;
    case kChatServer: {
      const std::string label = "! Server";
      drawText(kListX, y, kGreen, fontHandle(5), -1, 1.0, 1.0, label);
      const int after = kListX + plat::textWidth(label, fontHandle(5));
      drawText(after, y, kGreen, fontHandle(5), -1, 1.0, 1.0, " > " + text);
      break;
    }
    default: break;
  }
}

}  // namespace

void ChatLog::open(const std::string& folder) {
  close();
  ensureDirectory(folder);
  // Opening again closes the previous file first. The name holds only the date and time, and "wb"
  // empties an existing file of that name.
  path_ = folder + "/clchat_" + fileDateStamp(now()) + ".log";
  // If fopen fails, file_ stays null and write does nothing.
  file_ = std::fopen(path_.c_str(), "wb");
}

void ChatLog::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void ChatLog::write(const std::string& text) {
  if (!file_) return;
  // Each line is stamped, stripped of control bytes, converted to Shift JIS and flushed at once,
  // so everything written so far is on disk.
  const std::string bytes = utf8ToSjis(logLineStamp(now()) + printable(text)) + "\n";
  std::fwrite(bytes.data(), 1, bytes.size(), file_);
  std::fflush(file_);
}

std::string chatLogText(const ChatEntry& e) {
  switch (e.kind) {
    case kChatLine: return e.name + " > " + e.text;
    // Comings and goings are logged from the Japanese texts, whatever language the screen uses.
    case kChatLeft: return textIn(Language::Japanese, TextId::ChatLeft, {e.text});
    case kChatCame: return textIn(Language::Japanese, TextId::ChatCame, {e.text});
    case kChatServer: return "! Server > " + e.text;
    default: return e.text;
  }
}

void addChatEntry(ChatState& chat, int frame, int kind, const std::string& text, const std::string& name) {
  ChatEntry e{kind, text, name, frame};
  // The entry goes to the front because the deque is kept newest first. The oldest entries fall
  // off the back beyond 50.
  chat.entries.push_front(e);
  chat.log.write(chatLogText(e));
  while (chat.entries.size() > kMaxChatEntries) chat.entries.pop_back();
}

void receiveChat(ChatState& chat, int frame, const Chat& m) { addChatEntry(chat, frame, kChatLine, m.text, m.name); }
void receiveChat(ChatState& chat, int frame, const ServerMessage& m) { addChatEntry(chat, frame, kChatServer, m.text); }

std::string stepChatInput(ChatState& state, const InputState& input) {
  // keyCount == 1 reacts only on the frame the key goes down. Cooldown falls by one each frame in
  // either branch. After a send sets it to 8, eight frames pass before a press opens the input
  // again.
  if (!state.open && input.keyCount(input.hotKeys.chat) == 1) {
    if (state.cooldown > 0) {
      state.cooldown -= 1;
    } else {
      state.input.activate();
      // The chat counts as open only if activating actually created the field.
      state.open = state.input.exists();
    }
  } else if (state.cooldown > 0) {
    state.cooldown -= 1;
  }

  if (state.open) {
    const TextField::Result r = state.input.poll();
    if (r == TextField::kConfirmed) {
      state.outgoing = state.input.text();
      state.input.setText("");
      state.cooldown = kChatReopenDelay;
    }
    // Every result other than editing closes the input, including a confirmation, so sending a
    // line also closes the input.
    if (r != TextField::kEditing) closeChatInput(state);
  }

  std::string line;
  // Swapping hands the pending line out once and leaves outgoing empty for the next frame.
  line.swap(state.outgoing);
  return line;
}

void closeChatInput(ChatState& state) {
  // The keyboard is released only while this field holds it.
  if (state.input.active()) TextField::releaseKeyboard();
  state.input.destroy();
  state.open = false;
}

int chatEntryAlpha(int age) {
  if (age >= kGoneAt) return -1;
  // The fade is linear from 255 at age 420. Age 510 gives -90*255/180 + 255 = 128, and age 599
  // gives 2.
  if (age > kFadeFrom) return (kFadeFrom - age) * 255 / 180 + 255;
  return 255;
}

void drawChatList(const ChatState& state, int frame, int alwaysShown) {
  int y = kListY;
  int index = 0;
  for (const ChatEntry& e : state.entries) {
    int alpha = 255;
    // The first alwaysShown entries, the newest, skip the fade whatever their age.
    if (index >= alwaysShown) alpha = chatEntryAlpha(frame - e.born);
    ++index;
    // A vanished entry takes no row, so the next older visible entry takes its place. Older
    // entries climb upward as y falls.
    if (alpha < 0) continue;
    plat::setBlend(plat::Blend::Alpha, alpha);
    drawEntry(e, y, alpha);
    y -= kLineStep;
  }
  // Blending is reset so the drawing after the list is not left translucent.
  plat::setBlend(plat::Blend::None, 255);
}

void drawChatInput(ChatState& state, int frame) {
  if (!state.open) return;
  const int font = fontHandle(3);
  drawText(kListX, 470, kWhite, font, -1, 1.0, 1.0, "<Chat>: ");
  // The input's top-left corner is at (96, 458); the field places its text by the vertical centre.
  int dx = 0, dy = 0;
  // The offsets of an empty string give the font's vertical shift, which is added to the field's
  // top so its text lines up.
  textOffsets(font, -1, 1.0, 1.0, "", &dx, &dy);
  state.input.drawInBox(kInputX, kInputTop + dy, kInputWidth, font, 1.0, frame);
}

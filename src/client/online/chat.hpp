// The chat of an online game: the list of recent entries (lines, comings and goings, operator
// messages) drawn over the game, the line the user types, and the log file of each joined game.
#pragma once
#include <cstdio>
#include <deque>
#include <string>

#include "client/online/text_field.hpp"
#include "protocol/messages.hpp"

struct InputState;

enum ChatKind : int { kChatLine = 0, kChatLeft = 1, kChatCame = 2, kChatServer = 3 };

struct ChatEntry {
  int kind = kChatLine;
  std::string text;  // the line; the player's name for comings and goings; the message
  std::string name;  // the sender of a line
  int born = 0;      // loopFrame when added
};

inline constexpr size_t kMaxChatEntries = 50;
inline constexpr int kChatLineChars = 100;  // characters, up to 200 bytes on the wire
inline constexpr int kChatReopenDelay = 8;  // frames before the chat key opens the input again

// One text file per joined game under the log folder, named by the date and time only.
class ChatLog {
 public:
  ~ChatLog() { close(); }
  void open(const std::string& folder);
  void close();
  // "[YYYY/MM/DD hh:mm:ss] " + text, flushed at once; nothing while no file is open.
  void write(const std::string& text);
  bool isOpen() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
};

struct ChatState {
  std::deque<ChatEntry> entries;  // newest first
  TextField input{kChatLineChars, false};
  bool open = false;
  int cooldown = 0;
  std::string outgoing;
  ChatLog log;
  std::string logFolder = "./log";
};

// The line an entry leaves in the log: Japanese whatever language the screen speaks.
std::string chatLogText(const ChatEntry& entry);
// Pushes an entry born in the given frame to the front, logs it and keeps the newest 50.
void addChatEntry(ChatState& chat, int frame, int kind, const std::string& text, const std::string& name = "");

// What the server says in the chat: a player's line, and an operator's message.
void receiveChat(ChatState& chat, int frame, const Chat& m);
void receiveChat(ChatState& chat, int frame, const ServerMessage& m);

// The chat key and the input, once a frame while online. Returns the line to send, or "".
std::string stepChatInput(ChatState& chat, const InputState& input);
void closeChatInput(ChatState& chat);

// The entries from the newest, in the loop's frame; the first alwaysShown stay opaque however
// old they are.
void drawChatList(const ChatState& chat, int frame, int alwaysShown);
// "<Chat>: " and the line being typed, while the input is open; the caret blinks by the frame.
void drawChatInput(ChatState& chat, int frame);
// The opacity of an entry of the given age (frames) outside the always-shown ones: 255 up to
// 420 frames, then fading; −1 from 600 frames on, when it is no longer drawn at all.
int chatEntryAlpha(int age);

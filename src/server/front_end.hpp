// What the operator sees and types into: the status window on a desktop, or the terminal when
// the server runs headless. The program's loop talks to either through this interface.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "common/locale_language.hpp"

class Server;
class FramePacer;

class ServerFrontEnd {
 public:
  virtual ~ServerFrontEnd() = default;
  // The language of the prompt, the window's texts and start-up errors.
  void setLanguage(Language language) { language_ = language; }
  // Asks the operator for the port; nothing when the window was closed (or a stop signal came)
  // while asking. Any answer outside 1–65535, an empty one included, means 51200.
  virtual std::optional<int> askPort() = 0;
  // Pumps events; true once the operator closed the window or sent a stop signal.
  virtual bool closeRequested() = 0;
  // A finished console line, when there is one.
  virtual bool takeConsoleLine(std::string& line) = 0;
  // Draws the status picture (called at most six times a second).
  virtual void drawStatus(const Server& server, const FramePacer& pacer) = 0;
  // Shows a start-up error: "★実行エラー★" (in the operator's language) and the message.
  virtual void reportFatal(const std::string& message) = 0;
  // Where log lines go besides the file and the window list (the terminal when headless).
  virtual bool echoesLog() const = 0;
  virtual void shutdown() = 0;

 protected:
  Language language_ = Language::Japanese;
};

// The port typed at the prompt: 51200 unless the text is a number in 1–65535.
int portFromPromptText(const std::string& text);
// The prompt, with the port an empty answer takes: "… [51200]".
std::string portPromptText(Language language);

std::unique_ptr<ServerFrontEnd> makeTerminalFrontEnd();
// The status window; nothing when no window can be opened, and the caller falls back to the
// terminal. When a display exists but the window still fails, whyNot tells why.
std::unique_ptr<ServerFrontEnd> makeWindowFrontEnd(const std::string& title, std::string* whyNot);

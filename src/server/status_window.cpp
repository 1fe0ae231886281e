// The status window on a desktop: the port prompt, the log tail, the slots and figures, and
// the console line typed into it.
#include <filesystem>

#include "common/frame_pacer.hpp"
#include "platform/console.hpp"
#include "platform/draw.hpp"
#include "platform/system.hpp"
#include "platform/text.hpp"
#include "platform/textbox.hpp"
#include "platform/window.hpp"
#include "server/front_end.hpp"
#include "server/server.hpp"
#include "server/server_texts.hpp"
#include "server/status_text.hpp"

namespace {

constexpr int kWidth = 380;
constexpr int kHeight = 200;
constexpr plat::Color kWhite = plat::rgb(255, 255, 255);
constexpr plat::Color kGrey = plat::rgb(128, 128, 128);

// The window's small font: the game's face when it is beside the program, else a system face.
int openStatusFont() {
  std::vector<std::string> faces = {"./res/font/pelora-P.ttf"};
  for (const std::string& path : plat::systemFontFiles()) faces.push_back(path);
  for (const std::string& path : faces) {
    if (std::filesystem::exists(path) && plat::addFontFile(path, "#server") > 0)
      return plat::createFont("#server", 10, 0);
  }
  return -1;
}

class WindowFrontEnd final : public ServerFrontEnd {
 public:
  bool start(const std::string& title, std::string* whyNot) {
    // The video layer would fall back to an invisible window; the terminal serves better.
    if (!plat::displayAvailable()) return false;
    if (plat::init(plat::RunOptions{}) != 0) {
      if (whyNot) *whyNot = plat::lastDiagnostic();
      return false;
    }
    // Unless the operator chose it, a driver that shows nothing means the desktop could not
    // be reached (the video layer falls back to it silently).
    const std::string driver = plat::videoDriver();
    if (!plat::videoDriverChosen() && (driver == "offscreen" || driver == "dummy")) {
      if (whyNot)
        *whyNot =
            "no desktop could be reached (" + plat::displayName() + "), only the " + driver + " video driver started";
      plat::shutdown();
      return false;
    }
    // The picture keeps its size and layout; the window shows it twice as large (and may be
    // resized), so its small figures can be read on today's screens.
    if (plat::openWindow(plat::WindowConfig{kWidth, kHeight, title, /*fullScreen=*/false, /*resizable=*/true,
                                            kWidth * 2, kHeight * 2, kWidth, kHeight}) != 0) {
      if (whyNot) *whyNot = plat::lastDiagnostic();
      plat::shutdown();
      return false;
    }
    font_ = openStatusFont();
    plat::installStopSignals();
    return true;
  }

  std::optional<int> askPort() override {
    const int box = plat::makeTextBox(5, true, true, true);
    plat::setActiveTextBox(box);
    while (plat::textBoxState(box) == 0) {
      if (closeRequested()) {
        plat::deleteTextBox(box);
        return std::nullopt;
      }
      plat::clearTarget(plat::rgb(0, 0, 0));
      text(0, 0, serverText(language_, ServerText::PortPrompt), kWhite);
      text(0, 12, plat::textBoxText(box) + plat::textBoxComposition(box), kWhite);
      plat::present();
      plat::clearBackBuffer();
      processClock().sleepMillis(20);
    }
    const int port = portFromPromptText(plat::textBoxText(box));
    plat::deleteTextBox(box);
    return port;
  }

  bool closeRequested() override {
    if (plat::processMessages() == -1) closed_ = true;
    return closed_ || plat::stopRequested();
  }

  bool takeConsoleLine(std::string& line) override {
    if (console_ <= 0) {
      console_ = plat::makeTextBox(100, true, false, false);
      plat::setActiveTextBox(console_);
    }
    const int state = plat::textBoxState(console_);
    if (state == 0) return false;
    if (state == 1) line = plat::textBoxText(console_);
    // Emptied and typed into again, after a confirmed line or a cancel alike.
    plat::setTextBoxText(console_, "");
    plat::reopenTextBox(console_);
    plat::setActiveTextBox(console_);
    return state == 1;
  }

  void drawStatus(const Server& server, const FramePacer& pacer) override {
    plat::clearTarget(plat::rgb(0, 0, 0));
    int y = 175;
    for (const std::string& line : server.log().windowLines()) {
      text(0, y, line, kGrey);  // the oldest may run off the top
      y -= 10;
    }
    text(0, 190, "> /", kWhite);
    if (console_ > 0) text(15, 190, plat::textBoxText(console_) + plat::textBoxComposition(console_), kWhite);
    for (const StatusLine& l : statusRightLines(server, pacer.shownFps(), language_)) {
      const int w = font_ > 0 ? plat::textWidth(l.text, font_) : 0;
      text(kWidth - w, l.y, l.text, kWhite);
    }
    plat::present();
    plat::clearBackBuffer();
  }

  void reportFatal(const std::string& message) override {
    const std::string mark = serverText(language_, ServerText::FatalMark);
    plat::diagLog(mark + " " + message + "\n");
    plat::messageBox("Error!!", mark + "\n " + message, true);
  }

  bool echoesLog() const override { return false; }

  void shutdown() override {
    if (console_ > 0) plat::deleteTextBox(console_);
    console_ = 0;
    if (font_ > 0) plat::deleteFont(font_);
    font_ = -1;
    plat::closeWindow();
    plat::shutdown();
  }

 private:
  void text(int x, int y, const std::string& s, plat::Color c) {
    if (font_ > 0 && !s.empty())
      plat::drawTextScaled(static_cast<float>(x), static_cast<float>(y), 1.0, 1.0, s, c, font_);
  }

  int font_ = -1;
  int console_ = 0;
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<ServerFrontEnd> makeWindowFrontEnd(const std::string& title, std::string* whyNot) {
  auto frontEnd = std::make_unique<WindowFrontEnd>();
  if (!frontEnd->start(title, whyNot)) return nullptr;
  return frontEnd;
}

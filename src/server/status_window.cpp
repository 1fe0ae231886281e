// The status window on a desktop: the port prompt, the log tail, the slots and figures, and
// the console line typed into it.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_map>

#include "common/frame_pacer.hpp"
#include "platform/console.hpp"
#include "platform/draw.hpp"
#include "platform/system.hpp"
#include "platform/text.hpp"
#include "platform/textbox.hpp"
#include "platform/window.hpp"
#include "server/front_end.hpp"
#include "server/log_wrap.hpp"
#include "server/server.hpp"
#include "server/server_texts.hpp"
#include "server/status_text.hpp"

namespace {

constexpr int kWidth = 380;
constexpr int kHeight = 200;
constexpr plat::Color kWhite = plat::rgb(255, 255, 255);
constexpr plat::Color kGrey = plat::rgb(128, 128, 128);

constexpr int kFontSize = 10;
constexpr int kLineStep = 10;
constexpr int kColumnGap = 8;  // between the log and the right-hand figures

// The window's face: the game's when it is beside the program, else a system face. False when
// none can be read.
bool addStatusFace() {
  std::vector<std::string> faces = {"./res/font/pelora-P.ttf"};
  for (const std::string& path : plat::systemFontFiles()) faces.push_back(path);
  for (const std::string& path : faces) {
    if (std::filesystem::exists(path) && plat::addFontFile(path, "#server") > 0) return true;
  }
  return false;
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
    // The window opens twice the layout's size so its small figures can be read on today's
    // screens; the picture follows the window's size and the layout is scaled into it, so the
    // text is drawn sharp at whatever size the operator drags the window to.
    if (plat::openWindow(plat::WindowConfig{kWidth, kHeight, title, /*fullScreen=*/false, /*resizable=*/true,
                                            kWidth * 2, kHeight * 2, kWidth, kHeight}) != 0) {
      if (whyNot) *whyNot = plat::lastDiagnostic();
      plat::shutdown();
      return false;
    }
    hasFace_ = addStatusFace();
    followWindowSize();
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
      followWindowSize();
      plat::clearTarget(plat::rgb(0, 0, 0));
      text(0, 0, portPromptText(language_), kWhite);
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
    followWindowSize();
    plat::clearTarget(plat::rgb(0, 0, 0));
    const std::vector<StatusLine> right = statusRightLines(server, pacer.shownFps(), language_);
    int rightWidth = 0;
    for (const StatusLine& l : right) rightWidth = std::max(rightWidth, width(l.text));
    drawLog(server.log().windowLines(), kWidth - rightWidth - kColumnGap);
    text(0, 190, "> /", kWhite);
    if (console_ > 0) text(15, 190, plat::textBoxText(console_) + plat::textBoxComposition(console_), kWhite);
    for (const StatusLine& l : right) text(kWidth - width(l.text), l.y, l.text, kWhite);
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
    wrapped_.clear();
    plat::closeWindow();
    plat::shutdown();
  }

 private:
  // The picture takes the window's size; the layout (kWidth × kHeight) is scaled into it and the
  // font made at the scaled size, so nothing is stretched after drawing.
  void followWindowSize() {
    int w = 0, h = 0;
    plat::windowSize(&w, &h);
    if (w <= 0 || h <= 0 || (w == pictureWidth_ && h == pictureHeight_)) return;
    if (plat::setPictureSize(w, h) != 0) return;
    pictureWidth_ = w;
    pictureHeight_ = h;
    scale_ = std::min(static_cast<double>(w) / kWidth, static_cast<double>(h) / kHeight);
    offsetX_ = (w - kWidth * scale_) / 2;
    offsetY_ = (h - kHeight * scale_) / 2;
    if (!hasFace_) return;
    if (font_ > 0) plat::deleteFont(font_);
    font_ = plat::createFont("#server", std::max(1, static_cast<int>(std::lround(kFontSize * scale_))), 0);
    wrapped_.clear();
  }

  // Newest at the bottom, each line wrapped to the log column; the oldest run off the top.
  void drawLog(const std::deque<std::string>& lines, int columnWidth) {
    if (columnWidth != wrappedWidth_ || wrapped_.size() > 256) {
      wrapped_.clear();
      wrappedWidth_ = columnWidth;
    }
    int y = 175;
    for (const std::string& line : lines) {
      auto at = wrapped_.find(line);
      if (at == wrapped_.end())
        at = wrapped_.emplace(line, wrapToWidth(line, columnWidth, [this](const std::string& s) { return width(s); }))
                 .first;
      const std::vector<std::string>& pieces = at->second;
      for (auto piece = pieces.rbegin(); piece != pieces.rend() && y > -kLineStep; ++piece) {
        text(0, y, *piece, kGrey);
        y -= kLineStep;
      }
      if (y <= -kLineStep) break;
    }
  }

  // Width in layout pixels.
  int width(const std::string& s) const {
    if (font_ <= 0 || s.empty()) return 0;
    return static_cast<int>(std::ceil(plat::textWidth(s, font_) / scale_));
  }

  void text(int x, int y, const std::string& s, plat::Color c) {
    if (font_ > 0 && !s.empty())
      plat::drawTextScaled(static_cast<float>(offsetX_ + x * scale_), static_cast<float>(offsetY_ + y * scale_), 1.0,
                           1.0, s, c, font_);
  }

  bool hasFace_ = false;
  double scale_ = 1.0, offsetX_ = 0.0, offsetY_ = 0.0;
  int pictureWidth_ = 0, pictureHeight_ = 0;
  std::unordered_map<std::string, std::vector<std::string>> wrapped_;
  int wrappedWidth_ = -1;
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

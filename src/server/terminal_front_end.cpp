// The headless server's operator side: console lines from standard input, log lines and the
// port prompt on standard output, SIGINT and SIGTERM as closing the window.
#include <cstdio>

#include "common/clock.hpp"
#include "common/number_text.hpp"
#include "platform/console.hpp"
#include "protocol/constants.hpp"
#include "server/front_end.hpp"
#include "server/server_texts.hpp"

int portFromPromptText(const std::string& text) {
  const int port = parseInt(text);
  return port >= 1 && port <= 65535 ? port : DEFAULT_PORT;
}

std::string portPromptText(Language language) {
  return serverText(language, ServerText::PortPrompt) + " [" + std::to_string(DEFAULT_PORT) + "]";
}

namespace {

class TerminalFrontEnd final : public ServerFrontEnd {
 public:
  TerminalFrontEnd() { plat::installStopSignals(); }

  std::optional<int> askPort() override {
    plat::consolePrompt(portPromptText(language_) + " : ");
    std::string line;
    // Polled like the window's prompt, so a stop signal still ends the wait.
    while (!plat::stopRequested()) {
      if (plat::consoleReadLine(line)) return portFromPromptText(line);
      if (plat::consoleInputEnded()) return portFromPromptText("");
      processClock().sleepMillis(20);
    }
    plat::consoleWriteLine("");
    return std::nullopt;
  }

  bool closeRequested() override { return plat::stopRequested(); }
  bool takeConsoleLine(std::string& line) override { return plat::consoleReadLine(line); }
  void drawStatus(const Server&, const FramePacer&) override {}
  void reportFatal(const std::string& message) override {
    const std::string text = serverText(language_, ServerText::FatalMark) + " " + message + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  }
  bool echoesLog() const override { return true; }
  void shutdown() override {}
};

}  // namespace

std::unique_ptr<ServerFrontEnd> makeTerminalFrontEnd() { return std::make_unique<TerminalFrontEnd>(); }

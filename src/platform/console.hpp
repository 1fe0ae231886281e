// The terminal side of a headless program: console lines read from standard input without
// blocking, log lines written to standard output, and SIGINT/SIGTERM turned into a stop request.
#pragma once
#include <string>

namespace plat {

// Reads whatever standard input has ready and returns one complete line (without its line
// break, a trailing CR removed) when there is one. Never blocks. At end of input the last
// unterminated line is returned once; after that nothing more arrives.
bool consoleReadLine(std::string& line);
// True once standard input has reached its end.
bool consoleInputEnded();

// Within the platform layer: a system handle signalled when new bytes of standard input
// arrive, for waits that cannot poll standard input itself (null where they can).
void* consoleWakeHandle();
// Writes one line and a line break to standard output and flushes it.
void consoleWriteLine(const std::string& line);
// Writes text without a line break (a prompt) and flushes it.
void consolePrompt(const std::string& text);
// Writes a block of text as it is (lines with their line breaks) in one write and flushes it.
void consoleWrite(const std::string& text);

// Whether a desktop (X11 or Wayland) can show a window, or a video driver was chosen
// explicitly; without one a program with a window runs on the terminal instead.
bool displayAvailable();
// Whether the video driver was chosen explicitly (SDL_VIDEODRIVER).
bool videoDriverChosen();
// The desktop named by the environment, as "DISPLAY=:0" or "WAYLAND_DISPLAY=wayland-0".
std::string displayName();

// From now on SIGINT and SIGTERM only set the stop request instead of ending the process.
void installStopSignals();
bool stopRequested();
void clearStopRequest();  // for tests

}  // namespace plat

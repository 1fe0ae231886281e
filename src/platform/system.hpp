// Platform start and stop, run options, message boxes and the diagnostic log.
#pragma once
#include <string>

namespace plat {

struct RunOptions {
  bool headless = false;  // offscreen video, software renderer, no audio device needed
  bool fullScreen = false;
  bool scripted = false;  // input comes only from a script; real devices are ignored
};

// Brings up video (and the event pump). Returns 0, or −1 on failure.
int init(const RunOptions& options);
void shutdown();
const RunOptions& options();

// A modal error box (caption, text); headless and scripted runs skip it.
void messageBox(const std::string& caption, const std::string& text, bool ownedByWindow);

// Diagnostic lines for developers; never shown to players.
void diagLog(const std::string& line);
// The video driver the platform started with ("x11", "wayland", "offscreen" …), or "".
std::string videoDriver();
// The last diagnostic line (why the last platform call failed), without its line break.
const std::string& lastDiagnostic();

}  // namespace plat

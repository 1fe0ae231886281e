/*
 * Runs the client from the command line to exit. Option errors, help, version, a missing display
 * and a bad input script all return before any client exists. A fresh ClientApp is then made
 * current, and the work folder is entered. The player options are read before the platform and
 * window open, because they choose the window's size and full screen. After one initialisation,
 * each loop pass applies scripted input, reads input, runs the frame, saves asked-for screenshots,
 * then presents or skips the picture and paces. At exit, files are saved and the client is torn
 * down before the window and platform close.
 */
#include "client/core/client_main.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "client/assets/images.hpp"
#include "client/assets/sound.hpp"
#include "client/assets/sprite_sets.hpp"
#include "client/assets/text.hpp"
#include "client/core/app.hpp"
#include "client/core/client_app.hpp"
#include "client/core/input_script.hpp"
#include "client/core/presence.hpp"
#include "client/core/run_options.hpp"
#include "client/core/scene.hpp"
#include "client/input/input.hpp"
#include "client/input/key_config.hpp"
#include "client/lang/language.hpp"
#include "client/objects/object_list.hpp"
#include "client/online/online.hpp"
#include "client/options/options_file.hpp"
#include "client/options/preferences.hpp"
#include "client/records/rankings.hpp"
#include "client/world/map_view.hpp"
#include "common/clock.hpp"
#include "common/data_folders.hpp"
#include "common/file_io.hpp"
#include "common/frame_pacer.hpp"
#include "common/random.hpp"
#include "common/version.hpp"
#include "platform/console.hpp"
#include "platform/draw.hpp"
#include "platform/input.hpp"
#include "platform/system.hpp"
#include "platform/textbox.hpp"
#include "platform/window.hpp"

namespace {

// Relative path, so it resolves inside the work folder entered before anything is loaded or saved.
constexpr char kKeyConfigPath[] = "./save/keyconf.ini";

// The player's options are read before the window opens: they choose its size and full screen.
void loadPlayerOptions() {
  ensureDirectory("./save");
  clientApp().options().load(kOptionsPath);
  // Must follow the load above; readPreferences keeps its defaults for keys that are missing or
  // bad.
  clientApp().preferences() = readPreferences(clientApp().options());
  clientApp().preferences().applySoundLevels();
}

// Runs once, after the window is open. The input devices are assigned before the key configuration
// is read onto them, and the music is loaded before the first track plays.
void initialiseOnce() {
  const std::string& resRoot = clientApp().app().resRoot;
  ensureDirectory("./save");
  ensureDirectory("./log");
  startLanguage(clientApp().options(), processEnvironment());
  clientApp().rankings().loadRankings();
  loadOnlineSettings();
  // A failed load is logged and shown to the player, but start-up carries on.
  if (!loadMusic(resRoot)) showError("音楽の初期化に失敗しました！");
  if (!loadSounds(resRoot)) showError("効果音の初期化に失敗しました！");
  clientApp().input().assignDevices(plat::padCount(), clientApp().app().exhibitionMode);
  loadKeyConfig(clientApp().keyConfig(), clientApp().input(), kKeyConfigPath);
  clientApp().app().textInputActive = false;
  if (!registerFonts(resRoot)) plat::diagLog("フォント読み込み失敗");
  loadImages(resRoot);
  makeSpriteSets();
  setupWorldMap();
  newWorldMap();
  createPlayers();
  markChatBoxNotCreated();
  playMusic("forest01", true);
  if (clientApp().app().exhibitionMode) scenes().scene = Lobby;
  connectPresence();
}

// What the run leaves behind before its client is torn down: the server told, files written.
void leaveAndSave() {
  leaveSession();  // also a join still waiting for its answer, so the server frees the slot
  clientApp().rankings().saveRankings();
  saveOnlineSettings();
  saveKeyConfig(clientApp().keyConfig(), clientApp().input(), kKeyConfigPath);
  closePresence();
  // Last of the saves; the window size is written only when the player changed it.
  clientApp().preferences().rememberWindowSize(clientApp().options(), clientApp().app().exhibitionMode);
}

// Frame-work figures for --stats: the time of update and drawing, without the pacing wait.
struct FrameStats {
  // One entry per loop pass, drawn or skipped.
  std::vector<double> workMs;
  int drawn = 0, skipped = 0;

  void print() const {
    std::vector<double> sorted = workMs;
    std::sort(sorted.begin(), sorted.end());
    auto at = [&](double q) {
      if (sorted.empty()) return 0.0;
      // Nearest rank over the sorted times: with 100 samples, q=0.99 gives index 98 and q=0.5
      // gives index 50. With no samples, every figure is 0.
      size_t i = static_cast<size_t>(q * (sorted.size() - 1) + 0.5);
      return sorted[std::min(i, sorted.size() - 1)];
    };
    std::printf("stats: frames=%zu drawn=%d skipped=%d median_ms=%.3f p99_ms=%.3f max_ms=%.3f\n", workMs.size(), drawn,
                skipped, at(0.5), at(0.99), sorted.empty() ? 0.0 : sorted.back());
    std::fflush(stdout);
  }
};

}  // namespace

void showError(const std::string& message) {
  plat::diagLog("★実行エラー★ " + message + "\n");
  plat::messageBox("Error!!", "★実行エラー★\n " + message, true);
}

// Returns 2 for bad options or an unreadable input script, 1 when no display is available, -1 when
// the platform or window fails, and 0 otherwise, including for help and version.
int runClient(int argc, char** argv) {
  std::string optionErrors;
  ClientOptions opts = parseClientOptions(argc, argv, &optionErrors);
  if (!optionErrors.empty()) {
    std::fprintf(stderr, "%s%s", optionErrors.c_str(), clientUsage().c_str());
    return 2;
  }
  if (opts.help) {
    std::fputs(clientUsage().c_str(), stdout);
    return 0;
  }
  if (opts.version) {
    std::printf("Dolvek %s\n", versionText().c_str());
    return 0;
  }
  if (!opts.headless && !plat::displayAvailable()) {
    std::fprintf(stderr, "no display: set DISPLAY or use --headless\n");
    return 1;
  }
  if (opts.seed)
    seedRandom(*opts.seed);
  else
    seedRandomFromClock();

  InputScript script;
  if (!opts.inputFile.empty()) {
    std::string err;
    if (!script.load(opts.inputFile, &err)) {
      std::fprintf(stderr, "%s\n", err.c_str());
      return 2;
    }
  }

  // The client of this run, current from here until it is torn down after the loop.
  auto client = std::make_unique<FreshClientApp>();

  // Started without ./res (from the desktop menu), the game keeps its files in the player's
  // data folder; paths given on the command line still mean what they meant where it started.
  DataFolders folders = clientDataFolders(currentPlace());
  clientApp().app().resRoot = folders.resRoot;
  // Must run before enterWorkFolder changes the current folder, or relative screenshot paths would
  // land in the work folder.
  for (auto& shot : opts.shots) shot.second = std::filesystem::absolute(shot.second).string();
  enterWorkFolder(folders);
  loadPlayerOptions();

  clientApp().app().exhibitionMode = exhibitionModeFromEnv(std::getenv("HALVIC"));
  // Exhibition mode never runs windowed, so it is always full screen.
  clientApp().app().windowed = !clientApp().app().exhibitionMode;

  plat::RunOptions ro;
  ro.headless = opts.headless;
  ro.scripted = !opts.inputFile.empty();
  // Full screen comes from exhibition mode or the preference, but a headless run never goes full
  // screen.
  ro.fullScreen = (!clientApp().app().windowed || clientApp().preferences().fullScreen) && !opts.headless;
  if (plat::init(ro) != 0) {
    plat::diagLog("DXライブラリ の初期化に失敗しました！");
    plat::messageBox("Error!!", "DXライブラリ の初期化に失敗しました！", false);
    return -1;
  }
  // A scripted run takes its pad count from the script rather than from the devices.
  if (ro.scripted) plat::setScriptedPadCount(script.padCount());
  plat::WindowConfig wc;
  wc.width = clientApp().app().screenWidth;
  wc.height = clientApp().app().screenHeight;
  wc.title = "Dolvek Ver" + versionText();
  wc.fullScreen = ro.fullScreen;
  wc.windowWidth = clientApp().preferences().windowWidth;
  wc.windowHeight = clientApp().preferences().windowHeight;
  wc.minWidth = kMinWindowWidth;
  wc.minHeight = kMinWindowHeight;
  if (plat::openWindow(wc) != 0) {
    plat::diagLog("DXライブラリ の初期化に失敗しました！");
    plat::messageBox("Error!!", "DXライブラリ の初期化に失敗しました！", false);
    plat::shutdown();
    return -1;
  }

  // Scripted input, screenshots and the --frames limit all count against this frame number.
  clientApp().app().loopFrame = 0;
  initialiseOnce();

  FramePacer pacer(processClock());
  FrameStats stats;
  using Steady = std::chrono::steady_clock;

  for (;;) {
    auto workStart = Steady::now();
    // The script acts before updateInput so that its presses are read in the same frame.
    if (ro.scripted) {
      std::string typed;
      script.apply(clientApp().app().loopFrame, &typed);
      if (!typed.empty()) plat::typeIntoActiveBox(typed);
    }
    updateInput(clientApp().input(), clientApp().menuMouse(), clientApp().app().textInputActive);
    clientApp().preferences().handleWindowKeys(clientApp().options(), clientApp().app().exhibitionMode);
    // A frame asked for as a screenshot is always drawn, even when it would have been skipped.
    bool shotHere = std::any_of(opts.shots.begin(), opts.shots.end(),
                                [](const auto& shot) { return shot.first == clientApp().app().loopFrame; });
    // A late count of 0 makes this frame draw; drawn is read back from the same count after
    // runFrame.
    if (shotHere) scenes().lateCount = 0;
    runFrame();
    bool drawn = scenes().lateCount == 0;
    for (const auto& [frame, path] : opts.shots) {
      // Taken from the back buffer after runFrame and before present, so the shot holds exactly
      // this frame's picture.
      if (frame == clientApp().app().loopFrame && plat::saveBackBufferPng(path) != 0) {
        plat::diagLog("could not save " + path);
      }
    }
    if (drawn) {
      plat::present();
      // The next frame paints every pixel again when its background covers the picture.
      if (!backgroundCoversScreen()) plat::clearBackBuffer();
      stats.drawn += 1;
    } else {
      stats.skipped += 1;
    }
    // Measured before pace, so the pacing wait is left out of the work time.
    stats.workMs.push_back(std::chrono::duration<double, std::milli>(Steady::now() - workStart).count());

    pacer.pace(opts.fast);
    // A frame that ran late makes the next passes skip drawing until the pacer catches up.
    scenes().lateCount = pacer.lateCount();
    clientApp().app().shownFps = pacer.shownFps();

    const HotKeys& hot = clientApp().input().hotKeys;
    // Toggles only on the first frame of a press, and not while text is being typed.
    if (!clientApp().app().textInputActive && clientApp().input().keyCount(hot.info) == 1)
      clientApp().app().overlayVisible = !clientApp().app().overlayVisible;
    if (clientApp().app().exhibitionMode) {
      if (!clientApp().app().textInputActive && clientApp().input().keyCount(hot.superend) == 1) break;
      // Holding pad 0's buttons 12 and 13 together for 30 frames quits an exhibition run.
      if (clientApp().input().padButtonCount(0, 12) >= 30 && clientApp().input().padButtonCount(0, 13) >= 30) break;
    }
    if (clientApp().app().quitRequested) break;
    if (plat::processMessages() == -1) break;
    clientApp().app().loopFrame += 1;
    // The counter rises before the check, so --frames N runs N passes, and 0 still runs one pass.
    // A negative value means no limit.
    if (opts.frames >= 0 && clientApp().app().loopFrame >= opts.frames) break;
  }

  // Runs while the client is still current, since leaving and saving go through its parts.
  leaveAndSave();
  // The client's parts go in the order ClientApp gives them; the window and the platform under
  // it go last.
  client.reset();
  plat::closeWindow();
  plat::shutdown();
  // Printed after shutdown, so the figures are the last output.
  if (opts.stats) stats.print();
  return 0;
}

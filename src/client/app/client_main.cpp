#include "client/app/client_main.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "client/app/client_app.hpp"
#include "client/app/computer_run.hpp"
#include "client/app/input_script.hpp"
#include "client/app/presence.hpp"
#include "client/app/run_options.hpp"
#include "client/base/app.hpp"
#include "client/base/assets/images.hpp"
#include "client/base/assets/sound.hpp"
#include "client/base/assets/sprite_sets.hpp"
#include "client/base/assets/text.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/key_config.hpp"
#include "client/base/lang/language.hpp"
#include "client/base/options/options_file.hpp"
#include "client/base/options/preferences.hpp"
#include "client/base/records/rankings.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/object_list.hpp"
#include "client/game/world/map_view.hpp"
#include "client/online/master_list.hpp"
#include "client/online/online_client.hpp"
#include "client/online/server_list.hpp"
#include "client/screens/first_game_tips.hpp"
#include "client/screens/scene.hpp"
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

constexpr char kKeyConfigPath[] = "./save/keyconf.ini";

// The player's options are read before the window opens: they choose its size and full screen.
void loadPlayerOptions(ClientApp& client) {
  ensureDirectory("./save");
  client.options().load(kOptionsPath);
  client.preferences() = readPreferences(client.options());
  client.tips().load(client.options());
  client.preferences().applySoundLevels();
}

void initialiseOnce(ClientApp& client) {
  AppState& app = client.app();
  const std::string& resRoot = app.resRoot;
  ensureDirectory("./save");
  ensureDirectory("./log");
  startLanguage(client.options(), processEnvironment());
  client.rankings().loadRankings();
  client.online().loadSettings();
  client.online().serverList().setMasters(masterUrls(client.options()), kKeptMasterListPath);
  if (!loadMusic(resRoot)) showError("音楽の初期化に失敗しました！");
  if (!loadSounds(resRoot)) showError("効果音の初期化に失敗しました！");
  client.input().assignDevices(plat::padCount(), app.exhibitionMode);
  loadKeyConfig(client.keyConfig(), client.input(), kKeyConfigPath);
  app.textInputActive = false;
  if (!registerFonts(resRoot)) plat::diagLog("フォント読み込み失敗");
  loadImages(resRoot);
  makeSpriteSets();
  Game& game = client.game();
  setupWorldMap(game);
  newWorldMap(game);
  game.createPlayers();
  client.online().forgetChatBox();
  playMusic("forest01", true);
  if (app.exhibitionMode) client.scenes().scene = Lobby;
  connectPresence(client);
}

// What the run leaves behind before its client is torn down: the server told, files written.
void leaveAndSave(ClientApp& client) {
  client.online().leaveSession();  // also a join still waiting for its answer, so the server frees the slot
  client.rankings().saveRankings();
  client.online().saveSettings();
  saveKeyConfig(client.keyConfig(), client.input(), kKeyConfigPath);
  closePresence(client.presence());
  client.preferences().rememberWindowSize(client.options(), client.app().exhibitionMode);
}

// Frame-work figures for --stats: the time of update and drawing, without the pacing wait.
struct FrameStats {
  std::vector<double> workMs;
  int drawn = 0, skipped = 0;

  void print() const {
    std::vector<double> sorted = workMs;
    std::sort(sorted.begin(), sorted.end());
    auto at = [&](double q) {
      if (sorted.empty()) return 0.0;
      size_t i = static_cast<size_t>(q * (sorted.size() - 1) + 0.5);
      return sorted[std::min(i, sorted.size() - 1)];
    };
    std::printf("stats: frames=%zu drawn=%d skipped=%d median_ms=%.3f p99_ms=%.3f max_ms=%.3f\n", workMs.size(), drawn,
                skipped, at(0.5), at(0.99), sorted.empty() ? 0.0 : sorted.back());
    // The stats line is read by tools as it stands: the renderer goes on a line of its own.
    std::printf("video: renderer=%s%s%s\n", plat::rendererName().c_str(),
                plat::avoidedGlRenderer().empty() ? "" : " not=", plat::avoidedGlRenderer().c_str());
    std::fflush(stdout);
  }
};

// What the command line asks for: a run, or an exit code at once (usage, version, an error).
std::optional<int> readCommandLine(int argc, char** argv, ClientOptions* opts) {
  std::string optionErrors;
  *opts = parseClientOptions(argc, argv, &optionErrors);
  if (!optionErrors.empty()) {
    std::fprintf(stderr, "%s%s", optionErrors.c_str(), clientUsage().c_str());
    return 2;
  }
  if (opts->help) {
    std::fputs(clientUsage().c_str(), stdout);
    return 0;
  }
  if (opts->version) {
    std::printf("Dolvek %s\n", versionText().c_str());
    return 0;
  }
  if (!opts->headless && !plat::displayAvailable()) {
    std::fprintf(stderr, "no display: set DISPLAY or use --headless\n");
    return 1;
  }
  return std::nullopt;
}

// The run's files and settings before the platform starts: the data folder, the player's
// options and exhibition mode.
void prepareRun(ClientApp& client, ClientOptions& opts) {
  AppState& app = client.app();
  // Started without ./res (from the desktop menu), the game keeps its files in the player's
  // data folder; paths given on the command line still mean what they meant where it started.
  DataFolders folders = clientDataFolders(currentPlace());
  app.resRoot = folders.resRoot;
  for (auto& shot : opts.shots) shot.second = std::filesystem::absolute(shot.second).string();
  enterWorkFolder(folders);
  loadPlayerOptions(client);

  app.exhibitionMode = exhibitionModeFromEnv(std::getenv("HALVIC"));
  app.windowed = !app.exhibitionMode;
}

// The platform and the window; the exit code when either fails (a window that cannot open shuts
// the platform down again).
std::optional<int> openPlatform(ClientApp& client, const plat::RunOptions& ro, const InputScript& script) {
  const AppState& app = client.app();
  const Preferences& prefs = client.preferences();
  if (plat::init(ro) != 0) {
    plat::diagLog("DXライブラリ の初期化に失敗しました！");
    plat::messageBox("Error!!", "DXライブラリ の初期化に失敗しました！", false);
    return -1;
  }
  if (ro.scripted) plat::setScriptedPadCount(script.padCount());
  plat::WindowConfig wc;
  wc.width = app.screenWidth;
  wc.height = app.screenHeight;
  wc.title = "Dolvek Ver" + versionText();
  wc.fullScreen = ro.fullScreen;
  wc.windowWidth = prefs.windowWidth;
  wc.windowHeight = prefs.windowHeight;
  wc.minWidth = kMinWindowWidth;
  wc.minHeight = kMinWindowHeight;
  if (plat::openWindow(wc) != 0) {
    plat::diagLog("DXライブラリ の初期化に失敗しました！");
    plat::messageBox("Error!!", "DXライブラリ の初期化に失敗しました！", false);
    plat::shutdown();
    return -1;
  }
  return std::nullopt;
}

// The main loop: input, the client's frame, screenshots, presenting and pacing, until the run
// ends.
void runLoop(ClientApp& client, const ClientOptions& opts, bool scripted, InputScript& script, FrameStats& stats) {
  AppState& app = client.app();
  SceneState& scenes = client.scenes();
  FramePacer pacer(processClock());
  using Steady = std::chrono::steady_clock;

  for (;;) {
    auto workStart = Steady::now();
    if (scripted) {
      std::string typed;
      script.apply(app.loopFrame, &typed);
      if (!typed.empty()) plat::typeIntoActiveBox(typed);
    }
    updateInput(client.input(), client.menuMouse(), app.textInputActive);
    client.preferences().handleWindowKeys(client.options(), app.exhibitionMode);
    // A frame asked for as a screenshot is always drawn, even when it would have been skipped.
    bool shotHere = std::any_of(opts.shots.begin(), opts.shots.end(),
                                [&app](const auto& shot) { return shot.first == app.loopFrame; });
    if (shotHere) scenes.lateCount = 0;
    client.frame();
    bool drawn = scenes.lateCount == 0;
    for (const auto& [frame, path] : opts.shots) {
      if (frame == app.loopFrame && plat::saveBackBufferPng(path) != 0) {
        plat::diagLog("could not save " + path);
      }
    }
    if (drawn) {
      plat::present();
      // The next frame paints every pixel again when its background covers the picture.
      if (!backgroundCoversScreen(client.game())) plat::clearBackBuffer();
      stats.drawn += 1;
    } else {
      stats.skipped += 1;
    }
    stats.workMs.push_back(std::chrono::duration<double, std::milli>(Steady::now() - workStart).count());

    pacer.pace(opts.fast);
    scenes.lateCount = pacer.lateCount();
    app.shownFps = pacer.shownFps();

    const HotKeys& hot = client.input().hotKeys;
    if (!app.textInputActive && client.input().keyCount(hot.info) == 1) app.overlayVisible = !app.overlayVisible;
    if (app.exhibitionMode) {
      if (!app.textInputActive && client.input().keyCount(hot.superend) == 1) break;
      if (client.input().padButtonCount(0, 12) >= 30 && client.input().padButtonCount(0, 13) >= 30) break;
    }
    if (app.quitRequested) break;
    if (opts.computerMiners > 0 && computerGameOver(client)) break;
    if (plat::processMessages() == -1) break;
    app.loopFrame += 1;
    if (opts.frames >= 0 && app.loopFrame >= opts.frames) break;
  }
}

}  // namespace

void showError(const std::string& message) {
  plat::diagLog("★実行エラー★ " + message + "\n");
  plat::messageBox("Error!!", "★実行エラー★\n " + message, true);
}

int runClient(int argc, char** argv) {
  ClientOptions opts;
  if (std::optional<int> exitCode = readCommandLine(argc, argv, &opts)) return *exitCode;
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
  auto current = std::make_unique<FreshClientApp>();
  ClientApp& client = **current;
  prepareRun(client, opts);

  plat::RunOptions ro;
  ro.headless = opts.headless;
  ro.scripted = !opts.inputFile.empty();
  ro.fullScreen = (!client.app().windowed || client.preferences().fullScreen) && !opts.headless;
  if (std::optional<int> exitCode = openPlatform(client, ro, script)) return *exitCode;

  client.app().loopFrame = 0;
  initialiseOnce(client);
  if (opts.computerMiners > 0) startComputerGame(client, opts.computerMiners, opts.difficulty);

  FrameStats stats;
  runLoop(client, opts, ro.scripted, script, stats);
  const std::string gameLine = opts.computerMiners > 0 ? computerGameLine(client) : "";

  leaveAndSave(client);
  // The client's parts go in the order ClientApp gives them; the window and the platform under
  // it go last.
  current.reset();
  plat::closeWindow();
  plat::shutdown();
  if (opts.stats) {
    stats.print();
    if (!gameLine.empty()) std::printf("%s\n", gameLine.c_str());
  }
  return 0;
}

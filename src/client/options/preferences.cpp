/*
 * Holds the player's display and sound settings in clientApp().preferences() and keeps them in
 * step with the options file and the platform. readPreferences starts from the Preferences
 * defaults and replaces each one only with a saved value that it can use. The volume setters
 * clamp, ignore a value equal to the stored one, push both group levels through volumeLevel and
 * only then write their key. toggleFullScreen and rememberWindowSize save only the state the
 * platform actually reached. Window sizes go to and from the file as text such as 1280x720,
 * written by sizeText and read back by parseWindowSize.
 */
#include "client/options/preferences.hpp"

#include <algorithm>
#include <charconv>

#include "client/core/app.hpp"
#include "client/core/client_app.hpp"
#include "client/options/options_file.hpp"
#include "platform/sound.hpp"
#include "platform/system.hpp"
#include "platform/window.hpp"

namespace {

// Upper bound on each side read from the file; the lower bounds are kMinWindowWidth and
// kMinWindowHeight.
constexpr int kMaxWindowSide = 16384;

std::optional<int> parseSide(std::string_view text) {
  int n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The whole text must be digits: "720" gives 720, while "" and "720 " are rejected because
  // from_chars must reach the end.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return n;
}

std::string sizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

}  // namespace

// Splits at the first 'x': "1280x720" gives (1280, 720), "1280x" fails on the empty height, and
// "12x34x5" fails because "34x5" is not all digits. A size outside the minimum or kMaxWindowSide
// is rejected too.
std::optional<std::pair<int, int>> parseWindowSize(std::string_view text) {
  size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  auto w = parseSide(text.substr(0, x));
  auto h = parseSide(text.substr(x + 1));
  if (!w || !h) return std::nullopt;
  if (*w < kMinWindowWidth || *h < kMinWindowHeight || *w > kMaxWindowSide || *h > kMaxWindowSide) return std::nullopt;
  return std::make_pair(*w, *h);
}

double volumeLevel(int volume) {
  // The volume is clamped and then squared, so the curve is gentle near zero: half of kVolumeMax
  // gives 0.25.
  double v = static_cast<double>(std::clamp(volume, 0, kVolumeMax)) / kVolumeMax;
  return v * v;
}

Preferences readPreferences(const COptionsFile& file) {
  Preferences p;
  p.fullScreen = file.getBool("fullscreen", p.fullScreen);
  if (auto text = file.get("window")) {
    if (auto size = parseWindowSize(*text)) {
      p.windowWidth = size->first;
      p.windowHeight = size->second;
    } else {
      plat::diagLog("options.ini: window=" + *text + " is not WIDTHxHEIGHT of at least 640x480, using " +
                    sizeText(p.windowWidth, p.windowHeight));
    }
  }
  p.musicVolume = file.getInt("music_volume", 0, kVolumeMax, p.musicVolume);
  p.effectVolume = file.getInt("effect_volume", 0, kVolumeMax, p.effectVolume);
  return p;
}

const Preferences& preferences() { return clientApp().preferences(); }
void loadPreferences(const COptionsFile& file) { clientApp().preferences() = readPreferences(file); }
void resetPreferences() { clientApp().preferences() = Preferences{}; }

void applySoundLevels() {
  const Preferences& current = clientApp().preferences();
  plat::setGroupLevel(plat::SoundGroup::Music, volumeLevel(current.musicVolume));
  plat::setGroupLevel(plat::SoundGroup::Effects, volumeLevel(current.effectVolume));
}

void setMusicVolume(int volume) {
  Preferences& current = clientApp().preferences();
  volume = std::clamp(volume, 0, kVolumeMax);
  if (volume == current.musicVolume) return;
  current.musicVolume = volume;
  applySoundLevels();
  options().setInt("music_volume", current.musicVolume);
}

void setEffectVolume(int volume) {
  Preferences& current = clientApp().preferences();
  volume = std::clamp(volume, 0, kVolumeMax);
  if (volume == current.effectVolume) return;
  current.effectVolume = volume;
  applySoundLevels();
  options().setInt("effect_volume", current.effectVolume);
}

bool toggleFullScreen() {
  Preferences& current = clientApp().preferences();
  // In exhibition mode nothing is toggled or saved, and the result is always true.
  if (app().exhibitionMode) return true;
  bool on = !plat::fullScreen();
  // A nonzero result from setFullScreen means the switch failed; the real state is returned and
  // nothing is stored.
  if (plat::setFullScreen(on) != 0) return plat::fullScreen();
  current.fullScreen = on;
  options().setBool("fullscreen", on);
  return on;
}

void handleWindowKeys() {
  if (plat::takeFullScreenRequest()) toggleFullScreen();
}

void rememberWindowSize() {
  Preferences& current = clientApp().preferences();
  // Only a windowed size outside exhibition mode is saved. Non-positive or unchanged sizes are
  // skipped, so the file is written only when the size really changes.
  if (app().exhibitionMode || plat::fullScreen()) return;
  int w = 0, h = 0;
  plat::windowSize(&w, &h);
  if (w <= 0 || h <= 0 || (w == current.windowWidth && h == current.windowHeight)) return;
  current.windowWidth = w;
  current.windowHeight = h;
  options().set("window", sizeText(w, h));
}

/*
 * Turns the options file into window, full-screen and volume settings at start-up, and writes each
 * later change back. readPreferences starts from the Preferences defaults and overrides only the
 * keys that read correctly. The setters clamp the value, skip unchanged values, apply the change
 * to the platform and then call the file's setters, which save at once. In exhibition mode the
 * full-screen toggle and the window size leave both the platform and the file untouched.
 */
#include "client/base/options/preferences.hpp"

#include <algorithm>
#include <charconv>

#include "client/base/options/options_file.hpp"
#include "platform/sound.hpp"
#include "platform/system.hpp"
#include "platform/window.hpp"

namespace {

constexpr int kMaxWindowSide = 16384;

std::optional<int> parseSide(std::string_view text) {
  int n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The whole text must be digits, so "800 " or "800px" fails, and a number too large for an int
  // gives an error code and fails too.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return n;
}

std::string sizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

}  // namespace

std::optional<std::pair<int, int>> parseWindowSize(std::string_view text) {
  // Splits at the first 'x': "1280x720" gives 1280 and 720, while "1280x720x2" fails because
  // "720x2" is not a number.
  size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  auto w = parseSide(text.substr(0, x));
  auto h = parseSide(text.substr(x + 1));
  if (!w || !h) return std::nullopt;
  if (*w < kMinWindowWidth || *h < kMinWindowHeight || *w > kMaxWindowSide || *h > kMaxWindowSide) return std::nullopt;
  return std::make_pair(*w, *h);
}

double volumeLevel(int volume) {
  // Squares the clamped fraction, so loudness falls off faster at low settings: half of kVolumeMax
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
      // The default size stays in place, and the log line names it.
      plat::diagLog("options.ini: window=" + *text + " is not WIDTHxHEIGHT of at least 640x480, using " +
                    sizeText(p.windowWidth, p.windowHeight));
    }
  }
  p.musicVolume = file.getInt("music_volume", 0, kVolumeMax, p.musicVolume);
  p.effectVolume = file.getInt("effect_volume", 0, kVolumeMax, p.effectVolume);
  return p;
}

void Preferences::applySoundLevels() const {
  plat::setGroupLevel(plat::SoundGroup::Music, volumeLevel(musicVolume));
  plat::setGroupLevel(plat::SoundGroup::Effects, volumeLevel(effectVolume));
}

void Preferences::setMusicVolume(COptionsFile& file, int volume) {
  volume = std::clamp(volume, 0, kVolumeMax);
  // An unchanged volume returns before the sound levels or the file are touched, so repeated
  // presses at the limit write nothing.
  if (volume == musicVolume) return;
  musicVolume = volume;
  applySoundLevels();
  file.setInt("music_volume", musicVolume);
}

void Preferences::setEffectVolume(COptionsFile& file, int volume) {
  volume = std::clamp(volume, 0, kVolumeMax);
  if (volume == effectVolume) return;
  effectVolume = volume;
  applySoundLevels();
  file.setInt("effect_volume", effectVolume);
}

bool Preferences::toggleFullScreen(COptionsFile& file, bool exhibitionMode) {
  // Returns true without touching the window, the stored flag or the file.
  if (exhibitionMode) return true;
  bool on = !plat::fullScreen();
  // A nonzero result means the switch failed: the platform's actual state is returned, and neither
  // fullScreen nor the file changes.
  if (plat::setFullScreen(on) != 0) return plat::fullScreen();
  fullScreen = on;
  file.setBool("fullscreen", on);
  return on;
}

void Preferences::handleWindowKeys(COptionsFile& file, bool exhibitionMode) {
  if (plat::takeFullScreenRequest()) toggleFullScreen(file, exhibitionMode);
}

void Preferences::rememberWindowSize(COptionsFile& file, bool exhibitionMode) {
  // A full-screen size is never stored, so the window key keeps the last windowed size.
  if (exhibitionMode || plat::fullScreen()) return;
  int w = 0, h = 0;
  plat::windowSize(&w, &h);
  // Zero or negative sizes and an unchanged size skip the write, so calling this often writes only
  // after a real resize.
  if (w <= 0 || h <= 0 || (w == windowWidth && h == windowHeight)) return;
  windowWidth = w;
  windowHeight = h;
  file.set("window", sizeText(w, h));
}

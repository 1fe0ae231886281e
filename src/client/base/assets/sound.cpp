// The sound registries, the music cross-fade and the per-frame pass over playing effects.
#include "client/base/assets/sound.hpp"

#include <algorithm>
#include <cmath>

#include "client/base/assets/file_list.hpp"
#include "client/base/assets/presentation.hpp"
#include "common/random.hpp"
#include "platform/sound.hpp"
#include "platform/system.hpp"

namespace {
// stepMusicFade lowers musicFade from 1.0 by this amount per call, so a cross-fade ends after 600
// calls.
constexpr double kFadeStep = 1.0 / 600.0;  // a cross-fade lasts ten seconds
// During a cross-fade both tracks are scaled to this volume: half-way (musicFade 0.5) each plays
// at 64, and the new track ends at 128. A plain switch instead starts the track at
// kPlainMusicVolume.
constexpr int kFadeTopVolume = 128;
constexpr int kPlainMusicVolume = 160;
// The camera position is the screen's top-left corner, so an effect at (camX + 400, camY + 300)
// counts as dead centre: dx = dy = 0, no pan, full volume.
constexpr double kScreenCentreX = 400.0;
constexpr double kScreenCentreY = 300.0;

// These look up the current presentation on every call, so sounds follow whichever presentation
// was made most recently.
std::vector<SoundInstance>& effectInstances() { return currentPresentation().effectInstances(); }
SoundRegistry& soundRegistry() { return currentPresentation().soundRegistry(); }
MusicState& musicState() { return currentPresentation().musicState(); }

// Walks the list until next() yields an empty path and files each sound under its base name. A
// failed load (handle −1) is still filed if its name is new, so a later lookup finds −1.
void loadInto(FileList& list, std::map<std::string, int>& table, const char* label) {
  for (std::string path = list.next(); !path.empty(); path = list.next()) {
    std::string name = baseName(path);
    int handle = plat::loadSound(path);
    bool inserted = table.emplace(name, handle).second;
    // The first file of a name keeps it; a later one is not needed.
    if (!inserted && handle != -1) plat::deleteSound(handle);
    // Each failed file is logged, duplicates included.
    if (handle == -1) plat::diagLog(std::string("▽OOPS▽ ") + label + ": " + name + " を読み込めない！\n");
  }
}

// ⌈v⌉ of a volume, ignoring the rounding dust of the fade's repeated subtraction (600 steps
// of 1/600 must end at exactly 128, the half-way point at 64).
int volumeCeil(double v) { return static_cast<int>(std::ceil(v - 1e-9)); }

// −1 is the "no track" value of MusicState and of failed loads.
void stopIfValid(int handle) {
  if (handle != -1) plat::stopSoundHandle(handle);
}

// A positional effect is re-panned and re-faded on every frame. A plain one gets its volume set
// only once, before it starts. Pitch is applied once by scaling the duplicate's own frequency,
// rounded: 44100 × 1.1 gives 48510.
void updateInstance(SoundInstance& s, double camX, double camY) {
  if (s.positional) {
    double dx = s.x - (camX + kScreenCentreX);
    double dy = s.y - (camY + kScreenCentreY);
    plat::setSoundPan(s.handle, panForOffset(dx));
    // Example: dx 600, dy 0 gives a distance factor of 0.5; at volume 1.0 that is ⌈0.5 × 128⌉ =
    // 64.
    plat::setSoundVolume(s.handle, static_cast<int>(std::ceil(distanceFactor(dx, dy) * s.volume * 128.0)));
  } else if (!s.started) {
    plat::setSoundVolume(s.handle, static_cast<int>(std::ceil(s.volume * 128.0)));
  }
  if (!s.started) {
    int f = plat::soundFrequency(s.handle);
    plat::setSoundFrequency(s.handle, static_cast<int>(std::floor(f * s.pitch + 0.5)));
    plat::playSoundHandle(s.handle, false);
    s.started = true;
  } else if (s.state == 0 && plat::soundPlaying(s.handle) != 1) {
    s.state = 1;
  }
}

// An unknown name does nothing. Jitter turns the random draw into a fraction of 268435455 and maps
// it to r within ±jitter. For example, jitter 0.1 and fraction 0.75 give r = −0.1 + 0.15 = 0.05,
// so the pitch is multiplied by 1.05.
void startInstance(const std::string& name, double volume, double pitch, double x, double y, double jitter,
                   bool positional) {
  const SoundRegistry& registry = soundRegistry();
  auto it = registry.effects.find(name);
  if (it == registry.effects.end()) return;
  if (jitter > 0.0) {
    double r = -jitter + randomInt(268435455) / 268435455.0 * 2.0 * jitter;
    pitch *= 1.0 + r;
  }
  SoundInstance s;
  // Each instance owns a duplicate, so one effect can overlap itself with its own pan and volume.
  // updateSounds deletes the duplicate once the effect is over.
  s.handle = plat::duplicateSound(it->second);
  s.x = x;
  s.y = y;
  s.volume = volume;
  s.pitch = pitch;
  s.positional = positional;
  // Nothing sounds yet; the next updateSounds pass sets the volume and pitch and starts it.
  effectInstances().push_back(s);
}
}  // namespace

void openSoundOutput() { plat::openSound(plat::options().headless); }

// Music is loaded as streams. The mode is set back to Decoded afterwards so that later loads, such
// as the effects, are decoded again. Returns true even if every file failed.
bool loadMusic(const std::string& root) {
  if (!plat::soundOpen()) openSoundOutput();
  FileList list;
  list.scan(root + "/bgm", "*.ogg", true);
  plat::setSoundLoadMode(plat::SoundLoadMode::Streamed);
  loadInto(list, soundRegistry().tracks, "BGM");
  plat::setSoundLoadMode(plat::SoundLoadMode::Decoded);
  return true;
}

// .wav and .ogg files share one registry, so a base name found in both keeps only its first-loaded
// file.
bool loadSounds(const std::string& root) {
  if (!plat::soundOpen()) openSoundOutput();
  FileList list;
  list.scan(root + "/se", "*.wav", true);
  list.scan(root + "/se", "*.ogg", false);
  loadInto(list, soundRegistry().effects, "SE");
  return true;
}

// An unknown name, or the track already current, changes nothing. With crossFade, the old current
// track becomes the previous one, the new one starts silent, and stepMusicFade moves the volumes.
// Without it, both old tracks stop and the new one starts at 160 with no fade. In both cases a
// track chosen again while still fading out is not stopped first.
void playMusic(const std::string& name, bool crossFade) {
  const SoundRegistry& registry = soundRegistry();
  MusicState& music = musicState();
  auto it = registry.tracks.find(name);
  if (it == registry.tracks.end()) return;
  int h = it->second;
  if (h == music.currentTrack) return;
  int startVolume;
  if (crossFade) {
    if (music.previousTrack != h) stopIfValid(music.previousTrack);
    music.previousTrack = music.currentTrack;
    music.musicFade = 1.0;
    startVolume = 0;
  } else {
    if (music.previousTrack != h) stopIfValid(music.previousTrack);
    if (music.currentTrack != h) stopIfValid(music.currentTrack);
    music.musicFade = 0.0;
    startVolume = kPlainMusicVolume;
  }
  music.currentTrack = h;
  plat::setSoundVolume(h, startVolume);
  plat::playSoundHandle(h, true);
}

// Meant to run once per frame. Example: after 300 steps musicFade is 0.5, so both tracks are at
// volumeCeil(64) = 64. When the fade reaches 0, the previous track is stopped.
void stepMusicFade() {
  MusicState& music = musicState();
  if (music.musicFade <= 0.0) return;
  music.musicFade -= kFadeStep;
  if (music.previousTrack != -1) {
    plat::setSoundVolume(music.previousTrack, volumeCeil(music.musicFade * kFadeTopVolume));
  }
  plat::setSoundVolume(music.currentTrack, volumeCeil((1.0 - music.musicFade) * kFadeTopVolume));
  if (music.musicFade <= 0.0) {
    music.musicFade = 0.0;
    stopIfValid(music.previousTrack);
  }
}

// Leaves musicFade as it is; only the tracks are stopped and forgotten.
void stopMusic() {
  MusicState& music = musicState();
  stopIfValid(music.previousTrack);
  stopIfValid(music.currentTrack);
  music.previousTrack = -1;
  music.currentTrack = -1;
}

// x and y are unused for a plain effect; only positional ones are panned.
void playSound(const std::string& name, double volume, double pitch, double jitter) {
  startInstance(name, volume, pitch, 0.0, 0.0, jitter, false);
}

void playSoundAt(const std::string& name, double volume, double pitch, double x, double y, double jitter, double) {
  startInstance(name, volume, pitch, x, y, jitter, true);
}

// Compacts the vector in place while keeping its order. State 0 is updated; 1 and 2 count up; 3
// deletes the duplicate and drops the entry. An effect whose end is seen on frame n is therefore
// deleted on frame n + 3.
void updateSounds(double camX, double camY) {
  plat::pumpSound();
  std::vector<SoundInstance>& instances = effectInstances();
  size_t kept = 0;
  for (size_t i = 0; i < instances.size(); ++i) {
    SoundInstance& s = instances[i];
    if (s.state == 0) {
      updateInstance(s, camX, camY);
    } else if (s.state < 3) {
      s.state += 1;
    } else {
      plat::deleteSound(s.handle);
      continue;
    }
    // kept never passes i, so the copy only overwrites an entry already visited.
    if (kept != i) instances[kept] = s;
    kept += 1;
  }
  instances.resize(kept);
}

// No pan within 40 pixels, then a quadratic rise to ±10000 at 640 pixels. Example: dx −340 gives t
// = 0.5, pan −2500.
int panForOffset(double dx) {
  // Full pan is reached 640 pixels out; anything farther (or not a number) would only make the
  // square overflow the integer it is turned into.
  const double mag = std::fabs(dx);
  if (!(mag > 40.0)) return 0;
  const double t = (std::min(mag, 640.0) - 40.0) / 600.0;
  const int pan = static_cast<int>(std::ceil(t * t * 10000.0));
  return dx < 0 ? -pan : pan;
}

// Full volume within 300 pixels, then 1/(t² + 1) with t measured in further 300-pixel steps: 600
// pixels gives 0.5, 900 gives 0.2.
float distanceFactor(double dx, double dy) {
  const double d2 = dx * dx + dy * dy;
  // So far off (or nowhere at all) that nothing is heard.
  if (!(d2 < 1e12)) return 0.0f;
  float d = static_cast<float>(std::sqrt(d2));
  if (d <= 300.0f) return 1.0f;
  float t = (d - 300.0f) / 300.0f;
  return 1.0f / (t * t + 1.0f);
}

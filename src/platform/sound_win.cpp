// Sound on Windows through SDL's audio output: the same handles and bookkeeping as the OpenAL
// build, mixed here. Each voice is gained per channel (volume, pan, the player's group level),
// resampled linearly to its playback frequency, and summed into a float stereo stream; tracks
// stay Ogg in memory and are decoded ahead from the main loop. SDL's audio thread only reads what
// the main thread sets under the device lock.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/sound.hpp"
#include "platform/sound_decode.hpp"
#include "platform/system.hpp"

namespace plat {
namespace {

using detail::decodeAll;
using detail::Decoder;
using detail::isOgg;
using detail::OggDecoder;
using detail::Pcm;
using detail::PcmDecoder;
using detail::readFile;
using detail::toMono;

enum class Output { Closed, Muted, Device, Loopback };

// Frames a track is decoded ahead of what has been played.
constexpr int kStreamFrames = 8192;
constexpr int kStreamAhead = 4 * kStreamFrames;

struct Clip {
  std::vector<short> mono;
  int rate = 44100;
};

struct Voice {
  std::shared_ptr<Clip> clip;                             // decoded effect
  std::shared_ptr<const std::vector<unsigned char>> ogg;  // streamed track (compressed)
  std::shared_ptr<const Pcm> pcm;                         // streamed track from an uncompressed file
  std::unique_ptr<Decoder> decoder;
  int rate = 44100;
  int volume = 255;
  int pan = 0;
  int frequency = 44100;
  bool loop = false;
  bool active = false;  // started and not stopped
  bool streamEnded = false;
  std::chrono::steady_clock::time_point started{};
  double seconds = 0.0;  // length of a decoded effect
  // What the mixer reads, set under the device lock.
  bool sounding = false;  // the mixer is playing it; cleared by the mixer at a clip's end
  double gainL = 1.0, gainR = 1.0;
  double position = 0.0;      // in source frames
  std::vector<short> queued;  // decoded frames of a track not yet played (interleaved)
  int channels = 1;
  bool streamed() const { return !clip; }
};

struct State {
  Output output = Output::Closed;
  SDL_AudioDeviceID device = 0;
  int deviceRate = 44100;
  SoundLoadMode loadMode = SoundLoadMode::Decoded;
  std::vector<std::unique_ptr<Voice>> voices{1};  // slot 0 never valid
  bool exitHookSet = false;
  bool audioStarted = false;
  double effectsLevel = 1.0;
  double musicLevel = 1.0;
  bool audible() const { return output == Output::Device || output == Output::Loopback; }
};

State& state() {
  static State s;
  return s;
}

// Holds the audio thread off the voices while the main thread changes them.
class MixLock {
 public:
  MixLock() : device_(state().device) {
    if (device_) SDL_LockAudioDevice(device_);
  }
  ~MixLock() {
    if (device_) SDL_UnlockAudioDevice(device_);
  }
  MixLock(const MixLock&) = delete;
  MixLock& operator=(const MixLock&) = delete;

 private:
  SDL_AudioDeviceID device_;
};

Voice* voice(int handle) {
  auto& v = state().voices;
  if (handle <= 0 || handle >= static_cast<int>(v.size())) return nullptr;
  return v[handle].get();
}

int addVoice(std::unique_ptr<Voice> voice) {
  MixLock lock;
  auto& v = state().voices;
  for (size_t i = 1; i < v.size(); ++i) {
    if (!v[i]) {
      v[i] = std::move(voice);
      return static_cast<int>(i);
    }
  }
  v.push_back(std::move(voice));
  return static_cast<int>(v.size() - 1);
}

// Pan takes hundredths of a decibel off the opposite channel; a track is not panned.
void applyGains(Voice& v) {
  double g = v.volume / 255.0 * (v.clip ? state().effectsLevel : state().musicLevel);
  double cut = std::pow(10.0, -std::abs(v.pan) / 2000.0);
  MixLock lock;
  v.gainL = v.clip && v.pan > 0 ? g * cut : g;
  v.gainR = v.clip && v.pan < 0 ? g * cut : g;
}

// Decodes more of a track until it is far enough ahead; marks its end when it has no more.
void topUp(Voice& v) {
  if (!v.decoder || v.streamEnded) return;
  int ch = v.channels;
  size_t played = static_cast<size_t>(v.position);
  size_t have = v.queued.size() / ch;
  if (played > 0) {
    played = std::min(played, have);
    v.queued.erase(v.queued.begin(), v.queued.begin() + static_cast<std::ptrdiff_t>(played * ch));
    v.position -= static_cast<double>(played);
    have -= played;
  }
  std::vector<short> chunk(static_cast<size_t>(kStreamFrames) * ch);
  while (have < static_cast<size_t>(kStreamAhead)) {
    int n = v.decoder->read(chunk.data(), kStreamFrames);
    if (n <= 0 && v.loop) {
      v.decoder->rewind();
      // A track that yields nothing even from its start would spin.
      n = v.decoder->read(chunk.data(), kStreamFrames);
    }
    if (n <= 0) {
      v.streamEnded = true;
      return;
    }
    v.queued.insert(v.queued.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n) * ch);
    have += static_cast<size_t>(n);
  }
}

// Adds one voice into out (interleaved stereo); step is source frames per output frame.
void mixVoice(Voice& v, float* out, int frames, int outRate) {
  double step = static_cast<double>(std::max(1, v.frequency)) / outRate;
  float gl = static_cast<float>(v.gainL), gr = static_cast<float>(v.gainR);
  if (v.clip) {
    const std::vector<short>& s = v.clip->mono;
    size_t len = s.size();
    for (int i = 0; i < frames; ++i) {
      if (v.position >= static_cast<double>(len)) {
        if (!v.loop || len == 0) {
          v.sounding = false;
          return;
        }
        v.position = std::fmod(v.position, static_cast<double>(len));
      }
      size_t k = static_cast<size_t>(v.position);
      double frac = v.position - static_cast<double>(k);
      size_t next = k + 1 < len ? k + 1 : (v.loop ? 0 : k);
      float x = static_cast<float>((s[k] + (s[next] - s[k]) * frac) / 32768.0);
      out[2 * i] += x * gl;
      out[2 * i + 1] += x * gr;
      v.position += step;
    }
    return;
  }
  int ch = v.channels;
  size_t have = v.queued.size() / ch;
  for (int i = 0; i < frames; ++i) {
    size_t k = static_cast<size_t>(v.position);
    if (k + 1 >= have) {
      // Only the last frame or nothing is left: an ended track has finished, a running one waits
      // for the main loop to decode more.
      if (v.streamEnded && k >= have) v.sounding = false;
      return;
    }
    double frac = v.position - static_cast<double>(k);
    const short* a = v.queued.data() + k * ch;
    const short* b = a + ch;
    float left = static_cast<float>((a[0] + (b[0] - a[0]) * frac) / 32768.0);
    float right = ch == 2 ? static_cast<float>((a[1] + (b[1] - a[1]) * frac) / 32768.0) : left;
    out[2 * i] += left * gl;
    out[2 * i + 1] += right * gr;
    v.position += step;
  }
}

void mixAll(float* out, int frames) {
  auto& s = state();
  std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
  for (auto& v : s.voices)
    if (v && v->sounding) mixVoice(*v, out, frames, s.deviceRate);
}

void SDLCALL deviceCallback(void*, Uint8* stream, int bytes) {
  auto* out = reinterpret_cast<float*>(stream);
  int frames = bytes / static_cast<int>(2 * sizeof(float));
  mixAll(out, frames);
  for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

std::unique_ptr<Decoder> makeDecoder(const Voice& v) {
  if (v.ogg) {
    auto d = std::make_unique<OggDecoder>(v.ogg);
    if (!d->ok()) return nullptr;
    return d;
  }
  if (v.pcm) return std::make_unique<PcmDecoder>(v.pcm);
  return nullptr;
}

void stopVoice(Voice& v) {
  MixLock lock;
  v.active = false;
  v.sounding = false;
}

void closeAtExit() { closeSound(); }

void prepareClose() {
  auto& s = state();
  closeSound();
  if (!s.exitHookSet) {
    std::atexit(closeAtExit);
    s.exitHookSet = true;
  }
}

}  // namespace

int openSound(bool muted) {
  prepareClose();
  auto& s = state();
  s.output = Output::Muted;
  if (muted) return 0;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    diagLog(std::string("no sound device (") + SDL_GetError() + "): the game runs muted");
    return -1;
  }
  s.audioStarted = true;
  SDL_AudioSpec want{}, got{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = deviceCallback;
  s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (s.device == 0) {
    diagLog(std::string("no sound device (") + SDL_GetError() + "): the game runs muted");
    return -1;
  }
  s.deviceRate = got.freq;
  s.output = Output::Device;
  SDL_PauseAudioDevice(s.device, 0);
  return 0;
}

int openSoundLoopback(int sampleRate) {
  prepareClose();
  auto& s = state();
  s.output = Output::Muted;
  if (sampleRate <= 0) return -1;
  s.deviceRate = sampleRate;
  s.output = Output::Loopback;
  return 0;
}

void renderSound(float* out, int frames) {
  auto& s = state();
  if (s.output != Output::Loopback) {
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    return;
  }
  mixAll(out, frames);
}

void closeSound() {
  auto& s = state();
  if (s.device) {
    SDL_CloseAudioDevice(s.device);
    s.device = 0;
  }
  if (s.audioStarted) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.audioStarted = false;
  }
  s.voices.clear();
  s.voices.resize(1);
  s.output = Output::Closed;
}

bool soundOpen() { return state().output != Output::Closed; }

bool soundAudible() { return state().audible(); }

void setSoundLoadMode(SoundLoadMode mode) { state().loadMode = mode; }

int loadSound(const std::string& path) {
  auto bytes = std::make_shared<std::vector<unsigned char>>();
  if (!readFile(path, bytes.get()) || bytes->empty()) return -1;
  auto v = std::make_unique<Voice>();
  if (state().loadMode == SoundLoadMode::Streamed) {
    if (isOgg(*bytes)) {
      v->ogg = bytes;
    } else {
      auto pcm = std::make_shared<Pcm>();
      if (!decodeAll(bytes, pcm.get())) return -1;
      v->pcm = pcm;
    }
    v->decoder = makeDecoder(*v);
    if (!v->decoder || v->decoder->rate() <= 0) return -1;
    v->rate = v->decoder->rate();
    v->channels = v->decoder->channels();
  } else {
    Pcm pcm;
    if (!decodeAll(bytes, &pcm) || pcm.samples.empty()) return -1;
    v->clip = std::make_shared<Clip>();
    v->clip->mono = toMono(pcm);
    v->clip->rate = pcm.rate;
    v->rate = pcm.rate;
    v->seconds = static_cast<double>(v->clip->mono.size()) / pcm.rate;
  }
  v->frequency = v->rate;
  applyGains(*v);
  return addVoice(std::move(v));
}

int duplicateSound(int handle) {
  Voice* src = voice(handle);
  if (!src || src->streamed()) return -1;
  auto v = std::make_unique<Voice>();
  v->clip = src->clip;
  v->rate = src->rate;
  v->frequency = src->rate;
  v->seconds = src->seconds;
  applyGains(*v);
  return addVoice(std::move(v));
}

int deleteSound(int handle) {
  Voice* v = voice(handle);
  if (!v) return -1;
  MixLock lock;
  state().voices[handle].reset();
  return 0;
}

int playSoundHandle(int handle, bool loop) {
  Voice* v = voice(handle);
  if (!v) return -1;
  MixLock lock;
  v->loop = loop;
  v->active = true;
  v->streamEnded = false;
  v->started = std::chrono::steady_clock::now();
  v->position = 0.0;
  if (v->decoder) {
    v->decoder->rewind();
    v->queued.clear();
    topUp(*v);
  }
  v->sounding = state().audible();
  return 0;
}

int stopSoundHandle(int handle) {
  Voice* v = voice(handle);
  if (!v) return -1;
  stopVoice(*v);
  return 0;
}

int soundPlaying(int handle) {
  Voice* v = voice(handle);
  if (!v) return -1;
  if (!v->active) return 0;
  if (state().audible()) {
    MixLock lock;
    return v->sounding ? 1 : 0;
  }
  if (v->loop || v->streamed()) return 1;
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - v->started).count();
  return elapsed * v->frequency / v->rate < v->seconds ? 1 : 0;
}

int setSoundVolume(int handle, int volume) {
  Voice* v = voice(handle);
  if (!v) return -1;
  v->volume = std::clamp(volume, 0, 255);
  applyGains(*v);
  return 0;
}

void setGroupLevel(SoundGroup group, double level) {
  auto& s = state();
  level = std::clamp(level, 0.0, 1.0);
  (group == SoundGroup::Effects ? s.effectsLevel : s.musicLevel) = level;
  for (auto& v : s.voices)
    if (v) applyGains(*v);
}

double groupLevel(SoundGroup group) { return group == SoundGroup::Effects ? state().effectsLevel : state().musicLevel; }

int soundVolume(int handle) {
  Voice* v = voice(handle);
  return v ? v->volume : -1;
}

int setSoundPan(int handle, int pan) {
  Voice* v = voice(handle);
  if (!v) return -1;
  v->pan = std::clamp(pan, -10000, 10000);
  applyGains(*v);
  return 0;
}

int soundPan(int handle) {
  Voice* v = voice(handle);
  return v ? v->pan : -1;
}

int soundFrequency(int handle) {
  Voice* v = voice(handle);
  return v ? v->frequency : -1;
}

int setSoundFrequency(int handle, int hz) {
  Voice* v = voice(handle);
  if (!v || hz <= 0) return -1;
  MixLock lock;
  v->frequency = hz;
  return 0;
}

void pumpSound() {
  auto& s = state();
  if (!s.audible()) return;
  for (auto& v : s.voices) {
    if (!v || !v->sounding || v->clip) continue;
    MixLock lock;
    topUp(*v);
  }
}

bool decodeSoundFile(const std::string& path, std::vector<short>* mono, int* sampleRate) {
  auto bytes = std::make_shared<std::vector<unsigned char>>();
  if (!readFile(path, bytes.get())) return false;
  Pcm pcm;
  if (!decodeAll(bytes, &pcm)) return false;
  *mono = toMono(pcm);
  *sampleRate = pcm.rate;
  return true;
}

}  // namespace plat

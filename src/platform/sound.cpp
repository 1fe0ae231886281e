// Sound on OpenAL Soft: decoded effects panned channel by channel, Ogg tracks streamed by
// queueing buffers from the main loop, and a muted mode that keeps the same bookkeeping.
#include "platform/sound.hpp"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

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

// Closed holds before any open and after closeSound. Muted has no OpenAL context, but handles
// still keep their volume, pan, frequency and timing. Device and Loopback both have a context.
// openSound and openSoundLoopback set Muted before trying to open, so a failure leaves the game
// muted rather than closed.
enum class Output { Closed, Muted, Device, Loopback };

// --- handles ----------------------------------------------------------------------------

struct State;
State& state();

// An effect's samples, shared by all its duplicates. The left-only and right-only stereo
// buffers are played side by side so each channel's gain is set exactly.
struct Clip {
  std::vector<short> mono;
  int rate = 44100;
  // bufL holds the mono samples in the left channel with silence on the right, and bufR holds the
  // reverse. Both stay 0 when there is no context.
  ALuint bufL = 0, bufR = 0;
  ~Clip();
};

// One handle's slot. An effect has clip set; a streamed track has no clip and plays through ogg or
// pcm and decoder. That is why streamed() tests only clip.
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
  bool active = false;  // started and not stopped (a finished effect is found by time or state)
  // Set by pumpSound once the decoder has nothing more to give. soundPlaying then waits for the
  // source to stop before it reports 0.
  bool streamEnded = false;
  // started and seconds matter only without a context, where soundPlaying measures the end of an
  // effect by the clock.
  std::chrono::steady_clock::time_point started{};
  double seconds = 0.0;  // length of a decoded effect
  ALuint srcL = 0, srcR = 0;
  ALuint stream = 0;
  // Cycled through the stream source's queue: refilled as they are processed, and detached by
  // stopVoice.
  ALuint streamBufs[4] = {};
  bool streamed() const { return !clip; }
};

struct State {
  Output output = Output::Closed;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  SoundLoadMode loadMode = SoundLoadMode::Decoded;
  // Handles are indices into this vector. A deleted handle leaves a null slot that addVoice fills
  // again.
  std::vector<std::unique_ptr<Voice>> voices{1};  // slot 0 never valid
  bool exitHookSet = false;
  // The player's own levels for effects and music, on top of every handle's volume.
  double effectsLevel = 1.0;
  double musicLevel = 1.0;
  // Every OpenAL call in this file is behind this test, so the muted mode never touches OpenAL.
  bool hasAl() const { return context != nullptr; }
};

State& state() {
  static State s;
  return s;
}

// Buffers are only deleted while a context exists. closeSound clears the voices before it destroys
// the context for this reason.
Clip::~Clip() {
  if (state().hasAl()) {
    if (bufL) alDeleteBuffers(1, &bufL);
    if (bufR) alDeleteBuffers(1, &bufR);
  }
}

// Frames per stream buffer. At 44100 Hz, 8192 frames is about 0.19 s, so the four buffers queue
// roughly 0.74 s ahead.
constexpr int kStreamFrames = 8192;

// Null for 0, a negative number, an index past the end, or a deleted slot.
Voice* voice(int handle) {
  auto& v = state().voices;
  if (handle <= 0 || handle >= static_cast<int>(v.size())) return nullptr;
  return v[handle].get();
}

// Fills the lowest empty slot from 1 upward, so handle numbers come back. If handle 2 of 1, 2 and
// 3 is deleted, the next load returns 2.
int addVoice(std::unique_ptr<Voice> voice) {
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

// One scratch vector serves both buffers. The second pass clears each left sample as it writes the
// right one, so both buffers have the same byte size.
void makeClipBuffers(Clip& clip) {
  if (!state().hasAl() || clip.mono.empty()) return;
  std::vector<short> st(clip.mono.size() * 2, 0);
  for (size_t i = 0; i < clip.mono.size(); ++i) st[2 * i] = clip.mono[i];
  ALsizei bytes = static_cast<ALsizei>(st.size() * sizeof(short));
  alGenBuffers(1, &clip.bufL);
  alBufferData(clip.bufL, AL_FORMAT_STEREO16, st.data(), bytes, clip.rate);
  for (size_t i = 0; i < clip.mono.size(); ++i) {
    st[2 * i] = 0;
    st[2 * i + 1] = clip.mono[i];
  }
  alGenBuffers(1, &clip.bufR);
  alBufferData(clip.bufR, AL_FORMAT_STEREO16, st.data(), bytes, clip.rate);
}

// Direct channels send each stereo channel straight to its speaker with no 3D placement. An effect
// gets two sources, each bound to one channel buffer. A stream gets one source and four buffers,
// which are queued when it plays.
void makeSources(Voice& v) {
  if (!state().hasAl()) return;
  auto setup = [](ALuint s) {
    alSourcei(s, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s, AL_POSITION, 0, 0, 0);
  };
  if (v.clip) {
    alGenSources(1, &v.srcL);
    alGenSources(1, &v.srcR);
    setup(v.srcL);
    setup(v.srcR);
    alSourcei(v.srcL, AL_BUFFER, static_cast<ALint>(v.clip->bufL));
    alSourcei(v.srcR, AL_BUFFER, static_cast<ALint>(v.clip->bufR));
  } else {
    alGenSources(1, &v.stream);
    setup(v.stream);
    alGenBuffers(4, v.streamBufs);
  }
}

// Gain is volume/255 times the group level. The opposite channel is cut by 10^(-|pan|/2000); for
// example, pan 2000 gives a cut of 0.1, so the left gain is g×0.1 and the right is g. Streams have
// a single source, so pan does not change them.
void applyGains(Voice& v) {
  if (!state().hasAl()) return;
  double g = v.volume / 255.0 * (v.clip ? state().effectsLevel : state().musicLevel);
  double cut = std::pow(10.0, -std::abs(v.pan) / 2000.0);
  double gl = v.pan > 0 ? g * cut : g;
  double gr = v.pan < 0 ? g * cut : g;
  if (v.clip) {
    alSourcef(v.srcL, AL_GAIN, static_cast<float>(gl));
    alSourcef(v.srcR, AL_GAIN, static_cast<float>(gr));
  } else {
    alSourcef(v.stream, AL_GAIN, static_cast<float>(g));
  }
}

void applyPitch(Voice& v) {
  if (!state().hasAl()) return;
  // The frequency is held at 1 or above. For example, 22050 Hz on a 44100 Hz recording gives a
  // pitch of 0.5.
  float p = static_cast<float>(std::max(1, v.frequency)) / static_cast<float>(v.rate);
  if (v.clip) {
    alSourcef(v.srcL, AL_PITCH, p);
    alSourcef(v.srcR, AL_PITCH, p);
  } else {
    alSourcef(v.stream, AL_PITCH, p);
  }
}

// Fills one stream buffer; false when the track has no more data (and does not loop).
bool fillStreamBuffer(Voice& v, ALuint buf) {
  // When a looping track runs out it rewinds mid-buffer, so the seam falls inside one buffer. A
  // buffer that gets no frames is not queued, and false is returned.
  int ch = v.decoder->channels();
  std::vector<short> data(static_cast<size_t>(kStreamFrames) * ch);
  int got = 0;
  while (got < kStreamFrames) {
    int n = v.decoder->read(data.data() + got * ch, kStreamFrames - got);
    if (n > 0) {
      got += n;
      continue;
    }
    if (!v.loop) break;
    v.decoder->rewind();
    // A track that yields nothing even from its start would spin.
    int again = v.decoder->read(data.data() + got * ch, kStreamFrames - got);
    if (again <= 0) break;
    got += again;
  }
  if (got == 0) return false;
  alBufferData(buf, ch == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, data.data(),
               static_cast<ALsizei>(got * ch * sizeof(short)), v.decoder->rate());
  alSourceQueueBuffers(v.stream, 1, &buf);
  return true;
}

// Setting AL_BUFFER to 0 on a stopped source unqueues every stream buffer, so playSoundHandle can
// refill all four.
void stopVoice(Voice& v) {
  v.active = false;
  if (!state().hasAl()) return;
  if (v.clip) {
    ALuint s[2] = {v.srcL, v.srcR};
    alSourceStopv(2, s);
  } else if (v.stream) {
    alSourceStop(v.stream);
    alSourcei(v.stream, AL_BUFFER, 0);
  }
}

// The clip's own buffers are not deleted here, since duplicates may share them; ~Clip deletes
// them.
void releaseVoice(Voice& v) {
  stopVoice(v);
  if (!state().hasAl()) return;
  if (v.srcL) alDeleteSources(1, &v.srcL);
  if (v.srcR) alDeleteSources(1, &v.srcR);
  if (v.stream) {
    alDeleteSources(1, &v.stream);
    alDeleteBuffers(4, v.streamBufs);
  }
}

// Only the Ogg decoder is checked with ok(). Null when the voice holds neither kind of data.
std::unique_ptr<Decoder> makeDecoder(const Voice& v) {
  if (v.ogg) {
    auto d = std::make_unique<OggDecoder>(v.ogg);
    if (!d->ok()) return nullptr;
    return d;
  }
  if (v.pcm) return std::make_unique<PcmDecoder>(v.pcm);
  return nullptr;
}

// On failure both the context and the device are released and cleared. With no distance model,
// position never lowers a source's gain.
bool openContext(ALCdevice* device, const ALCint* attrs) {
  auto& s = state();
  s.device = device;
  s.context = alcCreateContext(device, attrs);
  if (!s.context || !alcMakeContextCurrent(s.context)) {
    if (s.context) alcDestroyContext(s.context);
    s.context = nullptr;
    alcCloseDevice(device);
    s.device = nullptr;
    return false;
  }
  alDistanceModel(AL_NONE);
  return true;
}

void closeAtExit() { closeSound(); }

// Opens the default output with standard error silenced: on a machine without a sound card
// the audio libraries print a screen of their own errors while they look for one, and the one
// line that matters is ours.
ALCdevice* openDefaultDeviceQuietly() {
  // Flushing before the swap sends earlier text to the real stderr. Flushing after it sends the
  // libraries' output to /dev/null before stderr is restored.
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  // If either dup or open fails, stderr is left untouched.
  if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  ALCdevice* dev = alcOpenDevice(nullptr);
  std::fflush(stderr);
  if (saved >= 0) {
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
  if (null >= 0) close(null);
  return dev;
}

}  // namespace

// Closing first invalidates every handle. Muted returns 0 and never opens a device. HRTF is turned
// off so panning stays plain left and right.
int openSound(bool muted) {
  closeSound();
  auto& s = state();
  if (!s.exitHookSet) {
    std::atexit(closeAtExit);
    s.exitHookSet = true;
  }
  s.output = Output::Muted;
  if (muted) return 0;
  ALCdevice* dev = openDefaultDeviceQuietly();
  if (!dev) {
    diagLog("no sound device: the game runs without sound");
    return -1;
  }
  const ALCint attrs[] = {ALC_HRTF_SOFT, ALC_FALSE, 0};
  if (!openContext(dev, attrs)) {
    diagLog("sound context failed: the game runs muted");
    return -1;
  }
  s.output = Output::Device;
  return 0;
}

// Stereo float output at sampleRate with the limiter off. Unlike openSound, it registers no exit
// hook.
int openSoundLoopback(int sampleRate) {
  closeSound();
  auto& s = state();
  s.output = Output::Muted;
  ALCdevice* dev = alcLoopbackOpenDeviceSOFT(nullptr);
  if (!dev) return -1;
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                          ALC_STEREO_SOFT,
                          ALC_FORMAT_TYPE_SOFT,
                          ALC_FLOAT_SOFT,
                          ALC_FREQUENCY,
                          sampleRate,
                          ALC_HRTF_SOFT,
                          ALC_FALSE,
                          ALC_OUTPUT_LIMITER_SOFT,
                          ALC_FALSE,
                          0};
  if (!openContext(dev, attrs)) return -1;
  s.output = Output::Loopback;
  return 0;
}

void renderSound(float* out, int frames) {
  auto& s = state();
  if (s.output != Output::Loopback) {
    // Outside loopback mode, frames×2 zeros are written.
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    return;
  }
  alcRenderSamplesSOFT(s.device, out, frames);
}

// The voices are freed first so each Clip can still delete its buffers. Only then are the context
// and the device closed.
void closeSound() {
  auto& s = state();
  for (auto& v : s.voices) {
    if (v) releaseVoice(*v);
  }
  s.voices.clear();  // clips free their buffers while the context still exists
  s.voices.resize(1);
  if (s.context) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(s.context);
    s.context = nullptr;
  }
  if (s.device) {
    alcCloseDevice(s.device);
    s.device = nullptr;
  }
  s.output = Output::Closed;
}

bool soundOpen() { return state().output != Output::Closed; }

bool soundAudible() { return state().hasAl(); }

void setSoundLoadMode(SoundLoadMode mode) { state().loadMode = mode; }

// In Streamed mode an Ogg file stays compressed, while any other format is decoded once into Pcm
// for PcmDecoder. In Decoded mode the file is mixed down to mono. The frequency starts at the
// recorded rate.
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
  } else {
    Pcm pcm;
    if (!decodeAll(bytes, &pcm) || pcm.samples.empty()) return -1;
    v->clip = std::make_shared<Clip>();
    v->clip->mono = toMono(pcm);
    v->clip->rate = pcm.rate;
    v->rate = pcm.rate;
    // For example, 88200 mono samples at 44100 Hz gives 2.0 s.
    v->seconds = static_cast<double>(v->clip->mono.size()) / pcm.rate;
    makeClipBuffers(*v->clip);
  }
  v->frequency = v->rate;
  makeSources(*v);
  applyGains(*v);
  applyPitch(*v);
  return addVoice(std::move(v));
}

// Shares the clip's buffers. Volume, pan and loop start at their defaults and are not copied from
// the source handle.
int duplicateSound(int handle) {
  Voice* src = voice(handle);
  if (!src || src->streamed()) return -1;
  auto v = std::make_unique<Voice>();
  v->clip = src->clip;
  v->rate = src->rate;
  v->frequency = src->rate;
  v->seconds = src->seconds;
  makeSources(*v);
  applyGains(*v);
  applyPitch(*v);
  return addVoice(std::move(v));
}

int deleteSound(int handle) {
  Voice* v = voice(handle);
  if (!v) return -1;
  releaseVoice(*v);
  state().voices[handle].reset();
  return 0;
}

// Restarts from the beginning even if already playing. Without a context only the flags and start
// time are recorded. A stream is primed with up to four buffers, and a short track may fill fewer.
int playSoundHandle(int handle, bool loop) {
  Voice* v = voice(handle);
  if (!v) return -1;
  stopVoice(*v);
  v->loop = loop;
  v->active = true;
  v->streamEnded = false;
  v->started = std::chrono::steady_clock::now();
  if (!state().hasAl()) return 0;
  if (v->clip) {
    alSourcei(v->srcL, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcei(v->srcR, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    ALuint s[2] = {v->srcL, v->srcR};
    alSourceRewindv(2, s);
    alSourcePlayv(2, s);
  } else {
    v->decoder->rewind();
    for (ALuint buf : v->streamBufs) {
      if (!fillStreamBuffer(*v, buf)) break;
    }
    alSourcePlay(v->stream);
  }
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
  if (state().hasAl()) {
    ALint st = AL_STOPPED;
    // Both effect sources start together, so the left one stands for the pair.
    alGetSourcei(v->clip ? v->srcL : v->stream, AL_SOURCE_STATE, &st);
    if (v->clip) return st == AL_PLAYING ? 1 : 0;
    // A stream counts as playing until pumpSound has marked it ended and the source has stopped,
    // even if it ran dry between pumps.
    return v->streamEnded && st != AL_PLAYING ? 0 : 1;
  }
  if (v->loop || v->streamed()) return 1;
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - v->started).count();
  // Elapsed time is scaled by the pitch. For example, a 2 s clip at double frequency ends after 1
  // s.
  return elapsed * v->frequency / v->rate < v->seconds ? 1 : 0;
}

int setSoundVolume(int handle, int volume) {
  Voice* v = voice(handle);
  if (!v) return -1;
  v->volume = std::clamp(volume, 0, 255);
  applyGains(*v);
  return 0;
}

// Clamps the level and reapplies gains to every voice. Handle volumes are left as they are.
void setGroupLevel(SoundGroup group, double level) {
  auto& s = state();
  level = std::clamp(level, 0.0, 1.0);
  (group == SoundGroup::Effects ? s.effectsLevel : s.musicLevel) = level;
  for (auto& v : s.voices) {
    if (v) applyGains(*v);
  }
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

// A frequency of 0 or less is refused, and the old value stays.
int setSoundFrequency(int handle, int hz) {
  Voice* v = voice(handle);
  if (!v || hz <= 0) return -1;
  v->frequency = hz;
  applyPitch(*v);
  return 0;
}

// Refills each processed buffer and re-queues it. After the first failed fill, the stream is
// marked ended and never refilled until it plays again.
void pumpSound() {
  auto& s = state();
  if (!s.hasAl()) return;
  for (auto& vp : s.voices) {
    if (!vp || !vp->active || vp->clip || vp->streamEnded) continue;
    Voice& v = *vp;
    ALint processed = 0;
    alGetSourcei(v.stream, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
      ALuint buf = 0;
      alSourceUnqueueBuffers(v.stream, 1, &buf);
      if (!fillStreamBuffer(v, buf)) {
        v.streamEnded = true;
        break;
      }
    }
    ALint st = AL_STOPPED, queued = 0;
    alGetSourcei(v.stream, AL_SOURCE_STATE, &st);
    alGetSourcei(v.stream, AL_BUFFERS_QUEUED, &queued);
    // A long frame can drain the queue; carry on where the data stands.
    if (st != AL_PLAYING && queued > 0) alSourcePlay(v.stream);
  }
}

// Unlike loadSound, an empty file or empty decode is not refused here.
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

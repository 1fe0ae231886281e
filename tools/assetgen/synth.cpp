// Oscillators, envelopes, filters and room effects for the generated audio.
#include "synth.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "rng.hpp"
#include "text_source.hpp"

namespace {

constexpr double kTau = 6.283185307179586;

// Reads a or a>b: "440>220" gives 440 and 220; a plain value sets the second to -1, which
// renderTone reads as no sweep or no cutoff change.
void parseRange(const std::string& v, double& a, double& b, const std::string& ctx) {
  auto gt = v.find('>');
  if (gt == std::string::npos) {
    a = parseNumber(v, ctx);
    b = -1;
  } else {
    a = parseNumber(v.substr(0, gt), ctx);
    b = parseNumber(v.substr(gt + 1), ctx);
  }
}

// Reads a:b, such as vib=5:0.3 for a rate and a depth; a value without a colon throws.
void parsePair(const std::string& v, double& a, double& b, const std::string& ctx) {
  auto c = v.find(':');
  if (c == std::string::npos) throw SourceError(ctx + ": expected a:b, got " + v);
  a = parseNumber(v.substr(0, c), ctx);
  b = parseNumber(v.substr(c + 1), ctx);
}


}  // namespace

// A name is a letter, any number of # or b, then an octave. A4 gives midi 69 and 440 Hz; C#5 gives
// semis 1, midi 73, about 554 Hz; Cb4 gives midi 59, the same as B3.
double noteFrequency(const std::string& name, const std::string& ctx) {
  static const int steps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') throw SourceError(ctx + ": bad note " + name);
  int semis = steps[name[0] - 'A'];
  size_t i = 1;
  while (i < name.size() && (name[i] == '#' || name[i] == 'b')) semis += name[i++] == '#' ? 1 : -1;
  int octave = static_cast<int>(parseNumber(name.substr(i), ctx + " note " + name));
  int midi = (octave + 1) * 12 + semis;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// The first word names the wave and is checked only when rendered; the other words are key=value
// settings over the VoiceSpec defaults, a repeated key keeping its last value.
VoiceSpec parseVoice(const std::string& text, const std::string& ctx) {
  VoiceSpec v;
  auto words = splitWords(text);
  if (words.empty()) throw SourceError(ctx + ": empty voice");
  v.wave = words[0];
  for (size_t i = 1; i < words.size(); ++i) {
    auto eq = words[i].find('=');
    if (eq == std::string::npos) throw SourceError(ctx + ": expected key=value, got " + words[i]);
    std::string k = words[i].substr(0, eq), val = words[i].substr(eq + 1);
    if (k == "f") parseRange(val, v.f0, v.f1, ctx);
    else if (k == "t") v.start = parseNumber(val, ctx);
    else if (k == "d") v.length = parseNumber(val, ctx);
    else if (k == "a") v.attack = parseNumber(val, ctx);
    else if (k == "r") v.release = parseNumber(val, ctx);
    else if (k == "decay") v.decay = parseNumber(val, ctx);
    else if (k == "amp") v.amp = parseNumber(val, ctx);
    else if (k == "lp") parseRange(val, v.lp0, v.lp1, ctx);
    else if (k == "q") v.q = parseNumber(val, ctx);
    else if (k == "hp") v.hp = parseNumber(val, ctx);
    else if (k == "duty") v.duty = parseNumber(val, ctx);
    else if (k == "vib") parsePair(val, v.vibRate, v.vibDepth, ctx);
    else if (k == "fm") parsePair(val, v.fmRatio, v.fmIndex, ctx);
    else if (k == "fmdecay") v.fmDecay = parseNumber(val, ctx);
    else if (k == "detune") v.detune = parseNumber(val, ctx);
    else if (k == "drop") v.pitchDrop = parseNumber(val, ctx);
    else if (k == "seed") v.seed = static_cast<uint64_t>(parseNumber(val, ctx));
    else if (k == "notes") {
      // C5/0.08,E5/0.08,… — an arpeggio of notes played one after another.
      size_t pos = 0;
      // An arpeggio's length is the sum of its note lengths and overrides any d=:
      // C5/0.1,r/0.05,E5/0.1 gives 0.25 s, the rest stored as frequency 0.
      v.length = 0;
      while (pos < val.size()) {
        size_t comma = val.find(',', pos);
        std::string item = val.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        auto slash = item.find('/');
        if (slash == std::string::npos) throw SourceError(ctx + ": note needs /length: " + item);
        double len = parseNumber(item.substr(slash + 1), ctx);
        std::string n = item.substr(0, slash);
        v.notes.push_back({n == "r" ? 0.0 : noteFrequency(n, ctx), len});
        v.length += len;
        if (comma == std::string::npos) break;
        pos = comma + 1;
      }
    } else
      throw SourceError(ctx + ": unknown voice key " + k);
  }
  return v;
}

namespace {

// One tone of a voice: frequency sweep f0 → f1 over `len` seconds, enveloped, filtered.
// Per-sample work is kept to multiplications: sweeps and fades advance by constant factors
// and the vibrato by a rotating phasor, so minutes of music render in about a second.
enum class Wave { Sine, Triangle, Square, Pulse, Saw, Noise, Fm };

Wave waveOf(const std::string& w) {
  if (w == "sine") return Wave::Sine;
  if (w == "triangle") return Wave::Triangle;
  if (w == "square") return Wave::Square;
  if (w == "pulse") return Wave::Pulse;
  if (w == "saw") return Wave::Saw;
  if (w == "noise") return Wave::Noise;
  if (w == "fm") return Wave::Fm;
  throw std::runtime_error("unknown wave " + w);
}

// Phase is wrapped to [0, 1). Square and pulse sit at ±0.8; triangle runs from -1 at phase 0 to 1
// at 0.5. Noise ignores the phase and draws from rng, so its output depends on the order of calls.
inline double shape(Wave w, double phase, double duty, Rng& rng) {
  double p = phase - std::floor(phase);
  switch (w) {
    case Wave::Sine:
    case Wave::Fm: return std::sin(kTau * p);
    case Wave::Triangle: return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    case Wave::Square: return p < 0.5 ? 0.8 : -0.8;
    case Wave::Pulse: return p < duty ? 0.8 : -0.8;
    case Wave::Saw: return 2 * p - 1;
    case Wave::Noise: return rng.real(-1, 1);
  }
  return 0;
}

// Adds samples starting at round(t0·sr) for len plus the release onto what out already holds,
// growing out when it is too short, so voices mix.
void renderTone(const VoiceSpec& v, double f0, double f1, double t0, double len,
                std::vector<float>& out, double gain, Rng& rng) {
  const double sr = kSampleRate;
  const Wave wave = waveOf(v.wave);
  const size_t first = static_cast<size_t>(std::llround(t0 * sr));
  const size_t held = static_cast<size_t>(std::llround(len * sr));
  const size_t count = static_cast<size_t>(std::llround((len + v.release) * sr));
  if (out.size() < first + count + 1) out.resize(first + count + 1, 0.0f);
  const double heldN = std::max<double>(1, held);
  // Frequency factor per sample while the note is held (sweep and pitch drop together).
  double sweepTotal = (f1 > 0 && f1 != f0) ? f1 / f0 : 1.0;
  sweepTotal *= std::pow(2.0, -v.pitchDrop / 12.0);
  const double sweepStep = std::pow(sweepTotal, 1.0 / heldN);
  const double lpEnd = v.lp1 > 0 ? v.lp1 : v.lp0;
  const double lpStep = v.lp0 > 0 ? std::pow(lpEnd / v.lp0, 1.0 / heldN) : 1.0;
  // After decay seconds the envelope is down to 1/e; fmdecay shrinks the FM index the same way.
  const double decayStep = v.decay > 0 ? std::exp(-1.0 / (v.decay * sr)) : 1.0;
  const double fmDecayStep = v.fmDecay > 0 ? std::exp(-1.0 / (v.fmDecay * sr)) : 1.0;
  // detune is in cents: 12 gives a ratio of 2^(12/1200), about 1.007.
  const double detuneRatio = std::pow(2.0, v.detune / 1200.0);
  const double vibAmount = v.vibDepth * 0.0577622650;  // semitones to a frequency ratio (ln 2 / 12)
  // The phasor turns by 2π·rate/sr each sample, so vibY follows a sine at the vibrato rate without
  // a sin call per sample.
  const double vibC = std::cos(kTau * v.vibRate / sr), vibS = std::sin(kTau * v.vibRate / sr);
  const double hpA = v.hp > 0 ? 1.0 / (1.0 + kTau * v.hp / sr) : 0;
  // q is clamped to 0…0.9, taking damping from 2 down to 0.2; less damping gives a stronger peak
  // at the cutoff.
  const double damping = 2.0 * (1.0 - std::clamp(v.q, 0.0, 0.9));
  const size_t attackN = static_cast<size_t>(v.attack * sr);
  // At least 1, so the release fade never divides by zero.
  const size_t releaseN = std::max<size_t>(1, count - std::min(count, held));

  double f = f0, lp = v.lp0, decayEnv = 1.0, fmIndex = v.fmIndex;
  double vibX = 1, vibY = 0;  // phasor for the vibrato
  double phase = 0, phase2 = 0, modPhase = 0;
  double low = 0, band = 0, hpState = 0, hpPrev = 0, lpK = 0;
  for (size_t i = 0; i < count; ++i) {
    double fNow = f * (1.0 + vibAmount * vibY);
    // Linear attack over attackN samples; the exponential decay starts only after it, and after
    // held the level falls linearly to zero at count.
    double env = (attackN > 0 && i < attackN) ? static_cast<double>(i) / attackN : 1.0;
    if (i >= attackN) decayEnv *= decayStep;
    env *= decayEnv;
    if (i > held) env *= 1.0 - static_cast<double>(i - held) / releaseN;
    double s;
    // A sine carrier whose phase is pushed by a modulator at fmRatio times the current frequency,
    // with an index that decays.
    if (wave == Wave::Fm) {
      s = std::sin(kTau * phase + fmIndex * std::sin(kTau * modPhase));
      modPhase += fNow * v.fmRatio / sr;
      modPhase -= std::floor(modPhase);
      fmIndex *= fmDecayStep;
    } else {
      s = shape(wave, phase, v.duty, rng);
      if (v.detune > 0) {
        // A second oscillator at the detuned frequency is added, each at 0.6, so the sum can reach
        // 1.2; a detune of zero or below plays one oscillator.
        s = 0.6 * s + 0.6 * shape(wave, phase2, v.duty, rng);
        phase2 += fNow * detuneRatio / sr;
        phase2 -= std::floor(phase2);
      }
    }
    phase += fNow / sr;
    phase -= std::floor(phase);
    if (v.lp0 > 0) {
      // Chamberlin state-variable lowpass; the cutoff stays well below a quarter of the
      // sample rate so the filter is stable. The coefficient is refreshed every 32 samples.
      if ((i & 31) == 0) lpK = 2 * std::sin(3.14159265358979 * std::min(lp, sr / 6) / sr);
      low += lpK * band;
      double high = s - low - damping * band;
      band += lpK * high;
      s = low;
    }
    if (v.hp > 0) {
      // One-pole highpass: y = a·(y + x − previous x), with a set by the hp cutoff.
      hpState = hpA * (hpState + s - hpPrev);
      hpPrev = s;
      s = hpState;
    }
    out[first + i] += static_cast<float>(s * env * v.amp * gain);
    // Sweep and cutoff glide stop when the held part ends, so the release keeps the last
    // frequency.
    if (i < held) {
      f *= sweepStep;
      lp *= lpStep;
    }
    if (vibAmount != 0) {
      double nx = vibX * vibC - vibY * vibS;
      vibY = vibX * vibS + vibY * vibC;
      vibX = nx;
    }
  }
}

}  // namespace

// One Rng serves every tone of a voice, so noise in an arpeggio continues instead of restarting.
// Notes follow each other from start; a rest only advances time, and each tone's release overlaps
// the next note.
void renderVoice(const VoiceSpec& v, std::vector<float>& out, double gain) {
  Rng rng(v.seed);
  if (v.notes.empty()) {
    renderTone(v, v.f0, v.f1, v.start, v.length, out, gain, rng);
    return;
  }
  double t = v.start;
  for (const auto& [freq, len] : v.notes) {
    if (freq > 0) renderTone(v, freq, -1, t, len, out, gain, rng);
    t += len;
  }
}

namespace {

// Feedback comb with a one-pole lowpass in its loop: store smooths the delayed output, so a larger
// damp dulls the repeats faster.
struct Comb {
  std::vector<float> buf;
  size_t pos = 0;
  float store = 0;
  float process(float in, float feedback, float damp) {
    float out = buf[pos];
    store = out * (1 - damp) + store * damp;
    buf[pos] = in + store * feedback;
    if (++pos == buf.size()) pos = 0;
    return out;
  }
};

struct Allpass {
  std::vector<float> buf;
  size_t pos = 0;
  float process(float in) {
    float b = buf[pos];
    float out = -in + b;
    buf[pos] = in + b * 0.5f;
    if (++pos == buf.size()) pos = 0;
    return out;
  }
};

// Parallel combs are summed, then passed through the allpasses in series. room 0 gives comb
// feedback 0.7 and room 1 gives 0.98; the input is scaled by 0.03 and the wet result by 3 when
// mixed.
void reverbChannel(std::vector<float>& x, int spread, double room, double damp, double mix, bool periodic) {
  static const int combs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  static const int allpasses[] = {556, 441, 341, 225};
  std::vector<Comb> cs;
  std::vector<Allpass> as;
  for (int c : combs) cs.push_back({std::vector<float>(static_cast<size_t>(c + spread), 0.0f)});
  for (int a : allpasses) as.push_back({std::vector<float>(static_cast<size_t>(a + spread), 0.0f)});
  const float fb = static_cast<float>(0.7 + 0.28 * room), dm = static_cast<float>(damp * 0.4);
  const size_t n = x.size();
  // A loop is processed twice: the first pass only fills the room with the end of the loop.
  const int passes = periodic ? 2 : 1;
  // Only the last pass writes wet, so in periodic mode the loop start already hears the tail of
  // the loop end.
  std::vector<float> wet(n);
  for (int pass = 0; pass < passes; ++pass)
    for (size_t i = 0; i < n; ++i) {
      float in = x[i] * 0.03f;
      float acc = 0;
      for (auto& c : cs) acc += c.process(in, fb, dm);
      for (auto& a : as) acc = a.process(acc);
      if (pass == passes - 1) wet[i] = acc;
    }
  for (size_t i = 0; i < n; ++i) x[i] = static_cast<float>(x[i] * (1 - mix) + wet[i] * mix * 3.0);
}

}  // namespace

void applyReverb(std::vector<float>& left, std::vector<float>& right, double room, double damp,
                 double mix, bool periodic) {
  // The right channel's delay lines are 23 samples longer, so the two tails differ.
  reverbChannel(left, 0, room, damp, mix, periodic);
  reverbChannel(right, 23, room, damp, mix, periodic);
}

// One delay line of d samples with feedback; the dry signal keeps full level and the delayed one
// is added at mix. Periodic mode runs three passes so echoes of the loop end, fed back, reach its
// start; a delay rounding to zero samples leaves x unchanged.
void applyEcho(std::vector<float>& x, double delaySeconds, double feedback, double mix, bool periodic) {
  const size_t d = static_cast<size_t>(std::llround(delaySeconds * kSampleRate));
  if (d == 0 || x.empty()) return;
  const size_t n = x.size();
  std::vector<float> line(d, 0.0f);
  std::vector<float> wet(n);
  size_t pos = 0;
  const int passes = periodic ? 3 : 1;
  for (int pass = 0; pass < passes; ++pass)
    for (size_t i = 0; i < n; ++i) {
      float delayed = line[pos];
      line[pos] = static_cast<float>(x[i] + delayed * feedback);
      if (++pos == d) pos = 0;
      if (pass == passes - 1) wet[i] = delayed;
    }
  for (size_t i = 0; i < n; ++i) x[i] = static_cast<float>(x[i] + wet[i] * mix);
}

// Largest absolute sample, 0 for an empty or silent buffer, which the callers check before
// scaling.
float peakOf(const std::vector<float>& x) {
  float p = 0;
  for (float v : x) p = std::max(p, std::fabs(v));
  return p;
}

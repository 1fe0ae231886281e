// Score reading and loop rendering. The loop is rendered as a circle: whatever rings past
// the end (releases, echoes, the room) is folded back onto the start, so the last sample
// leads straight into the first.
#include "music.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "rng.hpp"
#include "synth.hpp"

namespace {

// One sounding event of a pattern: start and length in beats from the pattern's start, a velocity
// that multiplies the part's gain, and one frequency per chord member.
struct Note {
  double beat, length, velocity;
  std::vector<double> freqs;
};

std::vector<Note> parsePattern(const Section& p, double& totalBeats) {
  std::vector<Note> notes;
  double beat = 0;
  for (const std::string& line : p.raw)
    for (const std::string& tok : splitWords(line)) {
      if (tok == "|") continue;
      auto slash = tok.find('/');
      if (slash == std::string::npos) p.fail("token needs /length: " + tok);
      std::string pitch = tok.substr(0, slash), rest = tok.substr(slash + 1);
      double vel = 1.0;
      auto at = rest.find('@');
      if (at != std::string::npos) {
        vel = parseNumber(rest.substr(at + 1), p.name);
        rest = rest.substr(0, at);
      }
      double len = parseNumber(rest, p.name + " " + tok);
      if (pitch != "r") {
        Note n{beat, len, vel, {}};
        size_t pos = 0;
        while (pos <= pitch.size()) {
          size_t plus = pitch.find('+', pos);
          n.freqs.push_back(noteFrequency(pitch.substr(pos, plus - pos), p.name));
          if (plus == std::string::npos) break;
          pos = plus + 1;
        }
        notes.push_back(n);
      }
      // Rests advance the position too, so a pattern's length counts them.
      beat += len;
    }
  totalBeats = beat;
  return notes;
}

}  // namespace

// Each part is rendered into its own mono buffer, folded to exactly one loop, given its
// instrument's echo and panned into the shared stereo pair; reverb and level scaling then work on
// the sum.
Track buildTrack(const SourceFile& score) {
  auto tracks = score.ofKind("track");
  if (tracks.size() != 1) throw SourceError(score.path + ": needs exactly one [track]");
  const Section& tr = *tracks[0];
  const double tempo = tr.num("tempo"), beats = tr.num("beats");
  const double spb = 60.0 / tempo;
  // For tempo 120 and beats 64, spb is 0.5 and the loop holds 32 seconds of samples.
  const size_t loop = static_cast<size_t>(std::llround(beats * spb * kSampleRate));

  std::map<std::string, std::pair<std::vector<Note>, double>> patterns;
  for (const Section* p : score.ofKind("pattern")) {
    double len = 0;
    auto notes = parsePattern(*p, len);
    patterns[p->name] = {notes, len};
  }

  std::vector<float> left(loop, 0.0f), right(loop, 0.0f);
  for (const Section* part : score.ofKind("part")) {
    const Section* ins = score.find("instrument", part->get("instrument"));
    if (!ins) part->fail("unknown instrument " + part->get("instrument"));
    const std::string ctx = score.path + " [instrument " + ins->name + "]";
    const VoiceSpec tmpl = parseVoice(ins->get("voice"), ctx);
    const bool fixed = ins->num("fixed", 0) != 0;
    const double gate = ins->num("gate", 0.9);
    const double gain = ins->num("gain", 0.5) * part->num("gain", 1.0);
    // octave 1 doubles every frequency; octave -1 halves it.
    const double transpose = std::pow(2.0, part->num("octave", 0));
    // A second layer (for example a soft sub-octave) may ride on every note.
    std::vector<VoiceSpec> layers{tmpl};
    for (const std::string& extra : ins->all("layer")) layers.push_back(parseVoice(extra, ctx));

    // Room for the loop and ten seconds of ring-out, so notes never grow the buffer.
    std::vector<float> buf(loop + 10 * kSampleRate, 0.0f);
    double beat = 0;
    uint64_t noteIndex = 0;
    for (std::string name : splitWords(part->get("play"))) {
      int times = 1;
      auto star = name.find('*');
      if (star != std::string::npos) {
        times = static_cast<int>(parseNumber(name.substr(star + 1), part->name));
        name = name.substr(0, star);
      }
      auto pat = patterns.find(name);
      if (pat == patterns.end()) part->fail("unknown pattern " + name);
      for (int k = 0; k < times; ++k) {
        for (const Note& n : pat->second.first)
          for (double freq : n.freqs)
            for (const VoiceSpec& layer : layers) {
              VoiceSpec v = layer;
              // A layer keeps its interval to the first voice: with voice f=220 and layer f=110, a
              // note at 440 Hz gets a layer at 220 Hz. A fixed instrument always sounds its own f,
              // and a sweep end f1 is scaled by the same factor as f0.
              double f = fixed ? layer.f0 : freq * transpose * (layer.f0 / tmpl.f0);
              if (v.f1 > 0) v.f1 = f * (layer.f1 / layer.f0);
              v.f0 = f;
              v.start = (beat + n.beat) * spb;
              v.length = n.length * spb * gate;
              // Each rendered voice gets its own seed from the part name and a running count, so
              // noise differs between notes yet repeats on every run.
              v.seed = hashName(part->name) + noteIndex++;
              renderVoice(v, buf, gain * n.velocity);
            }
        beat += pat->second.second;
      }
    }
    if (std::fabs(beat - beats) > 1e-6)
      part->fail("plays " + std::to_string(beat) + " beats, the track is " + std::to_string(beats));
    // Fold the ring-out past the loop end back onto the start.
    std::vector<float> mono(loop, 0.0f);
    // A sample at loop + k is added onto sample k.
    for (size_t i = 0; i < buf.size(); ++i) mono[i % loop] += buf[i];
    if (ins->has("echo")) {
      auto e = splitWords(ins->get("echo"));  // delay in beats, feedback, mix
      applyEcho(mono, parseNumber(e.at(0), ctx) * spb, parseNumber(e.at(1), ctx), parseNumber(e.at(2), ctx), true);
    }
    const double pan = std::clamp(ins->num("pan", 0.0) + part->num("pan", 0.0), -1.0, 1.0);
    // Constant-power pan: pan -1 gives gains 1 and 0, pan 0 about 0.707 on each side, pan 1 gives
    // 0 and 1.
    const double gl = std::cos((pan + 1) * 3.14159265358979 / 4), gr = std::sin((pan + 1) * 3.14159265358979 / 4);
    for (size_t i = 0; i < loop; ++i) {
      left[i] += static_cast<float>(mono[i] * gl);
      right[i] += static_cast<float>(mono[i] * gr);
    }
  }

  auto rv = splitWords(tr.get("reverb", "0.5 0.5 0.2"));  // room damp mix
  applyReverb(left, right, parseNumber(rv.at(0), tr.name), parseNumber(rv.at(1), tr.name),
              parseNumber(rv.at(2), tr.name), true);
  const float peak = std::max(peakOf(left), peakOf(right));
  const double target = tr.num("peak", 0.7);
  if (target > 0.85) tr.fail("peak above 0.85 leaves the encoder no headroom");
  // Both channels share one factor, so the louder one peaks at target and the balance is kept; a
  // silent track is left as is.
  for (size_t i = 0; i < loop && peak > 0; ++i) {
    left[i] = static_cast<float>(left[i] * target / peak);
    right[i] = static_cast<float>(right[i] * target / peak);
  }
  Track t;
  t.name = tr.name;
  t.left = std::move(left);
  t.right = std::move(right);
  t.quality = static_cast<float>(tr.num("quality", 0.4));
  return t;
}

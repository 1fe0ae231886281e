// Renders every [effect] recipe to mono samples at the generator's sample rate.
#include "sound_effects.hpp"

#include <algorithm>
#include <cmath>

#include "rng.hpp"
#include "synth.hpp"

std::map<std::string, std::vector<float>> buildSoundEffects(const SourceFile& src) {
  std::map<std::string, std::vector<float>> out;
  for (const Section* s : src.ofKind("effect")) {
    std::vector<float> buf;
    int index = 0;
    for (const std::string& text : s->all("voice")) {
      VoiceSpec v = parseVoice(text, s->file + " [effect " + s->name + "]");
      v.seed = hashName(s->name) + static_cast<uint64_t>(index++) * 7717 + v.seed;
      renderVoice(v, buf);
    }
    if (buf.empty()) s->fail("effect has no voice");
    if (s->has("echo")) {
      auto e = splitWords(s->get("echo"));  // delay feedback mix
      double delay = parseNumber(e.at(0), s->name), fb = parseNumber(e.at(1), s->name);
      double mixLevel = parseNumber(e.at(2), s->name);
      // Room for the echoes to ring out until they fall below a thousandth.
      double repeats = std::ceil(std::log(0.001) / std::log(std::max(fb, 0.01)));
      buf.resize(buf.size() + static_cast<size_t>(delay * repeats * kSampleRate), 0.0f);
      applyEcho(buf, delay, fb, mixLevel, false);
    }
    // Remove any offset so the sound starts and ends at rest.
    double mean = 0;
    for (float v : buf) mean += v;
    mean /= buf.size();
    for (float& v : buf) v = static_cast<float>(v - mean);
    // Trim the silent tail, then fade the last few milliseconds so nothing ends in a click.
    size_t end = buf.size();
    while (end > 1 && std::fabs(buf[end - 1]) < 1e-4f) --end;
    buf.resize(end);
    const size_t fade = std::min<size_t>(buf.size() / 4, kSampleRate / 200);
    for (size_t i = 0; i < fade; ++i) {
      double g = static_cast<double>(i) / fade;
      buf[buf.size() - 1 - i] = static_cast<float>(buf[buf.size() - 1 - i] * g);
      buf[i] = static_cast<float>(buf[i] * std::min(1.0, i / (kSampleRate * 0.001)));
    }
    float peak = peakOf(buf);
    double target = s->num("peak", 0.8);
    if (target > 0.95) s->fail("peak above 0.95 would leave no headroom");
    if (peak > 0)
      for (float& v : buf) v = static_cast<float>(v * target / peak);
    out[s->name] = std::move(buf);
  }
  return out;
}

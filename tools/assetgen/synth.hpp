// The small synthesiser behind every sound effect and instrument: oscillators with pitch
// sweeps, envelopes, filters, and the reverb and echo used on the mix.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int kSampleRate = 44100;

// One sound layer, written in the sources as "wave key=value …", e.g.
//   sine f=880>440 d=0.2 a=0.005 r=0.1 decay=0.05 amp=0.5 lp=4000>800 q=0.3 vib=6:0.2
struct VoiceSpec {
  std::string wave = "sine";  // sine triangle square saw pulse noise fm
  double f0 = 440, f1 = -1;   // start and end frequency (end -1: no sweep)
  double start = 0, length = 0.2;
  double attack = 0.004, release = 0.03, decay = 0;  // decay: exponential time constant, 0 none
  double amp = 1;
  double lp0 = 0, lp1 = -1, q = 0.0, hp = 0;  // lowpass sweep (0 off), resonance, highpass
  double duty = 0.5;
  double vibRate = 0, vibDepth = 0;              // depth in semitones
  double fmRatio = 0, fmIndex = 0, fmDecay = 0;  // modulator ratio, index, index decay time
  double detune = 0;                             // cents; > 0 adds a second detuned oscillator
  double pitchDrop = 0;                          // semitones lost over the note (for plucks)
  std::vector<std::pair<double, double>> notes;  // arpeggio: (frequency, seconds)
  uint64_t seed = 1;
};

VoiceSpec parseVoice(const std::string& text, const std::string& context);

// Note names such as C4, F#3, Bb5 (A4 = 440 Hz) to frequency.
double noteFrequency(const std::string& name, const std::string& context);

// Renders the voice into out (mono) starting at its start time; grows out as needed.
void renderVoice(const VoiceSpec& v, std::vector<float>& out, double gain = 1.0);

// Freeverb-style room on a stereo pair (in place); `periodic` processes the buffers as one
// period of an endless loop so the tail wraps into the start.
void applyReverb(std::vector<float>& left, std::vector<float>& right, double room, double damp,
                 double mix, bool periodic);

// Feedback echo (in place), optionally periodic.
void applyEcho(std::vector<float>& x, double delaySeconds, double feedback, double mix, bool periodic);

float peakOf(const std::vector<float>& x);

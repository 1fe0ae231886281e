// Sound: loaded effects and streamed tracks as integer handles (0 never valid, −1 failure).
// Effects are decoded once and duplicated per play; tracks stay compressed in memory and are
// decoded while they play. Without an output device every call still keeps its bookkeeping
// (volume, pan, frequency, whether a handle is playing), only nothing is heard.
#pragma once
#include <string>
#include <vector>

namespace plat {

// Opens the default output device; muted (or when no device can be opened) runs silently.
// Returns 0, or −1 when the game runs muted for lack of a device.
int openSound(bool muted);
// Renders into memory instead of a device (tests): the mix advances only by renderSound.
int openSoundLoopback(int sampleRate);
// The next frames of the loopback mix, interleaved stereo floats (left, right).
void renderSound(float* out, int frames);
void closeSound();
// Whether openSound or openSoundLoopback has run since the last closeSound.
bool soundOpen();
// Whether anything can be heard (a device or the loopback renderer).
bool soundAudible();

enum class SoundLoadMode { Decoded, Streamed };
// How newly loaded sounds keep their data: decoded to samples, or kept compressed and decoded
// while playing (music).
void setSoundLoadMode(SoundLoadMode mode);

// Loads a WAV or Ogg Vorbis file (the format is read from its contents). Handle or −1.
int loadSound(const std::string& path);
// A new handle playing the same decoded samples; streamed sounds cannot be duplicated.
int duplicateSound(int handle);
int deleteSound(int handle);

// Starts from the beginning, once or looping.
int playSoundHandle(int handle, bool loop);
int stopSoundHandle(int handle);
// 1 playing, 0 not, −1 invalid handle.
int soundPlaying(int handle);

// Volume on 0–255 (255 full, linear in amplitude).
int setSoundVolume(int handle, int volume);
int soundVolume(int handle);
// The player's level for a whole group, 0–1 in amplitude, multiplied into what every handle of
// the group plays (decoded effects; streamed tracks are music). Handle volumes read unchanged.
enum class SoundGroup { Effects, Music };
void setGroupLevel(SoundGroup group, double level);
double groupLevel(SoundGroup group);
// Pan in hundredths of a decibel taken off the opposite channel: −10000 left … 10000 right.
int setSoundPan(int handle, int pan);
int soundPan(int handle);
// Playback frequency in Hz (the recorded rate until changed). −1 for an invalid handle.
int soundFrequency(int handle);
int setSoundFrequency(int handle, int hz);

// Feeds the playing streams; call once per frame.
void pumpSound();

// The decoded samples of a file as mono 16-bit and its rate (tests and tools).
bool decodeSoundFile(const std::string& path, std::vector<short>* mono, int* sampleRate);

}  // namespace plat

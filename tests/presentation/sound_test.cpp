// The sound registries, the music cross-fade, effect instances and what a listener hears.
#include "client/base/assets/sound.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "client/base/assets/presentation.hpp"
#include "platform/sound.hpp"
#include "test_support.hpp"

namespace {

constexpr int kRate = 44100;
constexpr int kFrameSamples = kRate / 60;

class SoundTest : public ::testing::Test {
 protected:
  void TearDown() override {
    presentation.resetSounds();
    plat::closeSound();
    plat::setGroupLevel(plat::SoundGroup::Effects, 1.0);
    plat::setGroupLevel(plat::SoundGroup::Music, 1.0);
  }
  void openMuted() { ASSERT_EQ(plat::openSound(true), 0); }
  int volume(const std::string& track) { return plat::soundVolume(soundRegistry().tracks.at(track)); }
  bool playing(const std::string& track) { return plat::soundPlaying(soundRegistry().tracks.at(track)) == 1; }
  SoundRegistry& soundRegistry() { return presentation.soundRegistry(); }
  MusicState& musicState() { return presentation.musicState(); }
  const std::vector<SoundInstance>& soundInstances() { return presentation.effectInstances(); }
  // The pass of a frame with the camera's top-left corner at (camX, camY).
  void updateSounds() { ::updateSounds(camX, camY); }
  Presentation presentation;  // its sounds are freed after TearDown has closed the output
  double camX = 0.0, camY = 0.0;
  TempDir dir;
};

TEST_F(SoundTest, FirstFileOfANameWinsAndWavComesBeforeOgg) {
  openMuted();
  writeWav(dir.path() / "se/beep.wav", 22050, 100, 440);
  writeWav(dir.path() / "se/beep.ogg", 11025, 100, 440);  // the loader reads the format from the data
  writeWav(dir.path() / "se/boop.ogg", 11025, 100, 440);
  touchFile(dir.path() / "se/broken.wav");
  EXPECT_TRUE(loadSounds(dir.str()));
  const auto& fx = soundRegistry().effects;
  ASSERT_EQ(fx.size(), 3u);
  EXPECT_EQ(plat::soundFrequency(fx.at("beep")), 22050);
  EXPECT_EQ(plat::soundFrequency(fx.at("boop")), 11025);
  EXPECT_EQ(fx.at("broken"), -1);
  // An unloadable effect plays as silence and leaves the list like any other.
  playSound("broken", 1.0, 1.0, 0.0);
  playSound("unknown", 1.0, 1.0, 0.0);
  ASSERT_EQ(soundInstances().size(), 1u);
  for (int i = 0; i < 5; ++i) updateSounds();
  EXPECT_TRUE(soundInstances().empty());

  TempDir empty;
  EXPECT_TRUE(loadMusic(empty.str() + "/missing"));
  EXPECT_TRUE(soundRegistry().tracks.empty());
}

class MusicTest : public SoundTest {
 protected:
  void SetUp() override {
    openMuted();
    for (const char* t : {"one", "two", "three"}) writeWav(dir.path() / "bgm" / (std::string(t) + ".ogg"), 8000, 8000, 220);
    ASSERT_TRUE(loadMusic(dir.str()));
    ASSERT_EQ(soundRegistry().tracks.size(), 3u);
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) stepMusicFade();
  }
};

TEST_F(MusicTest, ThreeCrossFadedSwitches) {
  playMusic("one", true);
  steps(600);
  EXPECT_EQ(volume("one"), 128);
  playMusic("two", true);
  steps(300);
  EXPECT_EQ(volume("one"), 64);
  EXPECT_EQ(volume("two"), 64);

  playMusic("three", true);
  EXPECT_FALSE(playing("one"));
  EXPECT_TRUE(playing("two"));
  EXPECT_EQ(volume("three"), 0);
  steps(1);
  EXPECT_EQ(volume("two"), 128);
  EXPECT_EQ(volume("three"), 1);
  steps(598);
  EXPECT_TRUE(playing("two"));
  steps(1);
  EXPECT_FALSE(playing("two"));
  EXPECT_EQ(volume("three"), 128);
  EXPECT_EQ(musicState().musicFade, 0.0);
  EXPECT_EQ(musicState().previousTrack, soundRegistry().tracks.at("two"));

  // The current track again changes nothing.
  playMusic("three", false);
  EXPECT_EQ(volume("three"), 128);
  // Without cross-fade the switch is immediate at 160.
  playMusic("one", false);
  EXPECT_FALSE(playing("three"));
  EXPECT_EQ(volume("one"), 160);

  stopMusic();
  EXPECT_FALSE(playing("one"));
  EXPECT_EQ(musicState().currentTrack, -1);
  EXPECT_EQ(musicState().previousTrack, -1);
}

TEST_F(MusicTest, SwitchingBackToTheFadingTrackRestartsIt) {
  playMusic("one", true);
  playMusic("two", true);
  steps(200);
  playMusic("one", true);
  EXPECT_TRUE(playing("one"));
  EXPECT_EQ(volume("one"), 0);
  EXPECT_EQ(musicState().previousTrack, soundRegistry().tracks.at("two"));
  steps(1);
  EXPECT_EQ(volume("two"), 128);
  steps(599);
  EXPECT_FALSE(playing("two"));
  EXPECT_TRUE(playing("one"));
}

TEST_F(SoundTest, PanAndDistanceFollowTheScreenCentre) {
  openMuted();
  writeWav(dir.path() / "se/beep.wav", 8000, 8000, 440);
  writeWav(dir.path() / "se/gameclear01.wav", 8000, 800, 440);
  ASSERT_TRUE(loadSounds(dir.str()));
  camX = 100.0;
  camY = 5000.0;
  const double cx = 500.0, cy = 5300.0;
  struct Case {
    double dx, dy;
    int pan, volume;
  } cases[] = {
      {40, 0, 0, 128},       {-40, 0, 0, 128},        {340, 0, 2500, 126},   {-340, 0, -2500, 126},
      {640, 0, 10000, 57},   {2000, 0, 10000, 4},     {0, 300, 0, 128},      {0, 600, 0, 64},
      {0, -900, 0, 26},
  };
  for (const Case& c : cases) playSoundAt("beep", 1.0, 1.0, cx + c.dx, cy + c.dy, 0.0);
  playSound("gameclear01", 1.5, 1.0, 0.0);
  updateSounds();
  const auto& list = soundInstances();
  ASSERT_EQ(list.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(plat::soundPan(list[i].handle), cases[i].pan) << "dx " << cases[i].dx << " dy " << cases[i].dy;
    EXPECT_EQ(plat::soundVolume(list[i].handle), cases[i].volume) << "dx " << cases[i].dx << " dy " << cases[i].dy;
  }
  EXPECT_EQ(plat::soundVolume(list.back().handle), 192);
  EXPECT_EQ(plat::soundPan(list.back().handle), 0);

  // Positional effects follow the camera while they play.
  camX += 340.0;
  updateSounds();
  EXPECT_EQ(plat::soundPan(list[2].handle), 0);
  EXPECT_FLOAT_EQ(distanceFactor(0, 600), 0.5f);
  EXPECT_FLOAT_EQ(distanceFactor(0, 900), 0.2f);
}

TEST(SoundPan, AnyOffsetGivesAPanAndVolumeInRange) {
  // Offsets as far as a position from the wire can put an effect, and farther: full pan at
  // the side it lies, silence when it is nowhere.
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double dx, dy;
    int pan;
    float factorAtMost;
  } cases[] = {
      {-2147483648.0 / 128, 0, -10000, 0.001f}, {-2147483648.0, 0, -10000, 0.0f}, {2147483647.0, 0, 10000, 0.0f},
      {-1e300, -1e300, -10000, 0.0f},           {1e300, 1e300, 10000, 0.0f},      {-inf, 0, -10000, 0.0f},
      {inf, inf, 10000, 0.0f},                  {nan, nan, 0, 0.0f},              {641, 0, 10000, 0.45f},
      {-639, 0, -9967, 0.45f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(panForOffset(c.dx), c.pan) << c.dx;
    const float g = distanceFactor(c.dx, c.dy);
    EXPECT_GE(g, 0.0f) << c.dx << "," << c.dy;
    EXPECT_LE(g, c.factorAtMost) << c.dx << "," << c.dy;
  }
}

TEST_F(SoundTest, JitterVariesThePitchWithinItsRange) {
  openMuted();
  writeWav(dir.path() / "se/beep.wav", 10000, 1000, 440);
  ASSERT_TRUE(loadSounds(dir.str()));
  int low = 1 << 30, high = 0;
  for (int i = 0; i < 200; ++i) playSound("beep", 1.0, 1.0, 0.2);
  updateSounds();
  for (const SoundInstance& s : soundInstances()) {
    int f = plat::soundFrequency(s.handle);
    low = std::min(low, f);
    high = std::max(high, f);
  }
  EXPECT_GE(low, 8000);
  EXPECT_LE(high, 12000);
  EXPECT_LT(low, 8500);
  EXPECT_GT(high, 11500);
}

// Renders one frame of the loopback mix and returns it (interleaved left, right).
std::vector<float> renderFrames(int samples) {
  std::vector<float> out(static_cast<size_t>(samples) * 2);
  plat::renderSound(out.data(), samples);
  return out;
}

TEST_F(SoundTest, AnEffectLeavesTheListThreeFramesAfterItsEndIsNoticed) {
  ASSERT_EQ(plat::openSoundLoopback(kRate), 0);
  writeWav(dir.path() / "se/tick.wav", kRate, kFrameSamples * 3, 440);
  ASSERT_TRUE(loadSounds(dir.str()));
  playSound("tick", 1.0, 1.0, 0.0);
  ASSERT_EQ(soundInstances().size(), 1u);
  int handle = soundInstances()[0].handle;
  EXPECT_EQ(plat::soundPlaying(handle), 0);  // nothing sounds before the frame's update

  int noticed = -1, removed = -1;
  for (int frame = 0; frame < 20 && removed < 0; ++frame) {
    updateSounds();
    if (frame == 0) {
      EXPECT_EQ(plat::soundPlaying(handle), 1);
    }
    if (soundInstances().empty()) removed = frame;
    else if (noticed < 0 && soundInstances()[0].state == 1) noticed = frame;
    renderFrames(kFrameSamples);
  }
  ASSERT_GE(noticed, 3);
  EXPECT_LE(noticed, 5);
  EXPECT_EQ(removed, noticed + 3);
}

double rms(const std::vector<float>& mix, int channel) {
  double sum = 0;
  for (size_t i = channel; i < mix.size(); i += 2) sum += mix[i] * mix[i];
  return std::sqrt(sum / (mix.size() / 2));
}

int risingCrossings(const std::vector<float>& mix) {
  int n = 0;
  for (size_t i = 2; i < mix.size(); i += 2) n += mix[i - 2] < 0 && mix[i] >= 0;
  return n;
}

TEST_F(SoundTest, ListenerHearsPanVolumeAndPitch) {
  ASSERT_EQ(plat::openSoundLoopback(kRate), 0);
  writeWav(dir.path() / "se/tone.wav", kRate, kRate, 441, 0.5);
  ASSERT_TRUE(loadSounds(dir.str()));

  // 340 px right of the centre: 25 dB off the left channel, the right at the effect's volume.
  playSoundAt("tone", 1.0, 1.0, 400 + 340, 300, 0.0);
  updateSounds();
  std::vector<float> mix = renderFrames(kRate / 4);
  double left = rms(mix, 0), right = rms(mix, 1);
  double expectedRight = 0.5 / std::sqrt(2.0) * 126 / 255.0;
  EXPECT_NEAR(right, expectedRight, expectedRight * 0.05);
  EXPECT_NEAR(left / right, std::pow(10.0, -25.0 / 20.0), 0.01);
  renderFrames(kRate);  // the one-second tone ends
  for (int i = 0; i < 5; ++i) updateSounds();
  ASSERT_TRUE(soundInstances().empty());

  // Centred and raised by pitch 1.2: both channels alike, 441 Hz becomes 529 Hz.
  playSound("tone", 1.0, 1.2, 0.0);
  updateSounds();
  mix = renderFrames(kRate / 2);
  EXPECT_NEAR(rms(mix, 0), rms(mix, 1), 1e-4);
  EXPECT_NEAR(risingCrossings(mix) * 2, 529, 6);
}

TEST_F(SoundTest, PlayerLevelsScaleWhatIsHeardPerGroup) {
  ASSERT_EQ(plat::openSoundLoopback(kRate), 0);
  writeWav(dir.path() / "se/tone.wav", kRate, kRate * 2, 441, 0.5);
  writeWav(dir.path() / "bgm/hum.ogg", kRate, kRate / 4, 441, 0.5);
  ASSERT_TRUE(loadSounds(dir.str()));
  ASSERT_TRUE(loadMusic(dir.str()));

  // The effect alone, then with the effects level at a quarter: a quarter of the amplitude,
  // while the handle's own volume reads as the game set it.
  playSound("tone", 1.0, 1.0, 0.0);
  updateSounds();
  const double full = rms(renderFrames(kRate / 10), 0);
  EXPECT_NEAR(full, 0.5 / std::sqrt(2.0) * 128 / 255.0, 0.01);
  // The mixer takes a new gain over a short ramp; what is heard after it is compared.
  plat::setGroupLevel(plat::SoundGroup::Effects, 0.25);
  renderFrames(kRate / 20);
  EXPECT_NEAR(rms(renderFrames(kRate / 10), 0), full * 0.25, full * 0.01);
  EXPECT_EQ(plat::soundVolume(soundInstances()[0].handle), 128);
  plat::setGroupLevel(plat::SoundGroup::Effects, 0.0);
  renderFrames(kRate / 20);
  EXPECT_LT(rms(renderFrames(kRate / 10), 0), 1e-6);

  // The music level leaves effects alone and scales the track, also one started afterwards.
  // A streamed track is fed once per frame, as the main loop does.
  auto trackRms = [this] {
    std::vector<float> mix;
    for (int frame = 0; frame < 12; ++frame) {
      updateSounds();
      std::vector<float> part = renderFrames(kFrameSamples);
      if (frame >= 2) mix.insert(mix.end(), part.begin(), part.end());  // past the gain ramp
    }
    return rms(mix, 0);
  };
  plat::setGroupLevel(plat::SoundGroup::Music, 0.5);
  playMusic("hum", false);
  const double track = trackRms();
  EXPECT_GT(track, 0.02);
  plat::setGroupLevel(plat::SoundGroup::Music, 1.0);
  EXPECT_NEAR(trackRms(), track * 2, track * 0.05);
  plat::setGroupLevel(plat::SoundGroup::Effects, 1.0);
}

TEST_F(SoundTest, StreamedTracksKeepPlayingThroughTheLoop) {
  ASSERT_EQ(plat::openSoundLoopback(kRate), 0);
  writeWav(dir.path() / "bgm/loop.ogg", kRate, kRate / 4, 441, 0.5);
  ASSERT_TRUE(loadMusic(dir.str()));
  playMusic("loop", false);
  // Two seconds of a quarter-second track, pumped once per frame.
  double quietest = 1.0;
  for (int frame = 0; frame < 120; ++frame) {
    updateSounds();
    std::vector<float> mix = renderFrames(kFrameSamples);
    quietest = std::min(quietest, rms(mix, 0));
  }
  EXPECT_GT(quietest, 0.1);
  EXPECT_EQ(plat::soundPlaying(musicState().currentTrack), 1);
}

}  // namespace

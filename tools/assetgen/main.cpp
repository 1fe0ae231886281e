// Asset generator: builds every file of res/ from the text sources in assets/.
//   assetgen ASSETS_DIR RES_DIR [--font FILE] [--report]
//   assetgen --decode TRACK.ogg OUT.f32   (raw interleaved floats, for the loop checks)
//   assetgen --icons ASSETS_DIR OUT_DIR   (the program icon in the hicolor sizes)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "audio_files.hpp"
#include "backgrounds.hpp"
#include "canvas.hpp"
#include "client/base/assets/asset_names.hpp"
#include "fx_images.hpp"
#include "icons.hpp"
#include "music.hpp"
#include "pixel_art.hpp"
#include "sound_effects.hpp"
#include "synth.hpp"
#include "text_source.hpp"
#include "textures.hpp"

namespace fs = std::filesystem;

namespace {

// Seconds since the previous call, for the --report timings.
double lap() {
  static auto last = std::chrono::steady_clock::now();
  auto now = std::chrono::steady_clock::now();
  double s = std::chrono::duration<double>(now - last).count();
  last = now;
  return s;
}

// Free faces that hold every text the game draws, in order of preference.
const char* const kFontCandidates[] = {
    "/usr/share/fonts/truetype/vlgothic/VL-PGothic-Regular.ttf",
    "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
    "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
};

std::vector<fs::path> sourcesIn(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".txt") files.push_back(e.path());
  std::sort(files.begin(), files.end());  // fixed order: later files may use earlier palettes
  return files;
}

int decodeMain(const std::string& in, const std::string& out) {
  std::vector<float> pcm;
  int channels = 0, rate = 0;
  if (!readOgg(in, pcm, channels, rate)) {
    std::fprintf(stderr, "assetgen: cannot decode %s\n", in.c_str());
    return 1;
  }
  FILE* f = std::fopen(out.c_str(), "wb");
  if (!f) return 1;
  std::fwrite(pcm.data(), sizeof(float), pcm.size(), f);
  std::fclose(f);
  std::printf("%d %d %zu\n", channels, rate, pcm.size() / std::max(channels, 1));
  return 0;
}

void describeSound(const std::string& name, const std::vector<float>& x) {
  double sum = 0;
  for (float v : x) sum += static_cast<double>(v) * v;
  std::printf("  %-14s %6.3f s  peak %.3f  rms %.3f\n", name.c_str(), x.size() / double(kSampleRate),
              peakOf(x), std::sqrt(sum / std::max<size_t>(1, x.size())));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "--decode") return decodeMain(args[1], args[2]);
  if (args.size() == 3 && args[0] == "--icons") return iconsMain(args[1], args[2]);
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: assetgen ASSETS_DIR RES_DIR [--font FILE] [--report]\n");
    return 2;
  }
  const fs::path assets = args[0], res = args[1];
  std::string fontSource;
  bool report = false;
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--font" && i + 1 < args.size()) fontSource = args[++i];
    else if (args[i] == "--report") report = true;
  }
  try {
    for (const char* dir : {"chip", "gui", "bg", "se", "bgm", "font"}) fs::create_directories(res / dir);

    PixelArt art;
    for (const auto& f : sourcesIn(assets / "sprites")) readPixelArt(readSource(f.string()), art);

    // Keyed by "folder/name": the chip, gui and bg tables are separate name spaces (the cave
    // wall and the stone block are both called stone01).
    std::map<std::string, Canvas> images;
    for (auto& [name, c] : buildChips(readSource((assets / "chips.txt").string()), art))
      images["chip/" + name] = c;
    for (auto& [name, c] : art.images) images["gui/" + name] = c;
    for (auto& [name, c] : buildEffectImages(readSource((assets / "effects.txt").string())))
      images["gui/" + name] = c;
    for (auto& [name, c] : buildBackgrounds(readSource((assets / "backgrounds.txt").string())))
      images["bg/" + name] = c;

    // The tracks take longest: render and encode each on its own thread while the pictures
    // and effects are made here. Every task is self-contained, so the bytes do not depend on
    // the scheduling.
    std::vector<std::future<Track>> trackJobs;
    for (const auto& f : sourcesIn(assets / "music"))
      trackJobs.push_back(std::async(std::launch::async, [f, res] {
        Track t = buildTrack(readSource(f.string()));
        writeOgg((res / "bgm" / (t.name + ".ogg")).string(), t.left, t.right, kSampleRate, t.quality);
        return t;
      }));
    const double imageTime = lap();
    auto effects = buildSoundEffects(readSource((assets / "sounds.txt").string()));
    const double effectTime = lap();
    std::vector<Track> tracks;
    for (auto& job : trackJobs) tracks.push_back(job.get());
    const double musicTime = lap();

    // Everything the game asks for must exist with the size it expects, and nothing else
    // may be produced: the name table stays the single list of assets.
    std::set<std::string> expected;
    int problems = 0;
    for (const auto& want : kImageAssetNames) {
      const std::string key = std::string(want.folder) + "/" + want.name;
      expected.insert(key);
      auto it = images.find(key);
      if (it == images.end()) {
        std::fprintf(stderr, "assetgen: no source makes %s\n", key.c_str());
        ++problems;
      } else if (it->second.width() != want.width || it->second.height() != want.height) {
        std::fprintf(stderr, "assetgen: %s is %dx%d, expected %dx%d\n", key.c_str(), it->second.width(),
                     it->second.height(), want.width, want.height);
        ++problems;
      }
    }
    std::set<std::string> trackNames;
    for (const auto& t : tracks) trackNames.insert(t.name);
    for (const auto& want : kSoundAssetNames) {
      bool have = std::string(want.folder) == "se" ? effects.count(want.name) > 0 : trackNames.count(want.name) > 0;
      if (!have) {
        std::fprintf(stderr, "assetgen: no source makes %s/%s\n", want.folder, want.name);
        ++problems;
      }
      expected.insert(std::string(want.folder) + "/" + want.name);
    }
    for (const auto& [name, picture] : images)
      if (!expected.count(name)) {
        std::fprintf(stderr, "assetgen: %s is made but not in the asset name table\n", name.c_str());
        ++problems;
      }
    for (const auto& [name, x] : effects)
      if (!expected.count("se/" + name)) {
        std::fprintf(stderr, "assetgen: effect %s is not in the asset name table\n", name.c_str());
        ++problems;
      }
    if (problems) return 1;

    lap();
    for (const auto& [key, picture] : images) writePng((res / (key + ".png")).string(), picture);
    for (const auto& [name, x] : effects) writeWav((res / "se" / (name + ".wav")).string(), x, kSampleRate);
    const double writeTime = lap();

    if (fontSource.empty())
      for (const char* c : kFontCandidates)
        if (fs::exists(c)) {
          fontSource = c;
          break;
        }
    if (fontSource.empty() || !fs::exists(fontSource)) {
      std::fprintf(stderr, "assetgen: no covering font found (install fonts-vlgothic)\n");
      return 1;
    }
    fs::copy_file(fontSource, res / kFontAssetPath, fs::copy_options::overwrite_existing);

    if (report) {
      std::printf("time: pictures %.2f s, effects %.2f s, waiting for music %.2f s, png+wav %.2f s\n",
                  imageTime, effectTime, musicTime, writeTime);
      std::printf("effects:\n");
      for (const auto& [name, x] : effects) describeSound(name, x);
      std::printf("tracks:\n");
      for (const auto& t : tracks) {
        describeSound(t.name + ".L", t.left);
        describeSound(t.name + ".R", t.right);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen: %s\n", e.what());
    return 1;
  }
  return 0;
}

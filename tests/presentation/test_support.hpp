// Shared by the presentation tests: a headless window for the whole program, temporary
// folders, and small PNG and WAV files written on the spot.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// A fresh empty folder under the system temporary folder, removed on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const fs::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  fs::path path_;
};

void touchFile(const fs::path& path);
// A w × h PNG of one ARGB colour, or of the given pixels.
void writePng(const fs::path& path, int w, int h, uint32_t argb);
void writePng(const fs::path& path, int w, int h, const std::vector<uint32_t>& argb);
// A mono 16-bit WAV: a sine of freq Hz (0 for silence) lasting frames samples.
void writeWav(const fs::path& path, int rate, int frames, double freq, double amplitude = 0.5);

// The game's resource folder when the asset build has made it, else "".
std::string builtResourceRoot();
// A resource root holding a font at font/pelora-P.ttf: the built one or a system face.
std::string fontResourceRoot();

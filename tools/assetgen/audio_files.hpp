// Writing effects as mono 16-bit WAV and tracks as Ogg Vorbis, and reading a track back
// (for checks of the finished files).
#pragma once
#include <string>
#include <vector>

void writeWav(const std::string& path, const std::vector<float>& mono, int rate);

// Interleaved stereo in, quality 0 … 1; the stream serial is fixed so the bytes repeat.
void writeOgg(const std::string& path, const std::vector<float>& left, const std::vector<float>& right,
              int rate, float quality);

// Decodes a whole Ogg Vorbis file to interleaved float; returns false when it cannot.
bool readOgg(const std::string& path, std::vector<float>& interleaved, int& channels, int& rate);

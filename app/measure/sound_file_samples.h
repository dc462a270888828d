#pragma once

#include <optional>
#include <string>
#include <vector>

// A whole sound file read at full resolution, each channel as fractions of full scale, with the
// comment stored in it (empty when there is none).
struct SoundFileSamples {
  int sampleRate = 0;
  std::vector<std::vector<double>> channels;
  std::string comment;

  std::size_t frames() const { return channels.empty() ? 0 : channels.front().size(); }
};

// The file at `path`, or nothing with `error` set to one line that says why.
std::optional<SoundFileSamples> readSoundFileSamples(const std::string& path, std::string& error);

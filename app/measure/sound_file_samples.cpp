#include "app/measure/sound_file_samples.h"

#include <sndfile.h>

#include <memory>

std::optional<SoundFileSamples> readSoundFileSamples(const std::string& path, std::string& error) {
  SF_INFO info{};
  SNDFILE* raw = sf_open(path.c_str(), SFM_READ, &info);
  if (raw == nullptr) {
    error = "cannot read " + path + ": " + sf_strerror(nullptr);
    return std::nullopt;
  }
  const std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(raw, sf_close);
  if (info.frames <= 0 || info.channels <= 0) {
    error = path + " holds no sound";
    return std::nullopt;
  }
  // Floats are read as they are; integers as fractions of full scale.
  sf_command(raw, SFC_SET_NORM_DOUBLE, nullptr, SF_TRUE);
  SoundFileSamples samples;
  samples.sampleRate = info.samplerate;
  if (const char* comment = sf_get_string(raw, SF_STR_COMMENT)) samples.comment = comment;
  const auto channels = static_cast<std::size_t>(info.channels);
  std::vector<double> interleaved(static_cast<std::size_t>(info.frames) * channels);
  const sf_count_t read = sf_readf_double(raw, interleaved.data(), info.frames);
  if (read <= 0) {
    error = "cannot read " + path + ": " + sf_strerror(raw);
    return std::nullopt;
  }
  const auto frames = static_cast<std::size_t>(read);
  samples.channels.assign(channels, std::vector<double>(frames));
  for (std::size_t f = 0; f < frames; ++f) {
    for (std::size_t c = 0; c < channels; ++c)
      samples.channels[c][f] = interleaved[f * channels + c];
  }
  return samples;
}

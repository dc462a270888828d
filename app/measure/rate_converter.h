#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/measure/sound_file_reader.h"

struct soxr;  // libsoxr's resampler

// Frames of a sound file at its own sample rate, converted to the rate the instrument measures
// at with libsoxr's very-high-quality recipe: 16-bit stereo in and out, without dither, so that
// every run gives the same frames. The readings of a converted file are those of a recording
// made at the instrument's rate.
class RateConverter {
 public:
  RateConverter() = default;
  ~RateConverter();
  RateConverter(const RateConverter&) = delete;
  RateConverter& operator=(const RateConverter&) = delete;

  // False with `error` set to one line when the conversion cannot be set up.
  bool open(int fileRate, uint32_t instrumentRate, std::string& error);

  // Fills `out` (left and right interleaved) with converted frames read from `file`. Returns the
  // frames written: fewer than asked once the file's frames and the converter's tail are used
  // up. -1 when the converter failed.
  int64_t readFrames(SoundFileReader& file, std::span<int16_t> out);

 private:
  soxr* resampler_ = nullptr;
  std::vector<int16_t> input_;  // frames read from the file, not yet converted
  std::size_t inputFrames_ = 0;
  std::size_t inputUsed_ = 0;
  bool fileEnded_ = false;
};

// The sample rates a file may have to be converted from.
inline constexpr int kLowestFileRate = 1000;
inline constexpr int kHighestFileRate = 768000;

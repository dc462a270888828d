#include "app/measure/sound_file_writer.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

// Samples converted in one go.
constexpr std::size_t kChunk = 4096;

int formatFor(int bits) {
  switch (bits) {
    case 16:
      return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case 24:
      return SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    default:
      return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  }
}

// A fraction of full scale as the nearest of `steps` steps per unit, clipped at full scale; a
// sample that is not a number is silence.
int32_t toSteps(float sample, double steps) {
  if (!std::isfinite(sample))
    return sample > 0   ? static_cast<int32_t>(steps - 1)
           : sample < 0 ? static_cast<int32_t>(-steps)
                        : 0;
  const double value = std::nearbyint(static_cast<double>(sample) * steps);
  return static_cast<int32_t>(std::clamp(value, -steps, steps - 1));
}

std::string firstLine(const char* text) {
  const std::string message = text != nullptr ? text : "";
  return message.substr(0, message.find('\n'));
}

}  // namespace

SoundFileWriter::~SoundFileWriter() {
  if (file_ != nullptr) sf_close(file_);
}

bool SoundFileWriter::open(const std::string& path, int sampleRate, int channels, int bits,
                           std::string& error) {
  if (!bitsAccepted(bits)) {
    error = "a sound file is written at 16, 24 or 32 bits, not " + std::to_string(bits);
    return false;
  }
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = formatFor(bits);
  if (sampleRate < 1 || channels < 1 || sf_format_check(&info) == 0) {
    error = "cannot write a sound file of " + std::to_string(channels) + " channels at " +
            std::to_string(sampleRate) + " Hz";
    return false;
  }
  file_ = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file_ == nullptr) {
    error = "cannot write " + path + " (" + firstLine(sf_strerror(nullptr)) + ")";
    return false;
  }
  path_ = path;
  channels_ = channels;
  bits_ = bits;
  return true;
}

bool SoundFileWriter::write(std::span<const float> interleaved, std::string& error) {
  if (file_ == nullptr) {
    error = "no sound file is open for writing";
    return false;
  }
  bool whole = true;
  if (bits_ == 32) {
    const auto count = static_cast<sf_count_t>(interleaved.size());
    whole = sf_write_float(file_, interleaved.data(), count) == count;
  } else {
    whole = writeSteps(interleaved, bits_ == 16 ? 32768.0 : 8388608.0);
  }
  if (!whole) error = "cannot write " + path_ + " (" + firstLine(sf_strerror(file_)) + ")";
  return whole;
}

// libsndfile takes 32-bit integers with the sample in the top bits, for either width.
bool SoundFileWriter::writeSteps(std::span<const float> interleaved, double steps) {
  const int shift = bits_ == 16 ? 16 : 8;
  std::array<int, kChunk> chunk{};
  for (std::size_t at = 0; at < interleaved.size(); at += kChunk) {
    const std::size_t count = std::min(kChunk, interleaved.size() - at);
    for (std::size_t i = 0; i < count; ++i) {
      chunk[i] =
          static_cast<int>(static_cast<uint32_t>(toSteps(interleaved[at + i], steps)) << shift);
    }
    const auto asked = static_cast<sf_count_t>(count);
    if (sf_write_int(file_, chunk.data(), asked) != asked) return false;
  }
  return true;
}

bool SoundFileWriter::close(std::string& error) {
  if (file_ == nullptr) return true;
  sf_write_sync(file_);
  const int status = sf_error(file_);
  const int closed = sf_close(file_);
  file_ = nullptr;
  if (status != SF_ERR_NO_ERROR || closed != 0) {
    error = "cannot finish " + path_;
    return false;
  }
  return true;
}

bool SoundFileWriter::setComment(const std::string& text, std::string& error) {
  if (file_ != nullptr && sf_set_string(file_, SF_STR_COMMENT, text.c_str()) == 0) return true;
  error = "cannot store a comment in " + path_;
  return false;
}

#include "app/measure/sound_file_reader.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "core/sample_scale.h"

namespace {

// Frames read from the file in one go.
constexpr int64_t kScratchFrames = 4096;

// The first line of libsndfile's own message, which may run over several.
std::string firstLine(const char* text) {
  const std::string message = text != nullptr ? text : "";
  return message.substr(0, message.find('\n'));
}

// Says what is wrong with a path that libsndfile cannot open, when the file system can tell.
std::string fileSystemProblem(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) return "no such file: " + path;
  if (std::filesystem::is_directory(status)) return "a folder, not a sound file: " + path;
  if (std::filesystem::is_regular_file(status)) {
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size == 0) return "the file is empty: " + path;
  }
  return {};
}

// The standard input as a pipe (or any stream that cannot seek), not a redirected file.
bool readingFromPipe(const std::string& path) {
  return path == "-" && ::lseek(STDIN_FILENO, 0, SEEK_CUR) < 0;
}

// FLAC and CAF are read by seeking in the file, which a pipe cannot do: libsndfile then loses
// the stream's sync or finds no frames. Other formats (WAV, AIFF, Ogg) stream from a pipe.
bool needsSeeking(int format) {
  const int type = format & SF_FORMAT_TYPEMASK;
  return type == SF_FORMAT_FLAC || type == SF_FORMAT_CAF;
}

constexpr const char* kGiveTheFileName =
    "FLAC and CAF files cannot be read through a pipe: give the file's name instead of -";

}  // namespace

SoundFileReader::~SoundFileReader() {
  if (file_ != nullptr) sf_close(file_);
}

bool SoundFileReader::open(const std::string& path, std::string& error) {
  if (path != "-") {
    error = fileSystemProblem(path);
    if (!error.empty()) return false;
  }
  SF_INFO info{};
  file_ = sf_open(path.c_str(), SFM_READ, &info);
  if (file_ == nullptr) {
    error =
        "not a sound file that can be read: " + path + " (" + firstLine(sf_strerror(nullptr)) + ")";
    if (readingFromPipe(path)) error += "; " + std::string(kGiveTheFileName);
    return false;
  }
  if (needsSeeking(info.format) && readingFromPipe(path)) {
    error = kGiveTheFileName;
    return false;
  }
  if (info.channels < 1 || info.samplerate < 1) {
    error = "the file names no channels or no sample rate: " + path;
    return false;
  }
  if (info.frames == 0) {
    error = "the file holds no sound: " + path;
    return false;
  }
  sampleRate_ = info.samplerate;
  channels_ = info.channels;
  scratch_.assign(static_cast<std::size_t>(kScratchFrames * channels_), 0);
  full_.assign(static_cast<std::size_t>(2 * kScratchFrames), 0);
  return true;
}

int64_t SoundFileReader::readFrames(std::span<int16_t> out) {
  if (file_ == nullptr) return 0;
  const int64_t wanted = static_cast<int64_t>(out.size() / 2);
  int64_t done = 0;
  while (done < wanted) {
    const sf_count_t ask = std::min(kScratchFrames, wanted - done);
    const sf_count_t got = sf_readf_double(file_, scratch_.data(), ask);
    if (got <= 0) break;
    for (sf_count_t f = 0; f < got; ++f) {
      const double* frame = &scratch_[static_cast<std::size_t>(f * channels_)];
      const double left = frame[0];
      const double right = channels_ > 1 ? frame[1] : frame[0];
      const std::size_t at = static_cast<std::size_t>(2 * (done + f));
      out[at] = toSixteenBits(left);
      out[at + 1] = toSixteenBits(right);
      full_[static_cast<std::size_t>(2 * f)] = fullResolution(left);
      full_[static_cast<std::size_t>(2 * f + 1)] = fullResolution(right);
    }
    tellListener(static_cast<std::size_t>(got));
    done += got;
    if (got < ask) break;
  }
  return done;
}

void SoundFileReader::tellListener(std::size_t frames) {
  if (listener_ == nullptr || frames == 0) return;
  if (framesRead_ == 0) listener_->deliveryStarted(static_cast<uint32_t>(sampleRate_));
  listener_->framesDelivered(framesRead_, std::span<const float>(full_.data(), 2 * frames));
  framesRead_ += frames;
}

std::string SoundFileReader::readError() const {
  if (file_ == nullptr || sf_error(file_) == SF_ERR_NO_ERROR) return {};
  return firstLine(sf_strerror(file_));
}

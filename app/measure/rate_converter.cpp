#include "app/measure/rate_converter.h"

#include <soxr.h>

namespace {

// Frames read from the file in one go.
constexpr std::size_t kInputFrames = 4096;

}  // namespace

RateConverter::~RateConverter() {
  if (resampler_ != nullptr) soxr_delete(resampler_);
}

bool RateConverter::open(int fileRate, uint32_t instrumentRate, std::string& error) {
  if (fileRate < kLowestFileRate || fileRate > kHighestFileRate) {
    error = "the file's sample rate of " + std::to_string(fileRate) +
            " samples/s cannot be converted (" + std::to_string(kLowestFileRate) + ".." +
            std::to_string(kHighestFileRate) + ")";
    return false;
  }
  soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  io.flags |= SOXR_NO_DITHER;
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
  soxr_error_t failure = nullptr;
  resampler_ = soxr_create(fileRate, instrumentRate, 2, &failure, &io, &quality, nullptr);
  if (resampler_ == nullptr || failure != nullptr) {
    error = "the sample-rate converter could not be set up: " +
            std::string(failure != nullptr ? failure : "no reason given");
    return false;
  }
  input_.assign(2 * kInputFrames, 0);
  return true;
}

int64_t RateConverter::readFrames(SoundFileReader& file, std::span<int16_t> out) {
  if (resampler_ == nullptr) return -1;
  const std::size_t wanted = out.size() / 2;
  std::size_t done = 0;
  while (done < wanted) {
    if (inputUsed_ == inputFrames_ && !fileEnded_) {
      const int64_t got = file.readFrames(input_);
      inputFrames_ = got > 0 ? static_cast<std::size_t>(got) : 0;
      inputUsed_ = 0;
      fileEnded_ = inputFrames_ < kInputFrames;
    }
    // Once the file's frames are all in, a null input lets the converter give out its tail.
    const bool tail = fileEnded_ && inputUsed_ == inputFrames_;
    const int16_t* in = tail ? nullptr : input_.data() + 2 * inputUsed_;
    std::size_t used = 0;
    std::size_t made = 0;
    const soxr_error_t failure = soxr_process(resampler_, in, inputFrames_ - inputUsed_, &used,
                                              out.data() + 2 * done, wanted - done, &made);
    if (failure != nullptr) return -1;
    inputUsed_ += used;
    done += made;
    if (tail && made == 0) break;
  }
  return static_cast<int64_t>(done);
}

// The sound-file reader of qx7150-measure on any file: it opens it or says in one line why
// not, and reads it buffer by buffer to its end without reading more than it was asked for.

#include <array>
#include <cstdint>
#include <string>

#include "app/measure/sound_file_reader.h"
#include "core/instrument_state.h"
#include "fuzz/fuzz_target.h"

namespace {

// Enough buffers for any file the fuzzer makes, while a short compressed file that unpacks to
// hours of sound is not read to its end.
constexpr int kMostBuffers = 256;

}  // namespace

// libsndfile 1.2.0 loses the Vorbis header it was reading when it gives up on an Ogg file with
// a broken header (a plain sf_open of such a file leaks it just the same: the leak is the
// library's). The leak checker passes over that one leak and still reports any other.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:vorbis_info_init\n";
}

void fuzzSoundFile(FuzzInput input) {
  static const FuzzScratch scratch("sound");
  const std::string path = scratch.file("input.snd");
  writeFuzzFile(path, input);

  SoundFileReader reader;
  std::string error;
  if (!reader.open(path, error)) {
    fuzzCheck(!error.empty(), "a file that did not open gave no reason");
    fuzzCheck(error.find('\n') == std::string::npos, "the reason runs over more than a line");
    return;
  }
  fuzzCheck(error.empty(), "a file that opened gave a reason: " + error);
  fuzzCheck(reader.sampleRate() > 0, "an open file has no sample rate");

  static std::array<int16_t, kBufferSamples> frames{};
  for (int buffer = 0; buffer < kMostBuffers; ++buffer) {
    const int64_t got = reader.readFrames(frames);
    fuzzCheck(got >= 0 && got <= kBufferFrames, "a read gave " + std::to_string(got) +
                                                    " frames for " + std::to_string(kBufferFrames) +
                                                    " asked");
    // A short read is the end for qx7150-measure, also when the decoder gave up in the middle
    // of the file (and might give frames again at the next read): it reads no further.
    if (got < kBufferFrames) break;
  }
  // A read into no room at all reads nothing.
  fuzzCheck(reader.readFrames(std::span<int16_t>()) == 0, "a read of no frames gave frames");
}

TAVIK_FUZZ_ENTRY(fuzzSoundFile)

#include "app/measure/generated_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "app/measure/command_output.h"
#include "app/measure/measure_options.h"
#include "app/measure/sound_file_writer.h"
#include "generator/generator.h"
#include "generator/tpdf_dither.h"

namespace {

constexpr int64_t kBlockFrames = 4096;

int fail(std::FILE* err, const std::string& path, const std::string& message) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  printProblem(err, message);
  return kExitUnreadable;
}

}  // namespace

int writeGeneratedFile(const GenerateOptions& options, std::FILE* err) {
  SoundFileWriter writer;
  std::string error;
  if (!writer.open(options.toPath, options.sampleRate, kGeneratedChannels, options.bits, error)) {
    printProblem(err, error);
    return kExitUnreadable;
  }
  Generator generator(options.sampleRate);
  generator.change(*options.signal);
  generator.startAtOnce();
  TpdfDither dither(options.signal->seed);
  const int64_t frames = std::llround(options.seconds * options.sampleRate);
  std::array<float, kBlockFrames * kGeneratedChannels> block{};
  for (int64_t done = 0; done < frames;) {
    const int64_t count = std::min(kBlockFrames, frames - done);
    const std::span<float> samples(block.data(), static_cast<size_t>(count * kGeneratedChannels));
    generator.render(samples, kGeneratedChannels);
    if (options.bits < 32) dither.apply(samples, options.bits);
    if (!writer.write(samples, error)) return fail(err, options.toPath, error);
    done += count;
  }
  if (!writer.close(error)) return fail(err, options.toPath, error);
  return kExitMeasured;
}

// tavik-soak: the measurement cycle over a long run of synthesised buffers with keys pressed at
// random yield points (scripts/soak builds it with the sanitizers and runs it).
// Usage: tavik-soak [BUFFERS (1000000)] [SEED (1)]
// Prints the figures; the exit status is 1 when a readout, a log or a failing device broke its
// promise, or when the memory grew after the warm-up.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "soak/memory_use.h"
#include "soak/soak_run.h"

namespace {

bool parseCount(const char* text, long long& value) {
  char* end = nullptr;
  value = std::strtoll(text, &end, 10);
  return end != text && *end == '\0' && value > 0;
}

void printCoverage(const SoakCoverage& c) {
  std::printf("readouts by mode:     FFT %lld, LF %lld, traditional %lld\n",
              static_cast<long long>(c.fft), static_cast<long long>(c.lowFrequency),
              static_cast<long long>(c.traditional));
  std::printf(
      "frequency units:      Hz %lld, ms %lld, us %lld; whole numbers %lld, "
      "AVE Fr %lld, LOCK %lld, no reading %lld\n",
      static_cast<long long>(c.hertz), static_cast<long long>(c.milliseconds),
      static_cast<long long>(c.microseconds), static_cast<long long>(c.wholeNumber),
      static_cast<long long>(c.averaged), static_cast<long long>(c.locked),
      static_cast<long long>(c.noFrequency));
  std::printf(
      "level units:          V %lld, mV %lld, dBV %lld; pkpk %lld, RMS %lld, AVE %lld, "
      "SMOOTH %lld, CAL %lld, right channel %lld, no reading %lld\n",
      static_cast<long long>(c.volts), static_cast<long long>(c.millivolts),
      static_cast<long long>(c.dbv), static_cast<long long>(c.pkpk), static_cast<long long>(c.rms),
      static_cast<long long>(c.average), static_cast<long long>(c.smoothed),
      static_cast<long long>(c.calibrated), static_cast<long long>(c.rightChannel),
      static_cast<long long>(c.noLevel));
}

}  // namespace

int main(int argc, char** argv) {
  long long buffers = 1000000;
  long long seed = 1;
  if ((argc > 1 && !parseCount(argv[1], buffers)) || (argc > 2 && !parseCount(argv[2], seed)) ||
      argc > 3) {
    std::fprintf(stderr, "usage: tavik-soak [BUFFERS] [SEED]\n");
    return 2;
  }
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tavik-soak-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);

  SoakOptions options;
  options.buffers = buffers;
  options.seed = static_cast<uint64_t>(seed);
  options.warmupBuffers = buffers >= 20000 ? buffers / 10 : buffers / 2;
  options.folder = folder.string();
  options.progressEvery = buffers >= 10 ? buffers / 10 : 1;
  options.progress = [](int64_t done) {
    std::printf("  %lld buffers, %ld KiB resident, %zu bytes of heap in use\n",
                static_cast<long long>(done), residentKib(), heapInUseBytes());
    std::fflush(stdout);
  };
  std::printf("soak: %lld buffers, seed %lld\n", buffers, seed);
  std::fflush(stdout);
  const SoakFigures f = runSoak(options);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);

  std::printf("buffers measured:     %lld in %.1f s (%.0f us a buffer)\n",
              static_cast<long long>(f.buffers), f.seconds,
              f.buffers > 0 ? f.seconds * 1e6 / static_cast<double>(f.buffers) : 0.0);
  std::printf(
      "resident memory:      %ld KiB at the start, %ld KiB after %lld buffers of "
      "warm-up, %ld KiB at the end%s\n",
      f.rssStartKib, f.rssWarmKib, static_cast<long long>(options.warmupBuffers), f.rssEndKib,
      underAddressSanitizer() ? " (with AddressSanitizer's quarantine of freed blocks)" : "");
  std::printf(
      "heap in use:          %zu bytes at the start, %zu after the warm-up, %zu at the "
      "end\n",
      f.heapStartBytes, f.heapWarmBytes, f.heapEndBytes);
  std::printf(
      "keys pressed:         %lld; STOP or a failure then START %lld times (%lld "
      "refused), device failures %lld, message boxes %lld\n",
      static_cast<long long>(f.keysPressed), static_cast<long long>(f.startsAfterStop),
      static_cast<long long>(f.refusedStarts), static_cast<long long>(f.deviceFailures),
      static_cast<long long>(f.messages));
  std::printf("data logs checked:    %lld, with %lld lines\n",
              static_cast<long long>(f.logsChecked), static_cast<long long>(f.logLinesChecked));
  printCoverage(f.coverage);

  const bool grew = memoryGrew(f);
  std::printf("faults:               %lld%s\n", static_cast<long long>(f.faultCount),
              grew ? " (and the memory grew)" : "");
  for (const std::string& fault : f.faults) std::printf("  %s\n", fault.c_str());
  if (grew) std::printf("  the memory grew after the warm-up\n");
  return f.faultCount == 0 && !grew && f.buffers == buffers ? 0 : 1;
}

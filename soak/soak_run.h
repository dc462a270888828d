#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "soak/soak_panel.h"

struct SoakOptions {
  int64_t buffers = 20000;
  uint64_t seed = 1;
  // Buffers measured before the memory is taken as warmed up (the second figure).
  int64_t warmupBuffers = 2000;
  // A folder for the data logs and the settings file of the run; it must exist.
  std::string folder;
  // Told the buffers measured so far, every `progressEvery` buffers.
  std::function<void(int64_t)> progress;
  int64_t progressEvery = 100000;
};

struct SoakFigures {
  int64_t buffers = 0;
  double seconds = 0;
  long rssStartKib = 0;            // the instrument started, before the first buffer
  long rssWarmKib = 0;             // after the warm-up buffers
  long rssEndKib = 0;              // after the last buffer
  std::size_t heapStartBytes = 0;  // the heap in use at the same three moments
  std::size_t heapWarmBytes = 0;
  std::size_t heapEndBytes = 0;
  int64_t keysPressed = 0;
  int64_t startsAfterStop = 0;  // START pressed by the soak after capture had stopped
  int64_t refusedStarts = 0;    // of those, the ones whose device did not open
  int64_t deviceFailures = 0;
  int64_t messages = 0;
  int64_t logsChecked = 0;
  int64_t logLinesChecked = 0;
  SoakCoverage coverage;
  int64_t faultCount = 0;
  std::vector<std::string> faults;  // the first few
};

// Growth from the warm-up to the end that still counts as none: an open data log's file
// buffer, the allocator's and the page cache's own movements.
inline constexpr std::size_t kHeapGrowthAllowanceBytes = 64 * 1024;
inline constexpr long kResidentGrowthAllowanceKib = 256;

// Whether the memory grew after the warm-up: the heap in use always; the resident memory too
// when no AddressSanitizer keeps freed blocks resident in its quarantine.
bool memoryGrew(const SoakFigures& figures);

// The instrument started as the program starts it, on a synthesised sound-card input, then
// `buffers` buffers measured through the capture engine and the measurement cycle with keys
// pressed at random yield points. Every readout is checked as it is shown; every data log as
// it ends.
SoakFigures runSoak(const SoakOptions& options);

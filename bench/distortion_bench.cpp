// Speed of the distortion meter: one analysis of a captured buffer (window, transform, reading).

#include <benchmark/benchmark.h>

#include <memory>

#include "voltmeter/distortion_analyzer.h"
#include "voltmeter/distortion_tone.h"

namespace {

void BM_DistortionReading(benchmark::State& run) {
  auto analyzer = std::make_unique<DistortionAnalyzer>();
  distortion_tone::Signal signal;
  signal.harmonics[0] = {2, -40};
  const auto samples = distortion_tone::synthesise(signal);
  for (auto _ : run) {
    benchmark::DoNotOptimize(analyzer->analyse(samples, 44100));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DistortionReading);

}  // namespace

BENCHMARK_MAIN();

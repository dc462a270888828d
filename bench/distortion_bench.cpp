// Speed of the distortion meter: one reading of the newest frames (window, transforms, reading),
// on a 4096-frame capture buffer and on 1 s of 96 kHz float frames.

#include <benchmark/benchmark.h>

#include <memory>

#include "voltmeter/distortion_analyzer.h"
#include "voltmeter/distortion_tone.h"

namespace {

void read(benchmark::State& run, const distortion_tone::Signal& signal) {
  auto analyzer = std::make_unique<DistortionAnalyzer>();
  const auto frames = distortion_tone::synthesiseFrames(signal);
  for (auto _ : run) {
    benchmark::DoNotOptimize(analyzer->analyse(frames, signal.rate));
    benchmark::ClobberMemory();
  }
  run.counters["points"] = analyzer->points();
}

void BM_DistortionReadingCaptureBuffer(benchmark::State& run) {
  distortion_tone::Signal signal;
  signal.harmonics[0] = {2, -40};
  read(run, signal);
}
BENCHMARK(BM_DistortionReadingCaptureBuffer);

// 1 s of 96 kHz float frames; the fundamental (argument, Hz) sets the transform's length:
// 1 kHz 8192 points, 100 Hz 65536.
void BM_DistortionReading(benchmark::State& run) {
  distortion_tone::Signal signal;
  signal.hertz = static_cast<double>(run.range(0));
  signal.rate = 96000;
  signal.bits = 0;
  signal.frames = 96000;
  signal.harmonics[0] = {2, -80};
  signal.noiseRms = 0.01;
  read(run, signal);
}
BENCHMARK(BM_DistortionReading)->Arg(1000)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

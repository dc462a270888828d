// The frequency response's cost: analysing a recording of a 20 Hz - 20 kHz sweep of 6 s through
// the filter chain, with its clock offset found, at 48 kHz (the CPU time per analysis).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "response/response_analysis.h"
#include "support/response_device.h"

namespace {

void analyseSweep(benchmark::State& state) {
  const double rate = static_cast<double>(state.range(0));
  std::string error;
  const SweepDesign design = *makeSweepDesign(20, 20000, 6, -6, rate, error);
  std::vector<double> x(static_cast<std::size_t>(design.totalFrames()));
  fillSweep(design, x);
  auto recording = response_device::through(response_device::chain(rate), x, 300);
  recording.resize(recording.size() + 4000);
  for (auto _ : state) {
    const auto table = analyseResponse(design, recording, {}, ResponseSettings{}, error);
    benchmark::DoNotOptimize(table);
  }
}
BENCHMARK(analyseSweep)
    ->Arg(44100)
    ->Arg(48000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();

// What each meter costs: one reading as the command and the remote queries make it after every
// cycle (4096 frames), so the processor's share per second of sound is the time of one reading
// times the cycles per second (48000 / 4096 = 11.7 at 48 kHz).

#include <benchmark/benchmark.h>

#include "meter_signals.h"
#include "meters/gain_phase_meter.h"
#include "meters/intermodulation_meter.h"

namespace {

constexpr double kRate = 48000;

// Both channels over the newest second.
void BM_GainPhaseReading(benchmark::State& state) {
  const auto left = meter_signals::lines({{1000, 0.5}}, kRate, 48000, 24, 1e-3, 1);
  const auto right = meter_signals::lines({{1000, 0.25, 0.5}}, kRate, 48000, 24, 1e-3, 2);
  for (auto _ : state) {
    benchmark::DoNotOptimize(measureGainPhase(left, right, kRate, 1000));
  }
}
BENCHMARK(BM_GainPhaseReading)->Unit(benchmark::kMillisecond);

void BM_ImdReading(benchmark::State& state, ImdStandard standard) {
  const auto frames =
      standard == ImdStandard::Smpte
          ? meter_signals::lines({{60, 0.72}, {7000, 0.18}, {7060, 1e-4}}, kRate, 1 << 17, 24)
          : meter_signals::lines({{19000, 0.45}, {20000, 0.45}, {1000, 1e-4}}, kRate, 1 << 16, 24);
  IntermodulationMeter meter;
  const ImdSettings settings = imdSettings(standard);
  for (auto _ : state) benchmark::DoNotOptimize(meter.read(frames, kRate, settings).ratio);
}
BENCHMARK_CAPTURE(BM_ImdReading, smpte, ImdStandard::Smpte)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImdReading, ccif, ImdStandard::Ccif)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

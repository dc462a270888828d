// What the wow-and-flutter and weighted-noise meters cost per second of sound, fed and read as
// the measuring command feeds and reads them: 4096 frames at a time, a reading after each.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/frame_ring.h"
#include "meters/flutter_meter.h"
#include "meters/flutter_test_tone.h"
#include "meters/noise_meter.h"

namespace {

template <typename Meter>
void perSecondOfSound(benchmark::State& state) {
  const double rate = static_cast<double>(state.range(0));
  const std::vector<float> frames = FmTone{.rate = rate, .seconds = 12, .depth = 0.001}.frames();
  FrameRing ring(static_cast<std::size_t>(11 * rate));
  ring.setSampleRate(static_cast<uint32_t>(rate));
  auto meter = std::make_unique<Meter>();
  // 11 s first, so the reading runs over a full track; then one second per iteration.
  std::size_t at = 0;
  const auto cycle = [&] {
    if (at + 4096 > frames.size()) at = 0;
    ring.push(std::span<const float>(frames.data() + at, 4096));
    at += 4096;
    meter->update(ring);
    benchmark::DoNotOptimize(meter->read());
  };
  while (at + 4096 < static_cast<std::size_t>(11 * rate)) cycle();
  const int cyclesPerSecond = static_cast<int>(rate / 4096 + 0.5);
  for (auto _ : state) {
    for (int i = 0; i < cyclesPerSecond; ++i) cycle();
  }
}

BENCHMARK(perSecondOfSound<FlutterMeter>)
    ->Name("flutter_per_second_of_sound")
    ->Arg(44100)
    ->Arg(48000)
    ->Arg(96000)
    ->Arg(192000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(perSecondOfSound<NoiseMeter>)
    ->Name("noise_per_second_of_sound")
    ->Arg(44100)
    ->Arg(48000)
    ->Arg(96000)
    ->Arg(192000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

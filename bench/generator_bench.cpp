// Speed of the signal generator: render() of one block of 512 stereo frames at 48 kHz, per
// signal. "sound_s_per_cpu_s" is how many seconds of sound one second of processor time renders;
// its inverse is the processor's share while the generator plays.

#include <benchmark/benchmark.h>

#include <array>

#include "generator/generator.h"

namespace {

constexpr double kRate = 48000;
constexpr int kFrames = 512;

void render(benchmark::State& run, Waveform waveform, double hertz) {
  GeneratorSettings settings;
  settings.waveform = waveform;
  settings.frequencyHz = hertz;
  settings.levelDbfs = -1;
  Generator generator(kRate);
  generator.change(settings);
  generator.startAtOnce();
  std::array<float, 2 * kFrames> block{};
  for (auto _ : run) {
    generator.render(block, 2);
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
  }
  run.counters["sound_s_per_cpu_s"] = benchmark::Counter(
      static_cast<double>(run.iterations()) * kFrames / kRate, benchmark::Counter::kIsRate);
}

void BM_Sine(benchmark::State& run) {
  render(run, Waveform::Sine, 1000);
}
BENCHMARK(BM_Sine);
// The square's and triangle's cost grows with their harmonics below 24 kHz: 12 at 1 kHz, 600
// at 20 Hz, 4000 at 3 Hz (near the most).
void BM_Square(benchmark::State& run) {
  render(run, Waveform::Square, static_cast<double>(run.range(0)));
}
BENCHMARK(BM_Square)->Arg(1000)->Arg(100)->Arg(20)->Arg(3);
void BM_Triangle(benchmark::State& run) {
  render(run, Waveform::Triangle, 1000);
}
BENCHMARK(BM_Triangle);
void BM_WhiteNoise(benchmark::State& run) {
  render(run, Waveform::WhiteNoise, 0);
}
BENCHMARK(BM_WhiteNoise);
void BM_PinkNoise(benchmark::State& run) {
  render(run, Waveform::PinkNoise, 0);
}
BENCHMARK(BM_PinkNoise);
void BM_TwoToneCcif(benchmark::State& run) {
  render(run, Waveform::TwoToneCcif, 0);
}
BENCHMARK(BM_TwoToneCcif);

}  // namespace

BENCHMARK_MAIN();

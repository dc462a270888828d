// Speed of the high-resolution frequency: one reading as the instrument makes it after every
// captured buffer (4096 new frames into the ring, then the reading), with the gate full of a
// 1 kHz tone at 40 dB SNR. One figure per gate: BM_HighResolutionReading/<gate in seconds>, and
// the 10 s gate on a 192 kHz input: BM_HighResolutionReading192k/10, also with 50 Hz hum at
// -20 dB, whose phasors the uncertainty fits: BM_HighResolutionReading192kHum/10.

#include <benchmark/benchmark.h>

#include <memory>
#include <span>
#include <vector>

#include "core/frame_ring.h"
#include "counter/high_resolution_frequency.h"
#include "support/synthetic_tone.h"

namespace {

constexpr int kCycleFrames = 4096;

// `rate` frames a second, fed `buffer` frames between readings: 4096 at 44.1 kHz; at 192 kHz the
// file's frames of one cycle (4096 * 192000 / 44100, made 17856 for whole periods of the tone).
void readingAfterEachBuffer(benchmark::State& run, double gate, uint32_t rate, int buffer,
                            double humLevel) {
  // 441 buffers (40 s or more) of a 1 kHz tone, a whole number of its periods, fed round and
  // round without a seam.
  const int signalFrames = buffer * 441;
  ToneSource source({.hertz = 1000,
                     .sampleRate = static_cast<double>(rate),
                     .snrDb = 40,
                     .secondHertz = humLevel > 0 ? 50.0 : 0.0,
                     .secondLevel = humLevel});
  const std::vector<int16_t> signal = source.next(signalFrames);
  FrameRing ring(10 * rate + 2 * buffer);
  ring.setSampleRate(rate);
  auto hires = std::make_unique<HighResolutionFrequency>();
  hires->setGateSeconds(gate);
  std::size_t at = 0;
  auto feed = [&] {
    ring.push(std::span(signal).subspan(at, static_cast<std::size_t>(buffer)));
    at = (at + static_cast<std::size_t>(buffer)) % static_cast<std::size_t>(signalFrames);
    return hires->read(ring);
  };
  // Fill the gate and settle the reference before timing.
  for (int i = 0; i < static_cast<int>(gate * rate / buffer) + 4; ++i) feed();
  int present = 0;
  for (auto _ : run) {
    const HighResolutionReading reading = feed();
    present += reading.present ? 1 : 0;
    benchmark::DoNotOptimize(reading);
  }
  run.counters["present"] = benchmark::Counter(present, benchmark::Counter::kAvgIterations);
}

void registerGates() {
  for (const auto& [name, gate] : {std::pair{"0.1", 0.1}, {"1", 1.0}, {"10", 10.0}}) {
    benchmark::RegisterBenchmark((std::string("BM_HighResolutionReading/") + name).c_str(),
                                 readingAfterEachBuffer, gate, 44100u, kCycleFrames, 0.0)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("BM_HighResolutionReading192k/10", readingAfterEachBuffer, 10.0,
                               192000u, 17856, 0.0)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_HighResolutionReading192kHum/10", readingAfterEachBuffer, 10.0,
                               192000u, 17856, 0.1)
      ->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
  registerGates();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

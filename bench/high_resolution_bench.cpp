// Speed of the high-resolution frequency: one reading as the instrument makes it after every
// captured buffer (4096 new frames into the ring, then the reading), with the gate full of a
// 1 kHz tone at 40 dB SNR. One figure per gate: BM_HighResolutionReading/<gate in seconds>.

#include <benchmark/benchmark.h>

#include <memory>
#include <span>
#include <vector>

#include "core/frame_ring.h"
#include "counter/high_resolution_frequency.h"
#include "support/synthetic_tone.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr int kCycleFrames = 4096;
// 40.96 s of a 1 kHz tone: whole buffers and whole cycles, fed round and round without a seam.
constexpr int kSignalFrames = 441 * kCycleFrames;

void readingAfterEachBuffer(benchmark::State& run, double gate) {
  ToneSource source({.hertz = 1000, .snrDb = 40});
  const std::vector<int16_t> signal = source.next(kSignalFrames);
  FrameRing ring(10 * kRate + 2 * kCycleFrames);
  ring.setSampleRate(kRate);
  auto hires = std::make_unique<HighResolutionFrequency>();
  hires->setGateSeconds(gate);
  std::size_t at = 0;
  auto feed = [&] {
    ring.push(std::span(signal).subspan(at, kCycleFrames));
    at = (at + kCycleFrames) % kSignalFrames;
    return hires->read(ring);
  };
  // Fill the gate and settle the reference before timing.
  for (int i = 0; i < static_cast<int>(gate * kRate / kCycleFrames) + 4; ++i) feed();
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
                                 readingAfterEachBuffer, gate)
        ->Unit(benchmark::kMicrosecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  registerGates();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

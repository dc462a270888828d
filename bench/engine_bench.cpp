// Speed of the measuring engine: the instrument's transform beside a general-purpose library
// transform of the same size, and one whole measurement cycle in each counting mode.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

#include "audio/measurement_cycle.h"
#include "core/instrument_state.h"
#include "core/program_steps.h"
#include "counter/analysis_window.h"
#include "counter/audio_fft.h"
#include "counter/frequency_steps.h"
#include "support/fake_window_services.h"

namespace {

constexpr int kPoints = AudioFFT::kPoints;

// A captured buffer of a 1000 Hz tone at 44100 samples/s on both channels.
void captureTone(InstrumentState& state) {
  for (int k = 0; k < kBufferFrames; ++k) {
    const double x = 10000 * std::sin(2 * std::numbers::pi * 1000 * k / 44100);
    const auto sample = static_cast<int16_t>(std::lround(x));
    state.SampleBuffer[2 * k] = sample;
    state.SampleBuffer[2 * k + 1] = sample;
  }
}

struct TransformInput {
  std::unique_ptr<InstrumentState> state = std::make_unique<InstrumentState>();
  TransformInput() {
    BuildWindowTable(*state);
    captureTone(*state);
    windowSamples(*state);  // the transform's input as FFT-mode measurement makes it
  }
};

void BM_ComputeFFT(benchmark::State& run) {
  TransformInput input;
  auto fft = std::make_unique<AudioFFT>();
  fft->InitFFT();
  const std::span<const int16_t> samples(input.state->FftInput);
  const std::span<double> re(input.state->SpectrumReal);
  for (auto _ : run) {
    benchmark::DoNotOptimize(fft->ComputeFFT(samples, re));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ComputeFFT);

void BM_FftwComplex16384(benchmark::State& run) {
  TransformInput input;
  auto* in = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * kPoints));
  auto* out = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * kPoints));
  // Planning with measurement overwrites the arrays; fill them afterwards.
  const fftw_plan plan = fftw_plan_dft_1d(kPoints, in, out, FFTW_BACKWARD, FFTW_MEASURE);
  for (int i = 0; i < kPoints; ++i) {
    in[i][0] = input.state->FftInput[i];
    in[i][1] = 0.0;
  }
  for (auto _ : run) {
    fftw_execute(plan);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  fftw_destroy_plan(plan);
  fftw_free(out);
  fftw_free(in);
}
BENCHMARK(BM_FftwComplex16384);

// One whole measurement cycle after a startup-like preparation; argument 0 is FFT mode,
// 1 traditional mode.
void BM_MeasurementCycle(benchmark::State& run) {
  auto state = std::make_unique<InstrumentState>();
  auto fft = std::make_unique<AudioFFT>();
  FakeWindowServices panel;
  fft->InitFFT();
  BuildWindowTable(*state);
  prepareRecord(*state);
  state->TraditionalMode = static_cast<int16_t>(run.range(0));
  panel.setText(kAveCountBox, kFactoryAveCountText);
  panel.setText(kTrigLevelBox, kFactoryTrigLevelText);
  captureTone(*state);
  for (auto _ : run) {
    benchmark::DoNotOptimize(runMeasurementCycle(*state, *fft, panel));
    benchmark::ClobberMemory();
  }
  run.counters["FreqValue"] = state->FreqValue;
}
BENCHMARK(BM_MeasurementCycle)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();

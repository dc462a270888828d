#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "app/measure/cycle_analysis.h"
#include "app/measure/measure_options.h"
#include "app/measure/meter_readings.h"
#include "app/measure/silent_window_services.h"
#include "audio/high_resolution_panel.h"
#include "core/instrument_state.h"
#include "counter/audio_fft.h"

// The instrument with no panel: the record set up as startup sets it (prepareRecord, the
// transform's tables, the analysis window), the factory texts of the
// AVE COUNT and trig level boxes, then the options applied through the panel's own keys.
class MeasuringInstrument {
 public:
  // With an analysis, every cycle is also handed to it, and its columns end each line.
  explicit MeasuringInstrument(const MeasureOptions& options, CycleAnalysis* analysis = nullptr);

  // The sample rate the instrument measures at in the chosen mode: 44100, or 11025 in LF.
  uint32_t sampleRate() const;

  // Runs one measurement cycle on 4096 frames, left and right interleaved, the frames that
  // follow the last ones measured (they also go to the high-resolution counter).
  void measure(std::span<const int16_t, kBufferSamples> frames);
  // Runs one measurement cycle on 4096 frames whose every frame reached the high-resolution
  // counter by its own way already (a file read at its own rate and full resolution).
  void measureUntapped(std::span<const int16_t, kBufferSamples> frames);
  // Runs one measurement cycle on what SampleBuffer already holds (the live input, whose every
  // frame reaches the high-resolution counter through hiresFrameListener()).
  void measureSampleBuffer();

  // The high-resolution counter, on with --hires or --calibrate-timebase.
  HighResolutionCounter& highResolution() { return *hires_; }
  // Where every frame of the input goes: the meters' two-channel tap when --two-channel asked
  // for it (it passes them on), else the high-resolution counter's tap.
  AudioFrameListener& hiresFrameListener();
  // The meters' readings (--two-channel, --imd), or null.
  MeterReadings* meters() const { return meters_.get(); }

  // The cycle's line: FreqText, ", ", LevelText, ", ", the buffer's start in seconds with three
  // decimals.
  std::string line(int64_t startFrame) const;
  // The header line: the data log's, and the analysis's column names.
  std::string header() const;

  // The analysis each cycle is handed to, or null.
  const CycleAnalysis* analysis() const { return analysis_; }

  InstrumentState& state() { return *state_; }
  WindowServices& panel() { return panel_; }
  AudioFFT& fft() { return *fft_; }

 private:
  std::unique_ptr<InstrumentState> state_ = std::make_unique<InstrumentState>();
  std::unique_ptr<AudioFFT> fft_ = std::make_unique<AudioFFT>();
  SilentWindowServices panel_;
  CycleAnalysis* analysis_;
  std::unique_ptr<HighResolutionCounter> hires_ = std::make_unique<HighResolutionCounter>();
  HighResolutionPanel hiresPanel_{panel_, *hires_, *state_};
  std::unique_ptr<MeterReadings> meters_;
  uint64_t nextFrame_ = 0;  // the index of the next frame measure() is given
};

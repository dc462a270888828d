#include "app/measure/measuring_instrument.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "audio/measurement_cycle.h"
#include "audio/panel_key.h"
#include "audio/wave_format.h"
#include "core/number_rules.h"
#include "core/program_steps.h"
#include "counter/analysis_window.h"
#include "datalog/data_log.h"
#include "voltmeter/recent_frames.h"

namespace {

PanelKey countingModeKey(CountingMode mode) {
  switch (mode) {
    case CountingMode::Fft:
      return PanelKey::Fft;
    case CountingMode::LowFrequency:
      return PanelKey::Lf;
    case CountingMode::Traditional:
      return PanelKey::Traditional;
  }
  return PanelKey::Fft;
}

PanelKey levelTypeKey(LevelType level) {
  switch (level) {
    case LevelType::PeakToPeak:
      return PanelKey::Pkpk;
    case LevelType::Rms:
      return PanelKey::Rms;
    case LevelType::Average:
      return PanelKey::Ave;
  }
  return PanelKey::Pkpk;
}

// The options as the operator would set them on the panel, key by key. There is no capture to
// restart: the command measures buffer by buffer.
void applyOptions(const MeasureOptions& o, InstrumentState& state, WindowServices& panel) {
  const auto press = [&](PanelKey key) { pressPanelKey(key, state, panel, nullptr); };
  press(countingModeKey(o.mode));
  if (o.rightChannel) press(PanelKey::LeftRight);
  press(levelTypeKey(o.level));
  if (o.dbv) press(PanelKey::Dbv);
  if (o.period) press(PanelKey::HzMs);
  if (o.integer) press(PanelKey::IntegerReadout);
  if (o.aveCount) {
    press(PanelKey::AveFr);
    panel.setText(kAveCountBox, integerToText(*o.aveCount).view());
  }
  if (o.lock) press(PanelKey::Lock);
  if (o.smooth) press(PanelKey::Smooth);
  if (o.calReference) {
    // CAL takes the present level as its reference; here the reference is given in volts.
    state.CalOn = 1;
    state.CalReference = *o.calReference;
    panel.setVisible(kCalIndicator, true);
  }
  panel.setText(kTrigLevelBox, o.trigText);
}

}  // namespace

MeasuringInstrument::MeasuringInstrument(const MeasureOptions& options, CycleAnalysis* analysis)
    : analysis_(analysis) {
  prepareRecord(*state_);
  fft_->InitFFT();
  BuildWindowTable(*state_);
  panel_.setText(kAveCountBox, kFactoryAveCountText);
  applyOptions(options, *state_, panel_);
  hires_->setOn(options.hires || options.calibrateHertz.has_value());
  hires_->setGateSeconds(options.gateSeconds);
  hires_->setClockErrorPpm(options.timebasePpm);
  if (MeterReadings::wanted(options.twoChannel, options.imd)) {
    meters_ =
        std::make_unique<MeterReadings>(options.twoChannel, options.imd, hires_->frameListener());
  }
}

AudioFrameListener& MeasuringInstrument::hiresFrameListener() {
  if (meters_ && meters_->tap() != nullptr) return *meters_->tap();
  return hires_->frameListener();
}

uint32_t MeasuringInstrument::sampleRate() const {
  return captureRate(*state_);
}

void MeasuringInstrument::measure(std::span<const int16_t, kBufferSamples> frames) {
  std::copy(frames.begin(), frames.end(), state_->SampleBuffer);
  AudioFrameListener& tap = hiresFrameListener();
  if (nextFrame_ == 0) tap.deliveryStarted(sampleRate());
  tap.framesDelivered(nextFrame_, frames);
  nextFrame_ += kBufferFrames;
  measureSampleBuffer();
}

void MeasuringInstrument::measureUntapped(std::span<const int16_t, kBufferSamples> frames) {
  std::copy(frames.begin(), frames.end(), state_->SampleBuffer);
  measureSampleBuffer();
}

void MeasuringInstrument::measureSampleBuffer() {
  // The silent panel never ends the program, so every cycle runs to its end. With high
  // resolution off, the panel below passes every text through unchanged.
  runMeasurementCycle(*state_, *fft_, hiresPanel_);
  if (analysis_ != nullptr) {
    const double toneHertz = hires_->on() ? hires_->uncorrectedHertz().value_or(0) : 0;
    analysis_->afterCycle(*state_, newestFrames(hires_->ring()), sampleRate(), toneHertz);
    analysis_->readMeters(hires_->ring());
  }
  if (meters_) meters_->afterCycle(*state_, hires_->ring());
}

std::string MeasuringInstrument::line(int64_t startFrame) const {
  // Thousandths of a second, rounded half up, in integers so that every run prints the same.
  const int64_t rate = sampleRate();
  const int64_t millis = (startFrame * 1000 + rate / 2) / rate;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%" PRId64 ".%03" PRId64, millis / 1000, millis % 1000);
  std::string text;
  text.reserve(64);
  text.append(state_->FreqText.view()).append(", ");
  text.append(state_->LevelText.view()).append(", ");
  text.append(seconds);
  if (analysis_ != nullptr) text.append(analysis_->columns());
  if (meters_) {
    for (std::size_t i = 0; i < meters_->names().size(); ++i) {
      text.append(", ").append(meters_->text(i));
    }
  }
  return text;
}

std::string MeasuringInstrument::header() const {
  std::string text(kLogHeader);
  if (analysis_ != nullptr) text.append(analysis_->headerColumns());
  if (meters_) {
    for (const std::string_view title : meters_->titles()) text.append(", ").append(title);
  }
  return text;
}

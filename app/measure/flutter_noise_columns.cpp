#include "app/measure/flutter_noise_columns.h"

#include <cstdio>

FlutterNoiseColumns::FlutterNoiseColumns(const MeasureOptions& options) {
  if (options.flutter) {
    flutter_ = std::make_unique<FlutterMeter>();
    flutter_->setToneHertz(options.flutterToneHertz);
  }
  if (options.noise) noise_ = std::make_unique<NoiseMeter>();
}

void FlutterNoiseColumns::update(const FrameRing& ring) {
  if (flutter_) {
    flutter_->update(ring);
    flutterReading_ = flutter_->read();
  }
  if (noise_) {
    noise_->update(ring);
    noiseReading_ = noise_->read();
  }
}

std::optional<double> FlutterNoiseColumns::value(int column) const {
  const int i = at(column);
  if (i < kFlutterColumns) {
    const FlutterReading& r = flutterReading_;
    if (!r.present) return std::nullopt;
    const double values[kFlutterColumns] = {r.weightedPeakPercent, r.unweightedPeakPercent,
                                            r.weightedRmsPercent,  r.driftPercent,
                                            r.speedErrorPercent,   r.meanHertz};
    return values[i];
  }
  if (!noiseReading_.present) return std::nullopt;
  return noiseReading_.dbfs[static_cast<std::size_t>(i - kFlutterColumns)];
}

std::string FlutterNoiseColumns::text(int column) const {
  const std::optional<double> v = value(column);
  if (!v) return "----";
  const int i = at(column);
  // Flutter in % to 1 ppm, signed where it has a sign; the tone to the millihertz; noise in
  // hundredths of a dB.
  const char* pattern = i < 3 ? "%.4f" : i < 5 ? "%+.4f" : i == 5 ? "%.3f" : "%.2f";
  char out[48];
  std::snprintf(out, sizeof out, pattern, *v);
  return out;
}

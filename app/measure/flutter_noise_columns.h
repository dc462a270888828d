#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/measure/measure_options.h"
#include "core/frame_ring.h"
#include "meters/flutter_meter.h"
#include "meters/noise_meter.h"

// The wow-and-flutter (--flutter) and weighted-noise (--noise) columns of qx7150-measure: the
// meters read the full-resolution frames after every cycle, over the newest 10 s.
class FlutterNoiseColumns {
 public:
  static constexpr int kFlutterColumns = 6;
  static constexpr int kNoiseColumns = 3;
  static constexpr std::array<std::string_view, kFlutterColumns + kNoiseColumns> kNames = {
      "flutter_weighted_peak_percent",
      "flutter_unweighted_peak_percent",
      "flutter_weighted_rms_percent",
      "drift_percent",
      "speed_error_percent",
      "mean_frequency_hz",
      "noise_dbfs",
      "noise_a_dbfs",
      "noise_468_dbfs"};
  // The data log's header for the same columns.
  static constexpr std::array<std::string_view, kFlutterColumns + kNoiseColumns> kTitles = {
      "Flutter W pk %", "Flutter pk %", "Flutter W rms %", "Drift %",       "Speed error %",
      "Tone Hz",        "Noise dBFS",   "Noise A dBFS",    "Noise 468 dBFS"};

  explicit FlutterNoiseColumns(const MeasureOptions& options);
  static bool wanted(const MeasureOptions& options) { return options.flutter || options.noise; }

  // Reads the frames the ring gained since the last call.
  void update(const FrameRing& ring);

  // The columns asked for, in order: the flutter's, then the noise's.
  int count() const { return (flutter_ ? kFlutterColumns : 0) + (noise_ ? kNoiseColumns : 0); }
  std::string_view name(int column) const { return kNames[static_cast<std::size_t>(at(column))]; }
  std::string_view title(int column) const { return kTitles[static_cast<std::size_t>(at(column))]; }
  // The last reading of a column; none while the meter holds no reading.
  std::optional<double> value(int column) const;
  // The same as the data log's line shows it ("----" for none).
  std::string text(int column) const;

 private:
  int at(int column) const { return flutter_ ? column : column + kFlutterColumns; }

  std::unique_ptr<FlutterMeter> flutter_;
  std::unique_ptr<NoiseMeter> noise_;
  FlutterReading flutterReading_;
  NoiseReading noiseReading_;
};

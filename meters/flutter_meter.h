#pragma once

#include <complex>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/frame_ring.h"
#include "meters/flutter_filter.h"

// One flutter reading of a test tone's speed over the newest seconds of the input.
struct FlutterReading {
  bool present = false;
  std::string_view problem;          // why there is no reading (empty when there is)
  double weightedPeakPercent = 0;    // two-sigma, after the flutter weighting
  double unweightedPeakPercent = 0;  // two-sigma, 0.5 .. 200 Hz unweighted
  double weightedRmsPercent = 0;
  double driftPercent = 0;       // the mean speed's rise across the span (least-squares line)
  double speedErrorPercent = 0;  // the mean frequency's offset from the nominal tone
  double meanHertz = 0;          // the tone's mean frequency, in hertz of the input's clock
  double spanSeconds = 0;        // the stretch the peak and RMS readings rest on
};

// The flutter spectrum: the speed variation's amplitude (peak, in % of the mean frequency) at
// each rate from 0.5 to 200 Hz.
struct FlutterSpectrum {
  double firstHertz = 0;
  double binHz = 0;
  std::vector<double> peakPercent;
};

// The wow-and-flutter meter. The selected channel's test tone (3150 Hz unless set otherwise,
// any tone 1 .. 10 kHz) is mixed down by its nominal frequency and low-pass filtered
// (a Kaiser-windowed FIR, flat to 500 Hz, 120 dB down from 1300 Hz) into complex samples at about
// 4 kHz; the phase step between successive samples is the tone's frequency, differentiated to
// 200 Hz within 0.03 % by a five-point derivative. Each new frame is filtered once, as it arrives,
// into a track of the last kTrackSeconds.
//
// A reading takes the track's mean as the tone's frequency (the speed error is its offset from
// the nominal tone), the deviation from it in %, band-limited to 200 Hz, unweighted and through
// the flutter weighting. After the filters settle (kSettleSeconds) each is read as the two-sigma
// statistical meter does: half the spread between the levels exceeded 2.5 % and 97.5 % of the
// time (a sinusoidal deviation of +-A reads A within 0.4 %, Gaussian flutter twice its standard
// deviation), over the track at four times its rate. A dropout of the tone (its power below a
// quarter of its mean) breaks the track: a reading rests on what follows the last one. Storage is
// allocated at construction.
class FlutterMeter {
 public:
  static constexpr double kTrackSeconds = 10;
  static constexpr double kSettleSeconds = 2;
  static constexpr double kFewestSeconds = 1;  // the shortest span read after settling
  static constexpr double kNominalHertz = 3150;
  static constexpr double kLowestToneHertz = 1000;
  static constexpr double kHighestToneHertz = 10000;
  static constexpr uint32_t kHighestRate = 192000;
  // A mean frequency further than this from the nominal tone is not the test tone.
  static constexpr double kLargestSpeedErrorPercent = 10;
  static constexpr int kSpectrumPoints = 16384;

  FlutterMeter();
  ~FlutterMeter();
  FlutterMeter(const FlutterMeter&) = delete;
  FlutterMeter& operator=(const FlutterMeter&) = delete;

  // The nominal test tone, 1 .. 10 kHz (others are clamped into it). A change restarts.
  void setToneHertz(double hertz);
  double toneHertz() const { return toneHertz_; }
  // Forgets the track: the next frames start it again.
  void restart();

  // Filters the frames the ring gained since the last call into the track. A gap of the ring,
  // or another rate, starts the track again.
  void update(const FrameRing& ring);
  // The reading over the track as it stands.
  FlutterReading read();
  // The flutter spectrum over the newest settled part of the track (empty with no reading).
  const FlutterSpectrum& spectrum();

  // The rate of the speed samples at input rate `rate`.
  static double trackRate(double rate);

 private:
  struct Fft;

  void start(const FrameRing& ring);
  void designMixer(double rate);
  void demodulateAt(const FrameRing& ring, uint64_t centre);
  std::size_t trackSize() const;
  double track(std::size_t i) const;  // the i-th stored first-difference frequency, oldest first
  void fillDeviation(double meanHertz);
  double twoSigma(const std::vector<double>& values, std::size_t first);

  double toneHertz_ = kNominalHertz;
  uint32_t rate_ = 0;
  uint64_t gaps_ = 0;
  uint64_t runStart_ = 0;
  bool running_ = false;
  int decimation_ = 1;
  double trackRate_ = 0;
  int taps_ = 0;
  std::vector<double> lowPass_;                // the FIR's real taps
  std::vector<std::complex<double>> shifted_;  // the taps moved up to the tone
  uint64_t next_ = 0;                          // the frame the next speed sample centres on
  std::complex<double> last_;                  // the previous complex sample
  bool haveLast_ = false;

  // The track: ring of first-difference frequencies, with the tone's and the input's power.
  std::vector<double> frequency_;
  std::vector<double> tonePower_;
  std::vector<double> inputPower_;
  uint64_t stored_ = 0;    // samples ever stored since the start
  std::size_t first_ = 0;  // the reading's first track sample: the one after the last dropout
  double inputSum_ = 0;    // the input's square sum since the last speed sample
  int inputCount_ = 0;

  // Scratch space of a reading.
  std::vector<double> deviation_;
  std::vector<double> filtered_;
  std::vector<double> fine_;
  std::unique_ptr<Fft> fft_;
  FlutterSpectrum spectrum_;
};

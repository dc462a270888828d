#pragma once

#include <array>
#include <memory>
#include <span>
#include <string_view>

#include "voltmeter/distortion_analyzer.h"
#include "voltmeter/recent_frames.h"

// The two intermodulation tests the meter knows.
enum class ImdStandard {
  // SMPTE / DIN modulation distortion: a low tone and a high tone at 4:1 (60 Hz and 7 kHz).
  Smpte,
  // CCIF twin-tone difference-frequency distortion: two high tones at 1:1 (19 and 20 kHz).
  Ccif,
};

struct ImdSettings {
  ImdStandard standard = ImdStandard::Smpte;
  double lowHertz = 60;     // f1
  double highHertz = 7000;  // f2
};
// The standard's own tones.
ImdSettings imdSettings(ImdStandard standard);

enum class ImdProblem {
  None,
  TooFewFrames,  // fewer frames than the analysis needs to resolve the products
  NoLowTone,     // no tone near f1
  NoHighTone,    // no tone near f2
};
std::string_view imdProblemText(ImdProblem problem, const ImdSettings& settings);

// One intermodulation reading. The distortion is a ratio of rms levels (amplitudes alike):
// the total, and its 2nd- and 3rd-order parts.
struct ImdReading {
  ImdProblem problem = ImdProblem::TooFewFrames;
  double lowHertz = 0;  // the tones as found (their lobes' centroids)
  double highHertz = 0;
  double lowRms = 0;  // in 16-bit sample units, as the distortion meter's spectrum
  double highRms = 0;
  double ratio = 0;  // the total
  double secondOrder = 0;
  double thirdOrder = 0;
  int points = 0;  // the transform's length

  bool present() const { return problem == ImdProblem::None; }
  double percent() const { return 100 * ratio; }
  // 20 log10 of the ratio; -inf for none at all.
  double db() const;
};

// The intermodulation meter: the newest frames of one channel through the distortion meter's
// transform (its 7-term Blackman-Harris window, its mean removal and its plans), on a length
// whose bins resolve every product from its neighbours and from the low tone's harmonics. Each
// line's level is its lobe's power less the noise the bins beside it show (bins near any other
// line left out), so that products down in the noise read their own level.
//
// SMPTE / DIN (IEC 60268-3, modulation distortion): the sideband pairs f2 +- (n - 1) f1 of the
// orders n = 2 .. 5, each pair's two rms levels added (the amplitude modulation they make of f2
// together), the orders added in power, over the rms level of f2.
// CCIF (IEC 60268-3, difference-frequency distortion): the 2nd-order product at f2 - f1, and the
// 3rd-order pair at 2 f1 - f2 and 2 f2 - f1 added, each over the sum of the two tones' rms
// levels (twice either tone at 1:1), the two orders added in power.
class IntermodulationMeter {
 public:
  IntermodulationMeter();

  const ImdReading& read(const RecentFrames& frames, const ImdSettings& settings);
  const ImdReading& read(std::span<const float> frames, double sampleRate,
                         const ImdSettings& settings);

  // The transform's length a test wants at `sampleRate`: bins narrow enough that the closest
  // lines lie kLinesApartBins apart, 2^14 .. 2^20.
  static int wantedPoints(const ImdSettings& settings, double sampleRate);
  static constexpr int kShortestPoints = 1 << 14;
  static constexpr double kLinesApartBins = 24;

 private:
  std::unique_ptr<DistortionAnalyzer> analyzer_;
  ImdReading reading_;
};

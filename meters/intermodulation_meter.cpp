#include "meters/intermodulation_meter.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "voltmeter/distortion_reading.h"

namespace {

// Tones are looked for this share of their frequency either side of the standard's.
constexpr double kToneSearchShare = 0.05;
// A tone must hold at least this share of the whole spectrum's power to count.
constexpr double kLeastToneShare = 0.01;
// Sidebands of the orders 2 .. kHighestSmpteOrder count in SMPTE / DIN.
constexpr int kHighestSmpteOrder = 5;
// The bins each side of a line's lobe that tell the noise under it.
constexpr int kNoiseBins = 24;
// Lines of the form m f1 + n f2 with |n| up to this are kept out of the noise's bins.
constexpr int kHighestLineN = 3;
// The low tone's harmonics closer to the sidebands than this share of f1 are not told apart
// from them (DIN's 250 Hz and 8 kHz: they fall on the sidebands).
constexpr double kCoincidentShare = 0.01;

struct Lines {
  double low = 0;
  double high = 0;
};

double binsToNearestLine(const PowerSpectrum& s, const Lines& lines, int bin) {
  const double hertz = bin * s.binHz;
  double nearest = 1e300;
  for (int n = -kHighestLineN; n <= kHighestLineN; ++n) {
    const double rest = hertz - n * lines.high;
    const double m = std::round(rest / lines.low);
    nearest = std::min(nearest, std::abs(rest - m * lines.low));
  }
  return nearest / s.binHz;
}

// The rms level squared (sample units) of the line at `hertz`: its lobe's power less the
// noise's mean level in the bins beside it that lie near no other line. 0 where the lobe
// reaches past the spectrum's ends.
double linePower(const PowerSpectrum& s, const Lines& lines, double hertz) {
  const int last = static_cast<int>(s.toneLevel.size()) - 2;
  const int centre = static_cast<int>(std::lround(hertz / s.binHz));
  if (centre - kLobeHalfWidth < 1 || centre + kLobeHalfWidth > last) return 0;
  double lobe = 0;
  for (int k = centre - kLobeHalfWidth; k <= centre + kLobeHalfWidth; ++k) {
    lobe += s.toneLevel[static_cast<std::size_t>(k)];
  }
  double noise = 0;
  int noiseBins = 0;
  for (int side = -1; side <= 1; side += 2) {
    for (int d = kLobeHalfWidth + 1; d <= kLobeHalfWidth + kNoiseBins; ++d) {
      const int k = centre + side * d;
      if (k < 1 || k > last) continue;
      if (binsToNearestLine(s, lines, k) <= kLobeHalfWidth + 1) continue;
      noise += s.toneLevel[static_cast<std::size_t>(k)];
      ++noiseBins;
    }
  }
  const double lobeBins = 2 * kLobeHalfWidth + 1;
  const double noiseInLobe = noiseBins > 0 ? noise / noiseBins * lobeBins : 0;
  return std::max(lobe - noiseInLobe, 0.0) / s.enbwBins;
}

// The strongest bin within kToneSearchShare of `hertz`, and the tone its lobe holds; none when
// it holds too little of the spectrum's power. The search reaches no further than a third of the
// way to the other tone (`spacing` away).
std::optional<SpectrumTone> toneNear(const PowerSpectrum& s, double hertz, double spacing,
                                     double total) {
  const int last = static_cast<int>(s.toneLevel.size()) - 2;
  const double reach = std::min(hertz * kToneSearchShare, spacing / 3);
  const int from = std::max(1, static_cast<int>(std::floor((hertz - reach) / s.binHz)));
  const int to = std::min(last, static_cast<int>(std::ceil((hertz + reach) / s.binHz)));
  if (from > to) return std::nullopt;
  int peak = from;
  for (int k = from; k <= to; ++k) {
    if (s.toneLevel[static_cast<std::size_t>(k)] > s.toneLevel[static_cast<std::size_t>(peak)]) {
      peak = k;
    }
  }
  const SpectrumTone tone = toneAround(s, static_cast<std::size_t>(peak));
  const double smallest = kSmallestFundamentalRms * kSmallestFundamentalRms;
  if (!(tone.rmsSquared >= smallest) || !(tone.rmsSquared >= kLeastToneShare * total)) {
    return std::nullopt;
  }
  return tone;
}

double totalPower(const PowerSpectrum& s) {
  double sum = 0;
  for (std::size_t k = 1; k < s.toneLevel.size(); ++k) sum += s.toneLevel[k];
  return sum / s.enbwBins;
}

void readSmpte(const PowerSpectrum& s, const Lines& lines, ImdReading& r) {
  double orders = 0;
  for (int n = 1; n < kHighestSmpteOrder; ++n) {
    const double below = lines.high - n * lines.low;
    const double lower = below > 0 ? std::sqrt(linePower(s, lines, below)) : 0;
    const double upper = std::sqrt(linePower(s, lines, lines.high + n * lines.low));
    const double pair = (lower + upper) / r.highRms;
    if (n == 1) r.secondOrder = pair;
    if (n == 2) r.thirdOrder = pair;
    orders += pair * pair;
  }
  r.ratio = std::sqrt(orders);
}

void readCcif(const PowerSpectrum& s, const Lines& lines, ImdReading& r) {
  const double reference = r.lowRms + r.highRms;
  const double difference = std::sqrt(linePower(s, lines, lines.high - lines.low));
  const double below = std::sqrt(linePower(s, lines, 2 * lines.low - lines.high));
  const double above = std::sqrt(linePower(s, lines, 2 * lines.high - lines.low));
  r.secondOrder = difference / reference;
  r.thirdOrder = (below + above) / reference;
  r.ratio = std::hypot(r.secondOrder, r.thirdOrder);
}

// The newest `points` frames of `frames`.
RecentFrames newest(const RecentFrames& frames, std::size_t points) {
  const std::size_t fromNewer = std::min(points, frames.newer.size());
  return {frames.older.last(points - fromNewer), frames.newer.last(fromNewer), frames.sampleRate};
}

}  // namespace

ImdSettings imdSettings(ImdStandard standard) {
  if (standard == ImdStandard::Ccif) return {ImdStandard::Ccif, 19000, 20000};
  return {ImdStandard::Smpte, 60, 7000};
}

std::string_view imdProblemText(ImdProblem problem, const ImdSettings& settings) {
  switch (problem) {
    case ImdProblem::None:
      return "";
    case ImdProblem::TooFewFrames:
      return "too few frames yet to resolve the products";
    case ImdProblem::NoLowTone:
      return settings.standard == ImdStandard::Smpte ? "no low tone (f1) in the input"
                                                     : "no lower tone (f1) in the input";
    case ImdProblem::NoHighTone:
      return settings.standard == ImdStandard::Smpte ? "no high tone (f2) in the input"
                                                     : "no upper tone (f2) in the input";
  }
  return "";
}

double ImdReading::db() const {
  return 20 * std::log10(ratio);
}

IntermodulationMeter::IntermodulationMeter() : analyzer_(std::make_unique<DistortionAnalyzer>()) {}

int IntermodulationMeter::wantedPoints(const ImdSettings& settings, double sampleRate) {
  double spacing = std::abs(settings.highHertz - settings.lowHertz);
  if (settings.standard == ImdStandard::Smpte) {
    spacing = settings.lowHertz;
    const double rest = std::fmod(settings.highHertz, settings.lowHertz);
    const double apart = std::min(rest, settings.lowHertz - rest);
    if (apart > kCoincidentShare * settings.lowHertz) spacing = std::min(spacing, apart);
  }
  if (!(spacing > 0) || !(sampleRate > 0)) return DistortionAnalyzer::kLongestPoints;
  const double frames = kLinesApartBins * sampleRate / spacing;
  if (!(frames < DistortionAnalyzer::kLongestPoints)) return DistortionAnalyzer::kLongestPoints;
  return std::max(kShortestPoints,
                  static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::ceil(frames)))));
}

const ImdReading& IntermodulationMeter::read(std::span<const float> frames, double sampleRate,
                                             const ImdSettings& settings) {
  return read(RecentFrames{{}, frames, sampleRate}, settings);
}

const ImdReading& IntermodulationMeter::read(const RecentFrames& frames,
                                             const ImdSettings& settings) {
  reading_ = {};
  const int points = wantedPoints(settings, frames.sampleRate);
  if (!(frames.sampleRate > 0) || frames.size() < static_cast<std::size_t>(points)) {
    return reading_;
  }
  // The analyser reads exactly the frames it is given when the tone it is told of wants no
  // fewer.
  DistortionSettings analysis;
  analysis.toneHertz = DistortionAnalyzer::kWantedPeriods * frames.sampleRate / points;
  analyzer_->analyse(newest(frames, static_cast<std::size_t>(points)), analysis);
  const PowerSpectrum& s = analyzer_->spectrum();
  reading_.points = analyzer_->points();
  if (s.toneLevel.empty() || reading_.points != points) return reading_;

  const double total = totalPower(s);
  const double spacing = std::abs(settings.highHertz - settings.lowHertz);
  const auto low = toneNear(s, settings.lowHertz, spacing, total);
  if (!low) {
    reading_.problem = ImdProblem::NoLowTone;
    return reading_;
  }
  const auto high = toneNear(s, settings.highHertz, spacing, total);
  if (!high) {
    reading_.problem = ImdProblem::NoHighTone;
    return reading_;
  }
  reading_.lowHertz = low->hertz;
  reading_.highHertz = high->hertz;
  reading_.lowRms = std::sqrt(low->rmsSquared);
  reading_.highRms = std::sqrt(high->rmsSquared);
  const Lines lines{low->hertz, high->hertz};
  if (settings.standard == ImdStandard::Smpte) {
    readSmpte(s, lines, reading_);
  } else {
    readCcif(s, lines, reading_);
  }
  reading_.problem = ImdProblem::None;
  return reading_;
}

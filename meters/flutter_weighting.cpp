#include "meters/flutter_weighting.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// The curve's corners, in hertz.
constexpr double kSecondOrderHighPass = 0.442;
constexpr double kSecondOrderQ = 0.678;
constexpr double kHighPass = 1.541;
constexpr double kLowPass = 9.123;
constexpr double kShelfZero = 42.16;
constexpr double kShelfPole = 56.89;
constexpr double kReferenceHertz = 4.0;

constexpr double kBandLimitHertz = 400;

std::complex<double> unscaled(double hertz) {
  const std::complex<double> s(0, kTwoPi * hertz);
  const double w3 = kTwoPi * kSecondOrderHighPass;
  const double w1 = kTwoPi * kHighPass;
  const double w2 = kTwoPi * kLowPass;
  const double wz = kTwoPi * kShelfZero;
  const double wp = kTwoPi * kShelfPole;
  return (s * s / (s * s + s * w3 / kSecondOrderQ + w3 * w3)) * (s / (s + w1)) * (w2 / (s + w2)) *
         ((1.0 + s / wz) / (1.0 + s / wp));
}

}  // namespace

std::complex<double> flutterWeighting(double hertz) {
  return unscaled(hertz) / std::abs(unscaled(kReferenceHertz));
}

double flutterWeightingDb(double hertz) {
  return 20 * std::log10(std::abs(flutterWeighting(hertz)));
}

std::array<Biquad, 3> flutterWeightingFilter(double rate) {
  const double w3 = prewarped(kSecondOrderHighPass, rate);
  const double w1 = prewarped(kHighPass, rate);
  const double w2 = prewarped(kLowPass, rate);
  const double wz = prewarped(kShelfZero, rate);
  const double wp = prewarped(kShelfPole, rate);
  std::array<Biquad, 3> sections{
      bilinearSection(1, 0, 0, 1, w3 / kSecondOrderQ, w3 * w3, rate),
      bilinearSection(0, w2, 0, 1, w1 + w2, w1 * w2, rate),
      bilinearSection(0, wp / wz, wp, 0, 1, wp, rate),
  };
  const double gain = std::abs(cascadeResponse(sections, kReferenceHertz, rate));
  sections[2].b0 /= gain;
  sections[2].b1 /= gain;
  sections[2].b2 /= gain;
  return sections;
}

std::array<Biquad, 2> flutterBandLimit(double rate) {
  const double w = prewarped(kBandLimitHertz, rate);
  // The two Q of a fourth-order Butterworth response.
  constexpr double kQ1 = 0.5411961001461970;
  constexpr double kQ2 = 1.3065629648763766;
  return {bilinearSection(0, 0, w * w, 1, w / kQ1, w * w, rate),
          bilinearSection(0, 0, w * w, 1, w / kQ2, w * w, rate)};
}

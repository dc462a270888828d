#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>

// The harmonics that THD takes in: 2..10 unless the operator asks for 2..N.
inline constexpr int kFirstHarmonic = 2;
inline constexpr int kLastHarmonic = 10;
inline constexpr int kMostHarmonics = 40;

// One harmonic as the meter found it: its level relative to the fundamental, or, where it is
// lost in the noise, the level it lies below.
struct HarmonicLine {
  int order = 0;
  double hertz = 0;
  std::optional<double> ratio;       // rms over the fundamental's rms
  std::optional<double> upperBound;  // lost in the noise: the ratio it lies below
  double overNoise = 0;  // found: its power over the noise's in its bins (0: no noise there)
};

// The distortion meter's reading of one spectrum: the fundamental, and what lies beside it.
// Ratios are relative to the fundamental's rms level; a reading that does not exist (no
// harmonic below the band's edge, a residual of exactly nothing) is empty.
struct DistortionReading {
  bool valid = false;         // false: no fundamental stands out, and every figure reads "----"
  double fundamentalHz = 0;   // the power centroid of the fundamental's lobe
  double fundamentalRms = 0;  // in sample units (full scale is 32768)
  std::optional<double> thd;  // harmonics 2..lastHarmonic in the band, their noise taken off
  // Where harmonics are lost in the noise, THD is not a number but lies below this ratio.
  std::optional<double> thdUpperBound;
  std::optional<double> thdn;  // everything in the band but the fundamental, rms over fundamental
  std::optional<double> sinadDb;  // (fundamental + residual) over residual, in dB
  std::optional<double> thdnA;    // the residual A-weighted, over the fundamental
  std::optional<double> sinadADb;
  int lastHarmonic = kLastHarmonic;
  // The noise's mean level per bin beside the harmonics (rms squared, sample units; 0: none).
  double harmonicNoise = 0;
  // Harmonics 2.. up to the band's edge (at most lastHarmonic), in order.
  std::array<HarmonicLine, kMostHarmonics> harmonics{};
  int harmonicCount = 0;
};

// A one-sided spectrum as the distortion meter reads it. toneLevel[k] is the rms level squared,
// in sample units, of a tone centred on bin k; a lobe's sum divided by enbwBins (the window's
// equivalent noise bandwidth in bins) is the power of what the lobe holds, wherever the tone
// lies between bins. averages: how many spectra of independent sound its levels are the mean of.
struct PowerSpectrum {
  std::span<const double> toneLevel;  // bins 0 .. points / 2
  double binHz = 0;
  double enbwBins = 1;
  int averages = 1;
};

// Half-width in bins of the lobe a tone occupies: the window's main lobe reaches its first zero
// seven bins from the centre; one bin more takes in a tone that lies between bins.
inline constexpr int kLobeHalfWidth = 8;
// The measured band: from 20 Hz to 20 kHz, both edges included, or to the band's edge (half
// the rate) below that.
inline constexpr double kBandLowHz = 20;
inline constexpr double kBandHighHz = 20000;
// A fundamental below half a sample unit rms is taken for silence.
inline constexpr double kSmallestFundamentalRms = 0.5;

// The reading of one spectrum. The fundamental is the lowest strong tone of which the strongest
// is a harmonic (the strongest tone itself when there is none); it counts only when it carries
// more power than everything else in the band together (SINAD above 0 dB), so silence and noise
// alone give no reading. Each harmonic's power is its lobe's less the noise its neighbours put
// there; one that does not stand out of that noise gives THD as a bound.
DistortionReading readDistortion(const PowerSpectrum& spectrum, int lastHarmonic = kLastHarmonic);

// A tone in the spectrum as its lobe holds it: the lobe's power centroid and the power of the
// whole lobe over the window's noise bandwidth, so that a tone between two bins reads its own
// level, not the lower one of the bin beside it.
struct SpectrumTone {
  double hertz = 0;
  double rmsSquared = 0;  // in sample units, as toneLevel
};
SpectrumTone toneAround(const PowerSpectrum& spectrum, std::size_t bin);

// Percent and decibels of a ratio; empty where there is none (a ratio of 0 has no decibels).
std::optional<double> ratioPercent(std::optional<double> ratio);
std::optional<double> ratioDb(std::optional<double> ratio);

#pragma once

#include <cstddef>
#include <cstdint>

#include "core/frame_ring.h"

// The coarse look for a tone: the power spectrum of the newest frames (mean removed, Hann
// window, zero-padded transform), its strongest peak refined between bins, and the two
// questions that decide whether a tone is there at all:
//  - does the peak carry at least a quarter of the power of everything else in the window
//    (the tone against the residual, -6 dB)?
//  - is every other peak, away from the tone and from its 2nd to 5th harmonics (folded at
//    half the sample rate; a peak counts as a harmonic within a quarter of a bin of the window for
//    each multiple), more than 10 dB weaker than the tone?
// Silence, noise alone and two tones of comparable strength answer no to one of them. Tones are
// looked for from kLowestHertz to 0.47 of the sample rate; a tone below kLowToneHertz is looked
// for over a longer window, which only ever answers for a tone that low.
struct ToneSearchResult {
  bool found = false;
  double hertz = 0;
};

class ToneSearch {
 public:
  static constexpr int kPoints = 16384;          // transform length, zero padding included
  static constexpr double kWindowSeconds = 0.2;  // newest frames looked at
  static constexpr int kShortestWindow = 256;    // fewer frames: no search
  static constexpr double kLowestHertz = 10;
  // Below this a tone is looked for again over kLongWindowSeconds, where its lobe stands clear
  // of the offset's.
  static constexpr double kLowToneHertz = 30;
  static constexpr double kLongWindowSeconds = 1;

  ToneSearch();
  ~ToneSearch();
  ToneSearch(const ToneSearch&) = delete;
  ToneSearch& operator=(const ToneSearch&) = delete;

  // Looks at the newest frames of the ring's present run, at most `frames` of them.
  ToneSearchResult search(const FrameRing& ring, uint32_t sampleRate, uint64_t frames);

 private:
  ToneSearchResult searchWindow(const FrameRing& ring, uint32_t sampleRate, uint64_t frames,
                                double seconds);
  int loadWindow(const FrameRing& ring, uint32_t sampleRate, uint64_t frames, double seconds);
  double lobePower(int bin, int halfWidth) const;
  void blank(int bin, int halfWidth);
  double refinedBin(int bin) const;
  int strongestBin(int first, int last) const;

  int stride_ = 1;  // frames summed into one point of the transform
  double* input_;   // kPoints real samples
  void* output_;    // kPoints / 2 + 1 complex bins
  double* power_;   // kPoints / 2 + 1 bin powers
  void* plan_;
};

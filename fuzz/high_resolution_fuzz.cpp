// The high-resolution frequency on any sound: the input's bytes are 16-bit samples, played
// round a few times in captured buffers with a reading after each, with gaps between the
// rounds when asked. Every reading is either none or a finite frequency inside the band, over a
// span no longer than the gate, with the digits of a gate.

#include <cmath>
#include <memory>
#include <vector>

#include "core/frame_ring.h"
#include "counter/high_resolution_frequency.h"
#include "fuzz/fuzz_target.h"

namespace {

constexpr int kBufferFrames = 4096;
constexpr int kHeader = 3;  // rate and gate, rounds and gaps

void checkReading(const HighResolutionReading& r, uint32_t rate, double gate) {
  if (!r.present) return;
  fuzzCheck(std::isfinite(r.hertz) && r.hertz > 0 && r.hertz < rate / 2.0,
            "a reading outside the band: " + std::to_string(r.hertz));
  fuzzCheck(r.spanSeconds > 0 && r.spanSeconds <= gate + 1e-9,
            "a span outside the gate: " + std::to_string(r.spanSeconds));
  fuzzCheck(r.significantDigits >= 1 && r.significantDigits <= 9,
            "digits out of range: " + std::to_string(r.significantDigits));
}

}  // namespace

void fuzzHighResolution(FuzzInput input) {
  if (input.size() < kHeader + 2) return;
  const uint32_t rate = (input[0] & 1) != 0 ? 11025 : 44100;
  const double gates[] = {0.1, 1.0, 10.0};
  const double gate = gates[(input[0] >> 1) % 3];
  const int rounds = 1 + input[1] % 16;
  const bool gaps = (input[2] & 1) != 0;

  std::vector<int16_t> samples((input.size() - kHeader) / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const auto low = static_cast<uint16_t>(input[kHeader + 2 * i]);
    const auto high = static_cast<uint16_t>(input[kHeader + 2 * i + 1]);
    samples[i] = static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
  }

  auto ring = std::make_unique<FrameRing>(10 * 44100 + 4 * kBufferFrames);
  ring->setSampleRate(rate);
  auto hires = std::make_unique<HighResolutionFrequency>();
  hires->setGateSeconds(gate);
  std::vector<int16_t> buffer;
  for (int round = 0; round < rounds; ++round) {
    if (gaps && round % 2 == 1) ring->markGap();
    for (const int16_t s : samples) {
      buffer.push_back(s);
      if (buffer.size() < kBufferFrames) continue;
      ring->push(buffer);
      buffer.clear();
      checkReading(hires->read(*ring), rate, gate);
    }
  }
  ring->push(buffer);
  checkReading(hires->read(*ring), rate, gate);
}

TAVIK_FUZZ_ENTRY(fuzzHighResolution)

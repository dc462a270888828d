#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/frame_ring.h"
#include "core/instrument_state.h"
#include "voltmeter/distortion_analyzer.h"
#include "voltmeter/distortion_figures.h"

// The distortion meter the remote queries read: one analyser made at set-up, run on the buffer
// of a completed cycle only when a distortion query asks for it, and once per cycle however many
// clients ask.
class RemoteDistortion {
 public:
  RemoteDistortion();

  // The figures of the cycle numbered `cycle` (the readings count): of the input's own newest
  // frames in `ring` when it holds a buffer's worth since its last gap, else of the buffer the
  // cycle measured (which must still be that cycle's).
  const DistortionFigures& figures(const InstrumentState& state, uint64_t cycle,
                                   const FrameRing* ring = nullptr);

  // The last harmonic THD takes in and the analyses averaged, as a client set them; a change
  // starts the average again.
  const DistortionSettings& settings() const { return settings_; }
  void setSettings(const DistortionSettings& settings);

 private:
  std::unique_ptr<DistortionAnalyzer> analyzer_;
  std::array<float, DistortionAnalyzer::kShortestPoints> samples_{};
  DistortionSettings settings_;
  DistortionFigures figures_{};
  uint64_t analysedCycle_ = 0;
  bool analysed_ = false;
};

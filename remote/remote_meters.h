#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/frame_ring.h"
#include "counter/high_resolution_frequency.h"
#include "meters/gain_phase_meter.h"
#include "meters/intermodulation_meter.h"

// The meters the remote queries read (MEASure:GAIN?, MEASure:PHASe?, MEASure:IMD?): both
// channels' rings and the selected channel's, read only when a query asks, once per completed
// cycle however many clients ask. Everything is allocated at construction.
class RemoteMeters {
 public:
  RemoteMeters(const FrameRing& left, const FrameRing& right, const FrameRing& selected);

  // The two-channel reading of the newest second after cycle `cycle` (the readings count).
  const GainPhaseReading& gainPhase(uint64_t cycle);
  // The intermodulation of the selected channel after cycle `cycle`.
  const ImdReading& intermodulation(uint64_t cycle, ImdStandard standard);

 private:
  const FrameRing& left_;
  const FrameRing& right_;
  const FrameRing& selected_;
  std::unique_ptr<HighResolutionFrequency> leftFrequency_;
  std::unique_ptr<HighResolutionFrequency> rightFrequency_;
  std::unique_ptr<IntermodulationMeter> imdMeter_;
  std::vector<float> leftFrames_;
  std::vector<float> rightFrames_;
  GainPhaseReading gainPhase_;
  std::optional<uint64_t> gainPhaseCycle_;
  ImdReading imd_;
  std::optional<uint64_t> imdCycle_;
  ImdStandard imdStandard_ = ImdStandard::Smpte;
};

// The newest `frames` of a ring's present run into `out` (within its reserved capacity), oldest
// first; fewer when the run holds fewer.
void copyNewestFrames(const FrameRing& ring, std::size_t frames, std::vector<float>& out);

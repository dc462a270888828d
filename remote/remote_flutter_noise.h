#pragma once

#include <cstdint>
#include <memory>

#include "core/frame_ring.h"
#include "meters/flutter_meter.h"
#include "meters/noise_meter.h"

// The wow-and-flutter and weighted-noise meters the remote queries read: made at set-up, fed
// the input's frames from the ring only when a query asks, and read once per cycle however many
// clients ask.
class RemoteFlutterNoise {
 public:
  RemoteFlutterNoise();

  // The readings after the cycle numbered `cycle` (the readings count).
  const FlutterReading& flutter(const FrameRing& ring, uint64_t cycle);
  const NoiseReading& noise(const FrameRing& ring, uint64_t cycle);

  // The reference level signal-to-noise ratios are read against, in dBFS (0: full scale; or a
  // tone measured before the noise).
  double referenceDbfs() const { return referenceDbfs_; }
  void setReferenceDbfs(double dbfs) { referenceDbfs_ = dbfs; }

  double toneHertz() const { return flutter_->toneHertz(); }
  // A change starts the flutter reading again.
  void setToneHertz(double hertz) {
    flutter_->setToneHertz(hertz);
    flutterRead_ = false;
  }

 private:
  std::unique_ptr<FlutterMeter> flutter_;
  std::unique_ptr<NoiseMeter> noise_;
  FlutterReading flutterReading_;
  NoiseReading noiseReading_;
  uint64_t flutterCycle_ = 0;
  uint64_t noiseCycle_ = 0;
  bool flutterRead_ = false;
  bool noiseRead_ = false;
  double referenceDbfs_ = 0;
};

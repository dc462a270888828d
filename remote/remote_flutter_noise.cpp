#include "remote/remote_flutter_noise.h"

RemoteFlutterNoise::RemoteFlutterNoise()
    : flutter_(std::make_unique<FlutterMeter>()), noise_(std::make_unique<NoiseMeter>()) {}

const FlutterReading& RemoteFlutterNoise::flutter(const FrameRing& ring, uint64_t cycle) {
  if (!flutterRead_ || cycle != flutterCycle_) {
    flutter_->update(ring);
    flutterReading_ = flutter_->read();
    flutterCycle_ = cycle;
    flutterRead_ = true;
  }
  return flutterReading_;
}

const NoiseReading& RemoteFlutterNoise::noise(const FrameRing& ring, uint64_t cycle) {
  if (!noiseRead_ || cycle != noiseCycle_) {
    noise_->update(ring);
    noiseReading_ = noise_->read();
    noiseCycle_ = cycle;
    noiseRead_ = true;
  }
  return noiseReading_;
}

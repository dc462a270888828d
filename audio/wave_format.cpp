#include "audio/wave_format.h"

uint32_t captureRate(const InstrumentState& state) {
  constexpr uint32_t kNormalRate = 44100;
  constexpr uint32_t kLowFrequencyRate = 11025;
  return state.LowFreqMode != 0 ? kLowFrequencyRate : kNormalRate;
}

WaveFormatRecord stereoWaveFormat(uint32_t samplesPerSec) {
  constexpr uint16_t kBlockAlign = 4;  // 2 channels of 16 bits
  return WaveFormatRecord{
      .formatTag = 1,  // PCM
      .channels = 2,
      .samplesPerSec = samplesPerSec,
      .avgBytesPerSec = kBlockAlign * samplesPerSec,
      .blockAlign = kBlockAlign,
      .bitsPerSample = 16,
      .extraSize = 0,
  };
}

WaveHeaderRecord sampleBufferHeader(InstrumentState& state) {
  return WaveHeaderRecord{.data = &state.SampleBuffer[0], .bufferLength = kBufferBytes, .flags = 0};
}

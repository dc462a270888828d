#include "audio/wave_format.h"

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

#pragma once

#include <cstdint>
#include <cstdio>

#include "core/added_settings.h"
#include "core/fixed_text.h"

// Sizes of the record's arrays (last index + 1).
inline constexpr int kSampleArraySize = 32801;  // SampleBuffer, channel arrays, FFT arrays
inline constexpr int kWindowTableSize = 16385;  // WindowTable, entries 0..16384
inline constexpr int kFreqRingSize = 1001;      // FreqRing, slots 0..1000

// AVE COUNT, shared by the frequency average and the level smoothing: 1..1000 readings (the
// ring's slots), 30 when the box holds anything else.
inline constexpr int32_t kMaxAveCount = 1000;
inline constexpr int32_t kDefaultAveCount = 30;

// Frames and samples of the one capture buffer.
inline constexpr int kBufferFrames = 4096;
inline constexpr int kBufferSamples = 2 * kBufferFrames;  // SampleBuffer elements 0..8191
inline constexpr int kBufferBytes = 2 * kBufferSamples;   // 16384 bytes
// Every pass over a channel array (extremes, level sums) covers frames 1..8190.
inline constexpr int kLastChannelFrame = 8190;

// Run-lamp colours, stored as red + 256 * green + 65536 * blue.
inline constexpr int32_t kLampBlack = 0;
inline constexpr int32_t kLampDullRed = 4210816;  // RGB(128, 64, 64)
inline constexpr int32_t kLampOrange = 33023;     // RGB(255, 128, 0)

// Capacities of the record's text fields.
inline constexpr std::size_t kReadoutTextCapacity = 255;
inline constexpr std::size_t kPathTextCapacity = 4095;

// The format that the input device is opened with.
struct WaveFormatRecord {
  uint16_t formatTag;       // 1 = PCM
  uint16_t channels;        // 2
  uint32_t samplesPerSec;   // 44100, or 11025 in LF mode
  uint32_t avgBytesPerSec;  // blockAlign * samplesPerSec
  uint16_t blockAlign;      // 4
  uint16_t bitsPerSample;   // 16
  uint16_t extraSize;       // 0
};

// The header of the one capture buffer handed to the device.
inline constexpr uint32_t kWaveHeaderDone = 1;
struct WaveHeaderRecord {
  int16_t* data;          // element 0 of SampleBuffer
  uint32_t bufferLength;  // 16384 bytes
  uint32_t flags;         // kWaveHeaderDone once the device has filled the buffer
};

// The one record of the instrument: the twenty settings, the capture resources, the working
// values of every measurement step, the data-log fields and the added functions' settings.
// Value-initialise it (InstrumentState{} or std::make_unique<InstrumentState>()) and every
// field is zero (the added settings: none).
// It is large (about 700 KB): keep it on the heap.
struct InstrumentState {
  // The twenty settings, in the order of the settings file.
  int16_t AveFreqOn;
  int32_t AveCount;
  FixedText<kReadoutTextCapacity> FreqText;
  FixedText<kReadoutTextCapacity> LevelText;
  int16_t PeriodMode;
  int16_t LockOn;
  int16_t IntegerReadout;
  int16_t TraditionalMode;
  double TrigLevel;
  int16_t DbvUnits;
  int16_t RightChannel;
  int16_t CalOn;
  double CalReference;
  int16_t LowFreqMode;
  int16_t LevelAve;
  int16_t LevelRms;
  int16_t LevelPkpk;
  int16_t SmoothOn;
  int16_t MilliVolts;
  int32_t DeviceId;

  // Capture.
  int32_t WaveInHandle;  // non-zero exactly while capture runs
  WaveFormatRecord WaveFormat;
  WaveHeaderRecord WaveHeader;
  int16_t SampleBuffer[kSampleArraySize];

  // Measurement cycle and channel split.
  int32_t SplitLength;
  int32_t LeftSamples[kSampleArraySize];
  int32_t RightSamples[kSampleArraySize];
  int32_t SampleMax;
  int32_t SampleMin;
  int32_t PeakToPeak;
  int32_t HalfSpan;
  int32_t UpperThreshold;
  int32_t LowerThreshold;

  // Analysis window.
  float WindowTable[kWindowTableSize];

  // FFT-mode measurement.
  int16_t FftInput[kSampleArraySize];
  double SpectrumReal[kSampleArraySize];
  int16_t PeakBin;

  // Pulse counting.
  double CrossingCount;
  int16_t AboveUpper;
  int16_t BelowLower;
  int16_t PrevAboveUpper;
  int16_t PrevBelowLower;

  // Averaging with autolock.
  double FreqValue;
  double FreqAverage;
  double FreqSum;
  int32_t FreqCount;
  int32_t RingIndex;
  double FreqRing[kFreqRingSize];
  int32_t PrevAveCount;  // AveCount validated by the previous cycle; a change restarts the average

  // Level measurement.
  double LevelSum;
  double AveLevel;
  double RmsLevel;
  double LevelValue;
  double LevelVolts;  // the last readout's smoothed level in volts, before calibration (CAL)

  // Level readout.
  double SmoothSum;
  int32_t SmoothCount;
  double SmoothRing[kFreqRingSize];  // the readings in SmoothSum, SmoothHeld of them
  int32_t SmoothOldest;              // slot of the oldest reading held
  int32_t SmoothHeld;                // readings held in SmoothRing

  // Window drag.
  int16_t DragStartX;
  int16_t DragStartY;

  // Data log.
  int16_t LogOn;
  FixedText<kPathTextCapacity> LogFileName;
  FixedText<kPathTextCapacity> RecallFileName;  // the file RECALL last opened
  std::FILE* LogFile;
  int32_t LogTickCount;
  int32_t LogInterval;

  // Settings file: where EXIT saves the twenty settings; empty, EXIT saves nothing.
  FixedText<kPathTextCapacity> SettingsPath;

  // The settings of the added functions (tavik-counter.conf), by name; empty, every added
  // function off, until startup reads the file.
  AddedSettings Added;
};

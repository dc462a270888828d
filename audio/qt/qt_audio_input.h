#pragma once

#include <QAudio>
#include <QByteArray>
#include <QMediaDevices>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>

#include "audio/audio_input.h"
#include "audio/device_samples.h"

class QAudioSource;
class QIODevice;

// The sound-card input over Qt Multimedia. Devices are the entries of
// QMediaDevices::audioInputs(), numbered in that order, named by their description. An open
// device records in push mode into a sink of our own, which copies frames into the
// handed-over buffer; when 4096 frames are in, the done flag is set and the listener hears of
// it through the event loop. The audio source writes into the sink from the event loop of the
// thread it lives on (the instrument's one thread), a few hundred frames at a time; sound that
// comes while no buffer is handed over is dropped. The device records in the best sample
// format it offers (float, 32-bit, else 16-bit): the frame listener hears every frame at that
// resolution, the buffer gets each sample as the nearest 16-bit step. A watchdog reports a device
// that stops delivering sound, and a device that leaves the system's list is reported as removed.
class QtAudioInput : public QObject, public AudioInput {
 public:
  // Time allowed past a buffer's own duration before the watchdog reports the device stopped.
  static constexpr int kWatchdogGraceMs = 1000;
  // Extra time for the first buffer after opening, while the sound server starts the
  // recording stream.
  static constexpr int kStartupGraceMs = 2000;

  explicit QtAudioInput(QObject* parent = nullptr);
  ~QtAudioInput() override;

  int deviceCount() override;
  std::optional<std::string> deviceName(int index) override;
  void setListener(AudioInputListener* listener) override;
  void setFrameListener(AudioFrameListener* listener) override;
  bool open(int index, const WaveFormatRecord& format) override;
  void addBuffer(WaveHeaderRecord& header) override;
  void reset() override;
  void close() override;

 private:
  class FrameSink;

  void takeFrames(const char* data, int64_t length);
  void deliverFrames(const char* data, std::size_t frames);
  void fillBuffer(const char* data, int64_t length);
  void stopTap();
  void reportFailure(const QString& reason);
  void onSourceStateChanged(QAudio::State state);
  void onDevicesChanged();
  bool openDevicePresent() const;
  void onWatchdog();
  void releaseSource();

  QMediaDevices devices_;
  AudioInputListener* listener_ = nullptr;
  AudioFrameListener* frameListener_ = nullptr;
  // Frames delivered since the device opened, and the bytes of a frame split between two
  // deliveries.
  uint64_t tapIndex_ = 0;
  std::array<char, 8> tapCarry_{};
  int tapCarried_ = 0;
  bool tapRunning_ = false;
  // The device's sample format, and the frames of one delivery converted from it.
  DeviceSampleFormat deviceFormat_ = DeviceSampleFormat::Int16;
  std::array<float, 2048> tapSamples_{};
  std::array<int16_t, 2048> bufferSamples_{};
  QAudioSource* source_ = nullptr;
  FrameSink* sink_ = nullptr;
  QByteArray deviceId_;
  uint32_t samplesPerSec_ = 0;
  // The handed-over buffer; nullptr while the device holds none.
  WaveHeaderRecord* header_ = nullptr;
  uint32_t filledBytes_ = 0;
  bool firstBuffer_ = false;
  bool failureReported_ = false;
  // Grows at every reset and close, so that a notification still queued from before is
  // dropped.
  uint64_t generation_ = 0;
  QTimer watchdog_;
};

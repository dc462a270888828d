#pragma once

#include <QAudio>
#include <QByteArray>
#include <QMediaDevices>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <vector>

#include "audio/audio_output.h"
#include "audio/device_samples.h"
#include "generator/tpdf_dither.h"

class QAudioSink;

// The sound-card output over Qt Multimedia. Devices are the entries of
// QMediaDevices::audioOutputs(), numbered in that order, named by their description. An open
// device plays in pull mode from a QIODevice of our own, whose reads ask the source for frames
// and write them in the best sample format the device takes (float, 32-bit, else 16-bit with
// TPDF dither). The audio sink reads from the event loop of the thread it lives on (the
// instrument's one thread). A device that leaves the system's list, a sink that stops with an
// error and a sink that stops asking for sound are each reported once as a failure, through
// the event loop; the output then plays no more.
//
// The sound server's audio sink handles pending events while it is destroyed, so a sink that
// is done with is first cut loose (stopped, its signals going nowhere, its reads rendering
// silence, this output holding it no longer) and destroyed later from the event loop. The
// output's own destruction destroys the sinks still waiting.
class QtAudioOutput : public QObject, public AudioOutput {
 public:
  // A playing sink that has asked for no sound for this long is reported as stopped.
  static constexpr int kWatchdogMs = 2000;
  // Extra time for the first request after opening, while the sound server starts the stream.
  static constexpr int kStartupGraceMs = 2000;
  // How often the watchdog looks for requests and for the device in the system's list.
  static constexpr int kLookMs = 250;
  // The sink's buffer, in milliseconds of sound: how far ahead of the ear the source renders.
  static constexpr int kBufferMs = 100;
  // Time allowed past the buffer before a closeLater() closes.
  static constexpr int kCloseMarginMs = 50;

  explicit QtAudioOutput(QObject* parent = nullptr);
  ~QtAudioOutput() override;

  int deviceCount() override;
  std::optional<std::string> deviceName(int index) override;
  void setListener(AudioOutputListener* listener) override;
  bool open(int index, uint32_t samplesPerSec, int channels, AudioOutputSource& source) override;
  void close() override;
  void closeLater(int ms) override;
  bool playing() const override;

  // The sample format the open device plays in (for the tests and the status line).
  DeviceSampleFormat sampleFormat() const { return deviceFormat_; }

 private:
  class FramePump;

  int64_t fillBytes(char* data, int64_t length);
  void reportFailure(const QString& reason);
  void onSinkStateChanged(QAudio::State state);
  void onDevicesChanged();
  bool openDevicePresent() const;
  void onWatchdog();
  void releaseSink();
  void destroyRetiredSinks();

  QMediaDevices devices_;
  AudioOutputListener* listener_ = nullptr;
  AudioOutputSource* source_ = nullptr;
  DeviceSampleFormat deviceFormat_ = DeviceSampleFormat::Float;
  int channels_ = 2;
  // One block of rendered samples, converted a block at a time, and the dither of a 16-bit
  // device.
  std::array<float, 2048> samples_{};
  TpdfDither dither_;
  QAudioSink* sink_ = nullptr;
  FramePump* pump_ = nullptr;  // a child of sink_, destroyed after it
  // Sinks cut loose and waiting to be destroyed from the event loop.
  std::vector<QPointer<QAudioSink>> retired_;
  QByteArray deviceId_;
  // Reads by the sink, their count when the watchdog last looked, and the time it has looked
  // since without a read.
  uint64_t reads_ = 0;
  uint64_t readsSeen_ = 0;
  int quietMs_ = 0;
  bool anyRead_ = false;
  bool failed_ = false;
  // Grows at every close, so that a notification still queued from before is dropped.
  uint64_t generation_ = 0;
  QTimer watchdog_;
  QTimer closeTimer_;
};

#include "audio/qt/qt_audio_input.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QList>
#include <QMetaObject>
#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kBytesPerFrame = 4;  // 16-bit stereo, as the buffer holds it

QAudioFormat::SampleFormat qtSampleFormat(DeviceSampleFormat format) {
  switch (format) {
    case DeviceSampleFormat::Float:
      return QAudioFormat::Float;
    case DeviceSampleFormat::Int32:
      return QAudioFormat::Int32;
    case DeviceSampleFormat::Int16:
      break;
  }
  return QAudioFormat::Int16;
}

QString reasonOf(QAudio::Error error) {
  switch (error) {
    case QAudio::OpenError:
      return QStringLiteral("Wave input device could not be started.");
    case QAudio::IOError:
      return QStringLiteral("Wave input device reported a read error.");
    case QAudio::UnderrunError:
      return QStringLiteral("Wave input device ran out of data.");
    case QAudio::FatalError:
      return QStringLiteral("Wave input device failed.");
    case QAudio::NoError:
      break;
  }
  return QStringLiteral("Wave input device failed.");
}

}  // namespace

// The QIODevice that the audio source writes recorded frames into (push mode).
class QtAudioInput::FrameSink : public QIODevice {
 public:
  FrameSink(QtAudioInput& owner) : owner_(owner) {}

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 length) override {
    owner_.takeFrames(data, length);
    return length;  // whatever the buffer cannot take is lost, as with one buffer
  }

 private:
  QtAudioInput& owner_;
};

QtAudioInput::QtAudioInput(QObject* parent) : QObject(parent) {
  watchdog_.setSingleShot(true);
  connect(&watchdog_, &QTimer::timeout, this, &QtAudioInput::onWatchdog);
  connect(&devices_, &QMediaDevices::audioInputsChanged, this, &QtAudioInput::onDevicesChanged);
}

QtAudioInput::~QtAudioInput() {
  releaseSource();
}

int QtAudioInput::deviceCount() {
  return static_cast<int>(QMediaDevices::audioInputs().size());
}

std::optional<std::string> QtAudioInput::deviceName(int index) {
  const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
  if (index < 0 || index >= inputs.size()) return std::nullopt;
  return inputs[index].description().toStdString();
}

void QtAudioInput::setListener(AudioInputListener* listener) {
  listener_ = listener;
}

void QtAudioInput::setFrameListener(AudioFrameListener* listener) {
  stopTap();
  frameListener_ = listener;
}

bool QtAudioInput::open(int index, const WaveFormatRecord& format) {
  close();
  if (format.formatTag != 1 || format.channels != 2 || format.bitsPerSample != 16) return false;
  if (format.samplesPerSec == 0 || format.samplesPerSec > 192000) return false;
  const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
  if (index < 0 || index >= inputs.size()) return false;
  const QAudioDevice& device = inputs[index];

  QAudioFormat wanted;
  wanted.setSampleRate(static_cast<int>(format.samplesPerSec));
  wanted.setChannelCount(2);
  // The best resolution the device offers; 16 bits as the last choice.
  bool supported = false;
  for (const DeviceSampleFormat choice :
       {DeviceSampleFormat::Float, DeviceSampleFormat::Int32, DeviceSampleFormat::Int16}) {
    wanted.setSampleFormat(qtSampleFormat(choice));
    supported = device.isFormatSupported(wanted);
    if (!supported) continue;
    deviceFormat_ = choice;
    break;
  }
  if (!supported) return false;

  source_ = new QAudioSource(device, wanted, this);
  connect(source_, &QAudioSource::stateChanged, this, &QtAudioInput::onSourceStateChanged);
  sink_ = new FrameSink(*this);
  sink_->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  source_->start(sink_);
  if (source_->error() != QAudio::NoError) {
    releaseSource();
    return false;
  }
  deviceId_ = device.id();
  samplesPerSec_ = format.samplesPerSec;
  tapIndex_ = 0;
  tapCarried_ = 0;
  tapRunning_ = true;
  if (frameListener_ != nullptr) frameListener_->deliveryStarted(samplesPerSec_);
  firstBuffer_ = true;
  failureReported_ = false;
  return true;
}

void QtAudioInput::addBuffer(WaveHeaderRecord& header) {
  if (source_ == nullptr || header.data == nullptr || header.bufferLength < kBytesPerFrame) {
    return;
  }
  header_ = &header;
  filledBytes_ = 0;
  const uint32_t frames = header.bufferLength / kBytesPerFrame;
  const int64_t bufferMs = (int64_t{frames} * 1000 + samplesPerSec_ - 1) / samplesPerSec_;
  const int64_t limitMs = bufferMs + kWatchdogGraceMs + (firstBuffer_ ? kStartupGraceMs : 0);
  watchdog_.start(static_cast<int>(std::min<int64_t>(limitMs, 3'600'000)));
  // The device list's change signal does not come with every sound server, so every hand-over
  // also looks for the open device.
  onDevicesChanged();
}

void QtAudioInput::reset() {
  stopTap();
  ++generation_;
  header_ = nullptr;
  watchdog_.stop();
  if (source_ != nullptr) source_->stop();
}

void QtAudioInput::close() {
  reset();
  releaseSource();
}

void QtAudioInput::releaseSource() {
  stopTap();
  watchdog_.stop();
  header_ = nullptr;
  if (source_ != nullptr) {
    source_->disconnect(this);
    source_->stop();
    delete source_;
    source_ = nullptr;
  }
  delete sink_;
  sink_ = nullptr;
  deviceId_.clear();
}

void QtAudioInput::stopTap() {
  if (tapRunning_ && frameListener_ != nullptr) frameListener_->deliveryStopped();
  tapRunning_ = false;
}

// Every delivered frame, in whole frames, to the frame listener at the device's resolution and
// to the buffer as 16-bit frames.
void QtAudioInput::takeFrames(const char* data, int64_t length) {
  const auto frameBytes = static_cast<int64_t>(deviceFrameBytes(deviceFormat_));
  while (length > 0) {
    if (tapCarried_ > 0) {  // complete the frame begun by the last delivery
      const auto take = std::min<int64_t>(length, frameBytes - tapCarried_);
      std::memcpy(tapCarry_.data() + tapCarried_, data, static_cast<size_t>(take));
      tapCarried_ += static_cast<int>(take);
      data += take;
      length -= take;
      if (tapCarried_ < frameBytes) return;
      tapCarried_ = 0;
      deliverFrames(tapCarry_.data(), 1);
      continue;
    }
    const auto room = static_cast<int64_t>(tapSamples_.size() / 2);
    const int64_t frames = std::min(length / frameBytes, room);
    if (frames == 0) {  // less than a frame left: keep it for the next delivery
      std::memcpy(tapCarry_.data(), data, static_cast<size_t>(length));
      tapCarried_ = static_cast<int>(length);
      return;
    }
    deliverFrames(data, static_cast<std::size_t>(frames));
    data += frames * frameBytes;
    length -= frames * frameBytes;
  }
}

void QtAudioInput::deliverFrames(const char* data, std::size_t frames) {
  const std::span<const char> bytes(data, frames * deviceFrameBytes(deviceFormat_));
  convertDeviceFrames(deviceFormat_, bytes, tapSamples_, bufferSamples_);
  if (tapRunning_ && frameListener_ != nullptr) {
    frameListener_->framesDelivered(tapIndex_,
                                    std::span<const float>(tapSamples_.data(), 2 * frames));
    tapIndex_ += frames;
  }
  fillBuffer(reinterpret_cast<const char*>(bufferSamples_.data()),
             static_cast<int64_t>(frames * kBytesPerFrame));
}

void QtAudioInput::fillBuffer(const char* data, int64_t length) {
  if (header_ == nullptr || length <= 0) return;  // no buffer handed over: the sound is lost
  WaveHeaderRecord& header = *header_;
  const uint32_t room = header.bufferLength - filledBytes_;
  const uint32_t take = static_cast<uint32_t>(std::min<int64_t>(length, room));
  std::memcpy(reinterpret_cast<char*>(header.data) + filledBytes_, data, take);
  filledBytes_ += take;
  if (filledBytes_ < header.bufferLength) return;

  header.flags |= kWaveHeaderDone;
  header_ = nullptr;
  firstBuffer_ = false;
  watchdog_.stop();
  // The listener runs a measurement cycle that yields to the event loop: never call it from
  // inside the audio source's delivery.
  const uint64_t generation = generation_;
  QMetaObject::invokeMethod(
      this,
      [this, generation] {
        if (generation == generation_ && listener_ != nullptr) listener_->bufferFilled();
      },
      Qt::QueuedConnection);
}

void QtAudioInput::reportFailure(const QString& reason) {
  if (source_ == nullptr || failureReported_) return;
  failureReported_ = true;
  stopTap();
  header_ = nullptr;
  watchdog_.stop();
  const uint64_t generation = generation_;
  const std::string text = reason.toStdString();
  QMetaObject::invokeMethod(
      this,
      [this, generation, text] {
        if (generation == generation_ && listener_ != nullptr) listener_->inputFailed(text);
      },
      Qt::QueuedConnection);
}

void QtAudioInput::onSourceStateChanged(QAudio::State state) {
  if (source_ == nullptr || state != QAudio::StoppedState) return;
  const QAudio::Error error = source_->error();
  if (error != QAudio::NoError) reportFailure(reasonOf(error));
}

void QtAudioInput::onDevicesChanged() {
  if (source_ != nullptr && !openDevicePresent()) {
    reportFailure(QStringLiteral("Wave input device was removed."));
  }
}

bool QtAudioInput::openDevicePresent() const {
  const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
  return std::any_of(inputs.begin(), inputs.end(),
                     [this](const QAudioDevice& d) { return d.id() == deviceId_; });
}

void QtAudioInput::onWatchdog() {
  if (header_ == nullptr) return;
  reportFailure(QStringLiteral("Wave input device stopped delivering sound."));
}

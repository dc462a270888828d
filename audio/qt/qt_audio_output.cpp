#include "audio/qt/qt_audio_output.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QEvent>
#include <QIODevice>
#include <QList>
#include <QMetaObject>
#include <algorithm>
#include <cstring>
#include <utility>

#include "audio/output_samples.h"

namespace {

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
      return QStringLiteral("Wave output device could not be started.");
    case QAudio::IOError:
      return QStringLiteral("Wave output device reported a write error.");
    case QAudio::UnderrunError:
      return QStringLiteral("Wave output device ran out of data.");
    case QAudio::FatalError:
    case QAudio::NoError:
      break;
  }
  return QStringLiteral("Wave output device failed.");
}

}  // namespace

// The QIODevice the audio sink reads frames from (pull mode). Once cut loose from its output it
// gives silence.
class QtAudioOutput::FramePump : public QIODevice {
 public:
  FramePump(QtAudioOutput& owner, QObject* parent) : QIODevice(parent), owner_(&owner) {}
  void cutLoose() { owner_ = nullptr; }
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override { return 1 << 20; }

 protected:
  qint64 readData(char* data, qint64 length) override {
    if (owner_ != nullptr) return owner_->fillBytes(data, length);
    std::memset(data, 0, static_cast<std::size_t>(std::max<qint64>(length, 0)));
    return length;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QtAudioOutput* owner_;
};

QtAudioOutput::QtAudioOutput(QObject* parent) : QObject(parent) {
  watchdog_.setInterval(kLookMs);
  connect(&watchdog_, &QTimer::timeout, this, &QtAudioOutput::onWatchdog);
  closeTimer_.setSingleShot(true);
  connect(&closeTimer_, &QTimer::timeout, this, &QtAudioOutput::close);
  connect(&devices_, &QMediaDevices::audioOutputsChanged, this, &QtAudioOutput::onDevicesChanged);
}

QtAudioOutput::~QtAudioOutput() {
  listener_ = nullptr;
  ++generation_;
  releaseSink();
  destroyRetiredSinks();
}

int QtAudioOutput::deviceCount() {
  return static_cast<int>(QMediaDevices::audioOutputs().size());
}

std::optional<std::string> QtAudioOutput::deviceName(int index) {
  const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
  if (index < 0 || index >= outputs.size()) return std::nullopt;
  return outputs[index].description().toStdString();
}

void QtAudioOutput::setListener(AudioOutputListener* listener) {
  listener_ = listener;
}

bool QtAudioOutput::open(int index, uint32_t samplesPerSec, int channels,
                         AudioOutputSource& source) {
  close();
  if (channels < 1 || channels > 2 || samplesPerSec == 0 || samplesPerSec > 384000) return false;
  const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
  if (index < 0 || index >= outputs.size()) return false;
  const QAudioDevice& device = outputs[index];

  QAudioFormat wanted;
  wanted.setSampleRate(static_cast<int>(samplesPerSec));
  wanted.setChannelCount(channels);
  // The best resolution the device takes; 16 bits, dithered, as the last choice.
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

  channels_ = channels;
  source_ = &source;
  reads_ = 0;
  readsSeen_ = 0;
  quietMs_ = 0;
  anyRead_ = false;
  failed_ = false;
  sink_ = new QAudioSink(device, wanted);
  sink_->setBufferSize(static_cast<qsizetype>(wanted.bytesForDuration(kBufferMs * 1000)));
  connect(sink_, &QAudioSink::stateChanged, this, &QtAudioOutput::onSinkStateChanged);
  pump_ = new FramePump(*this, sink_);
  pump_->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  sink_->start(pump_);
  if (sink_->error() != QAudio::NoError) {
    releaseSink();
    return false;
  }
  deviceId_ = device.id();
  watchdog_.start();
  return true;
}

void QtAudioOutput::close() {
  ++generation_;
  releaseSink();
}

void QtAudioOutput::closeLater(int ms) {
  if (ms < 0 || sink_ == nullptr) {
    closeTimer_.stop();
    return;
  }
  closeTimer_.start(ms + kBufferMs + kCloseMarginMs);
}

bool QtAudioOutput::playing() const {
  return sink_ != nullptr && !failed_;
}

// The sink's request for `length` bytes: whole frames rendered by the source, converted a block
// at a time.
int64_t QtAudioOutput::fillBytes(char* data, int64_t length) {
  ++reads_;
  const auto sampleBytes = static_cast<int64_t>(deviceSampleBytes(deviceFormat_));
  const int64_t frameBytes = sampleBytes * channels_;
  const int64_t frames = length / frameBytes;
  const auto blockFrames = static_cast<int64_t>(samples_.size()) / channels_;
  for (int64_t done = 0; done < frames;) {
    const int64_t take = std::min(frames - done, blockFrames);
    const auto count = static_cast<std::size_t>(take * channels_);
    const std::span<float> block(samples_.data(), count);
    if (source_ != nullptr && !failed_) {
      source_->render(block, channels_);
    } else {
      std::fill(block.begin(), block.end(), 0.0f);
    }
    // A 16-bit device gets the samples dithered onto its steps, which convert exactly.
    if (deviceFormat_ == DeviceSampleFormat::Int16) dither_.apply(block, 16);
    convertToDeviceSamples(
        deviceFormat_, block,
        std::span<char>(data + done * frameBytes, static_cast<std::size_t>(take * frameBytes)));
    done += take;
  }
  return frames * frameBytes;
}

void QtAudioOutput::releaseSink() {
  watchdog_.stop();
  closeTimer_.stop();
  deviceId_.clear();
  source_ = nullptr;
  QAudioSink* sink = std::exchange(sink_, nullptr);
  FramePump* pump = std::exchange(pump_, nullptr);
  if (sink == nullptr) return;
  sink->disconnect(this);
  pump->cutLoose();
  sink->stop();
  std::erase_if(retired_, [](const QPointer<QAudioSink>& s) { return s.isNull(); });
  retired_.emplace_back(sink);
  sink->deleteLater();
}

// When this output goes, the sinks the event loop has not destroyed yet. Each one's deferred
// deletion is withdrawn first: the events it handles while it is destroyed would otherwise
// include that deletion of itself.
void QtAudioOutput::destroyRetiredSinks() {
  std::vector<QPointer<QAudioSink>> retired = std::exchange(retired_, {});
  for (const QPointer<QAudioSink>& sink : retired) {
    if (sink.isNull()) continue;
    QCoreApplication::removePostedEvents(sink.data(), QEvent::DeferredDelete);
    delete sink.data();
  }
}

// Told once: the sink renders silence from now on and the listener hears of it from the event
// loop.
void QtAudioOutput::reportFailure(const QString& reason) {
  if (sink_ == nullptr || failed_) return;
  failed_ = true;
  watchdog_.stop();
  const uint64_t generation = generation_;
  const std::string text = reason.toStdString();
  QMetaObject::invokeMethod(
      this,
      [this, generation, text] {
        if (generation == generation_ && listener_ != nullptr) listener_->outputFailed(text);
      },
      Qt::QueuedConnection);
}

void QtAudioOutput::onSinkStateChanged(QAudio::State state) {
  if (sink_ == nullptr || state != QAudio::StoppedState) return;
  const QAudio::Error error = sink_->error();
  if (error != QAudio::NoError) reportFailure(reasonOf(error));
}

void QtAudioOutput::onDevicesChanged() {
  if (sink_ != nullptr && !openDevicePresent()) {
    reportFailure(QStringLiteral("Wave output device was removed."));
  }
}

bool QtAudioOutput::openDevicePresent() const {
  const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
  return std::any_of(outputs.begin(), outputs.end(),
                     [this](const QAudioDevice& d) { return d.id() == deviceId_; });
}

// Looks every kLookMs for the device in the system's list (the list's change signal does not
// come with every sound server) and for reads by the sink since the last look.
void QtAudioOutput::onWatchdog() {
  onDevicesChanged();
  if (sink_ == nullptr || failed_) return;
  if (reads_ != readsSeen_) {
    readsSeen_ = reads_;
    quietMs_ = 0;
    anyRead_ = true;
    return;
  }
  quietMs_ += kLookMs;
  if (quietMs_ >= kWatchdogMs + (anyRead_ ? 0 : kStartupGraceMs)) {
    reportFailure(QStringLiteral("Wave output device stopped taking sound."));
  }
}

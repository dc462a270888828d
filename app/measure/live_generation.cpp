#include "app/measure/live_generation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <cmath>
#include <string>
#include <string_view>

#include "app/end_signals.h"
#include "app/measure/command_output.h"
#include "audio/generator_player.h"

namespace {

// Longest wait for the fade at the end to be heard before the device is closed anyway.
constexpr int kEndingMs = 2000;

// The entry of an output device whose name cannot be had.
constexpr std::string_view kUnnamedOutputEntry = "(unnamed output device)";

class LiveGeneration : private GeneratorPlayerObserver {
 public:
  LiveGeneration(AudioOutput& output, const MeasureOptions& options, std::FILE* err)
      : player_(output), options_(options), err_(err) {}

  int run() {
    if (const std::string problem = player_.change(*options_.generate.signal); !problem.empty()) {
      printProblem(err_, "cannot generate the signal: " + problem);
      return kExitUsage;
    }
    player_.setDevice(options_.outputDevice);
    QObject ending;
    if (!endOnSignals(ending, [this] { finish(kExitMeasured, {}); })) {
      printProblem(err_, "the end signals cannot be caught");
      return kExitUnreadable;
    }
    std::string error;
    if (!player_.turnOn(error)) {
      printProblem(err_, error);
      return kExitUnreadable;
    }
    player_.setObserver(this);
    QTimer timeUp;
    timeUp.setSingleShot(true);
    QObject::connect(&timeUp, &QTimer::timeout, [this] { finish(kExitMeasured, {}); });
    if (options_.generate.secondsGiven) {
      timeUp.start(static_cast<int>(std::ceil(options_.generate.seconds * 1000)));
    }
    const int status = finished_ ? status_ : QCoreApplication::exec();
    player_.setObserver(nullptr);
    fadeOut();
    return status;
  }

 private:
  void generatorFailed(std::string_view reason) override {
    finish(kExitUnreadable, "the output stopped: " + std::string(reason));
  }

  void finish(int status, const std::string& message) {
    if (finished_) return;
    finished_ = true;
    status_ = status;
    if (!message.empty()) printProblem(err_, message);
    QCoreApplication::exit(status);
  }

  // The generator falls to silence, and the device closes once that has been heard.
  void fadeOut() {
    player_.turnOff();
    QElapsedTimer clock;
    clock.start();
    QTimer wake;  // an event at least every 20 ms, so that the wait below always returns
    wake.start(20);
    while (player_.output().playing() && clock.elapsed() < kEndingMs) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
  }

  GeneratorPlayer player_;
  const MeasureOptions& options_;
  std::FILE* err_;
  bool finished_ = false;
  int status_ = kExitMeasured;
};

}  // namespace

int playGeneratorLive(AudioOutput& output, const MeasureOptions& options, std::FILE* err) {
  const int count = output.deviceCount();
  if (options.outputDevice >= count) {
    printProblem(err, "no output device " + std::to_string(options.outputDevice) + " (there are " +
                          std::to_string(count) + "; see --list-output-devices)");
    return kExitUnreadable;
  }
  LiveGeneration generation(output, options, err);
  return generation.run();
}

int listOutputDevices(AudioOutput& output, std::FILE* out, std::FILE* err) {
  return printDeviceList(
      output.deviceCount(), [&output](int i) { return output.deviceName(i); }, kUnnamedOutputEntry,
      "output", out, err);
}

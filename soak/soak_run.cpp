/*
 * Runs a whole soak: builds the instrument state, FFT, checking panel, synthesised input and
 * capture engine, starts the instrument as the program does, and hands every yield point to
 * RandomKeys. The loop delivers buffers until the count is reached or the program ends, presses
 * START again whenever capture has stopped, and takes memory figures at the start, after the
 * warm-up and at the end. The panel's records are forgotten after every step so they do not show
 * as growth.
 */
#include "soak/soak_run.h"

#include <chrono>
#include <memory>

#include "audio/capture_engine.h"
#include "audio/device_list.h"
#include "core/program_steps.h"
#include "counter/analysis_window.h"
#include "datalog/data_log.h"
#include "soak/memory_use.h"
#include "soak/random_keys.h"
#include "soak/synthesised_input.h"

namespace {

// STOP, a failing device or one that is away leave capture stopped; the soak presses START
// again. So many refusals in a row mean capture no longer starts at all.
constexpr int kMostRefusalsInARow = 100;

}  // namespace

SoakFigures runSoak(const SoakOptions& options) {
  SoakFigures figures;
  auto state = std::make_unique<InstrumentState>();
  auto fft = std::make_unique<AudioFFT>();
  SoakPanel panel(*state);
  SynthesisedInput input(options.seed);
  CaptureEngine engine(input, *state, *fft, panel);

  const StartupSteps steps{
      .initDevices = [&] { return InitDevices(input, panel); },
      .initFft = [&] { fft->InitFFT(); },
      .buildWindowTable = [&] { BuildWindowTable(*state); },
  };
  if (!runStartupSequence(*state, panel, steps, options.folder + "/no-settings.ini")) {
    panel.fault("the instrument did not start");
  }
  panel.texts[kAveCountBox] = "30";
  panel.texts[kTrigLevelBox] = "2";
  panel.checking = true;

  RandomKeys keys(*state, panel, engine, input, options.seed + 1, options.folder);
  panel.onEveryYield = [&keys](int) { keys.atYield(); };

  const auto started = std::chrono::steady_clock::now();
  figures.rssStartKib = residentKib();
  figures.heapStartBytes = heapInUseBytes();
  figures.rssWarmKib = figures.rssStartKib;
  figures.heapWarmBytes = figures.heapStartBytes;
  engine.startCapture();
  int refusalsInARow = 0;
  while (input.delivered() < options.buffers && !panel.ended) {
    // A failed delivery is taken as stopped capture, so START is pressed again.
    if (!input.deliver()) {
      ++figures.startsAfterStop;
      const std::size_t messagesBefore = panel.messages.size();
      engine.startCapture();
      if (!engine.capturing()) {
        ++figures.refusedStarts;
        // A refused start must add exactly one message.
        if (panel.messages.size() != messagesBefore + 1) {
          panel.fault("a device that did not open gave no message");
        }
        if (++refusalsInARow > kMostRefusalsInARow) {
          panel.fault("capture does not start again");
          break;
        }
      } else {
        refusalsInARow = 0;
      }
      // Records are dropped on both paths; otherwise the fake's lists would grow with every buffer
      // and swell the memory figures.
      panel.forgetRecords();
      continue;
    }
    panel.forgetRecords();
    const int64_t done = input.delivered();
    // Taken once, at buffer number warmupBuffers; a run that never reaches it keeps the start
    // figures.
    if (done == options.warmupBuffers) {
      figures.rssWarmKib = residentKib();
      figures.heapWarmBytes = heapInUseBytes();
    }
    if (options.progress && done % options.progressEvery == 0) options.progress(done);
  }
  if (panel.ended) panel.fault("the program ended during the soak");
  // The open log is read back before capture stops and its file is closed.
  keys.checkOpenLog();
  engine.stopCapture();
  closeLogFile(*state);
  figures.rssEndKib = residentKib();
  figures.heapEndBytes = heapInUseBytes();
  figures.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  figures.buffers = input.delivered();
  figures.keysPressed = keys.keysPressed;
  figures.deviceFailures = keys.deviceFailures;
  figures.logsChecked = keys.logsChecked;
  figures.logLinesChecked = keys.logLinesChecked;
  // Forgotten once more so that the last messages reach messageCount.
  panel.forgetRecords();
  figures.messages = panel.messageCount;
  figures.coverage = panel.coverage;
  figures.faultCount = panel.faultCount;
  figures.faults = panel.faults;
  return figures;
}

// With a warm-up heap of 1,000,000 bytes and 1,070,000 at the end, the end passes 1,065,536, so
// the heap grew.
bool memoryGrew(const SoakFigures& f) {
  const bool heapGrew = f.heapEndBytes > f.heapWarmBytes + kHeapGrowthAllowanceBytes;
  const bool residentGrew = f.rssEndKib > f.rssWarmKib + kResidentGrowthAllowanceKib;
  return heapGrew || (residentGrew && !underAddressSanitizer());
}

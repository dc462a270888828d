// Cost of one data log line on the disk: the instrument's line, flushed and synchronised, beside
// the same bytes only flushed to the operating system. The log's file lies in a folder of the
// system's temporary folder (TMPDIR); on a memory file system the sync costs nothing, so run it
// where the logs of the instrument would go.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "core/instrument_state.h"
#include "datalog/data_log.h"
#include "support/fake_window_services.h"

namespace {

// A folder of its own in the temporary folder, removed afterwards.
class BenchFolder {
 public:
  BenchFolder()
      : path_(std::filesystem::temp_directory_path() /
              ("tavik_log_bench_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  std::string file(const char* name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A log due at every cycle, started as START LOG starts it, with readouts of a 1 kHz tone.
void startLogEveryCycle(InstrumentState& state, FakeWindowServices& panel,
                        const std::string& path) {
  panel.inputAnswers.push_back("0");
  panel.saveAnswers.push_back({path, 0, ""});
  pressStartLogKey(state, panel);
  state.LogInterval = 0;
  state.FreqText.assign("1001.3");
  state.LevelText.assign("707.1");
}

// The last step of a measurement cycle with a line due: written, flushed and synchronised.
void BM_LogLine(benchmark::State& run) {
  const BenchFolder folder;
  auto state = std::make_unique<InstrumentState>();
  FakeWindowServices panel;
  startLogEveryCycle(*state, panel, folder.file("synced.txt"));
  // The slowest line too: a cycle that waits for the disk waits for the whole of it.
  std::chrono::steady_clock::duration slowest{};
  for (auto _ : run) {
    const auto begin = std::chrono::steady_clock::now();
    writeLogLineIfDue(*state, panel);
    slowest = std::max(slowest, std::chrono::steady_clock::now() - begin);
  }
  run.counters["slowest_ms"] = std::chrono::duration<double, std::milli>(slowest).count();
  if (state->LogOn != 1 || !panel.messages.empty()) run.SkipWithError("the log ended");
  closeLogFile(*state);
}
BENCHMARK(BM_LogLine)->UseRealTime();

// The yardstick: the same line only written and flushed, as a log that survives a crash of the
// program but not a power cut.
void BM_LogLineFlushOnly(benchmark::State& run) {
  const BenchFolder folder;
  std::FILE* file = std::fopen(folder.file("flushed.txt").c_str(), "wb");
  if (file == nullptr) {
    run.SkipWithError("no log file");
    return;
  }
  static constexpr char kLine[] = "1001.3, 707.1, 3:07:09 p\r\n";
  for (auto _ : run) {
    std::fwrite(kLine, 1, sizeof kLine - 1, file);
    std::fflush(file);
  }
  std::fclose(file);
}
BENCHMARK(BM_LogLineFlushOnly)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

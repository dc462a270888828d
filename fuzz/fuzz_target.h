#pragma once

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>

// What every fuzz target shares. A target is one function that takes the fuzzer's bytes and
// checks what must hold for any input; it is built twice: as a libFuzzer program (the fuzz
// build, TAVIK_LIBFUZZER defined) and into the reliability tests, which replay the committed
// seed and regression inputs through it.

using FuzzInput = std::span<const uint8_t>;

// A check that failed: the input found a fault.
class FuzzFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Under libFuzzer a failed check aborts, so that the fuzzer keeps the input as a crash; in the
// tests it throws, so that the test names the input and goes on with the next.
[[noreturn]] inline void fuzzFault(const std::string& what) {
#ifdef TAVIK_LIBFUZZER
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  std::abort();
#else
  throw FuzzFault(what);
#endif
}

inline void fuzzCheck(bool holds, const std::string& what) {
  if (!holds) fuzzFault(what);
}

// A folder of this process for the files a target writes, removed when the process ends.
// Under /dev/shm when there is one, so that writing an input costs no disk.
class FuzzScratch {
 public:
  explicit FuzzScratch(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    const std::string prefix = "tavik-fuzz-" + name + "-";
    removeLeftovers(base, prefix);
    folder_ = base / (prefix + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_, ec);
  }
  ~FuzzScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  FuzzScratch(const FuzzScratch&) = delete;
  FuzzScratch& operator=(const FuzzScratch&) = delete;

  std::string file(const std::string& name) const { return (folder_ / name).string(); }

 private:
  // A fuzzer that ends on a fault, or by its time limit, leaves its folder behind: the folders
  // of processes that no longer run are removed.
  static void removeLeftovers(const std::filesystem::path& base, const std::string& prefix) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(prefix, 0) != 0) continue;
      const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
      if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
        std::filesystem::remove_all(entry.path(), ec);
      }
    }
  }

  std::filesystem::path folder_;
};

// Writes the bytes as the whole content of a file.
inline void writeFuzzFile(const std::string& path, FuzzInput bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  fuzzCheck(file != nullptr, "the scratch file " + path + " cannot be written");
  const std::size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
  const bool closed = std::fclose(file) == 0;
  fuzzCheck(written == bytes.size() && closed, "the scratch file " + path + " was not written");
}

// The whole content of a file.
inline std::string readFuzzFile(const std::string& path) {
  std::string bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  char chunk[4096];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
  std::fclose(file);
  return bytes;
}

// The targets, for the replay in the tests.
void fuzzSettingsFile(FuzzInput input);
void fuzzNumberRules(FuzzInput input);
void fuzzSoundFile(FuzzInput input);
void fuzzScpi(FuzzInput input);
void fuzzAddedSettingsFile(FuzzInput input);
void fuzzHighResolution(FuzzInput input);
void fuzzGeneratorSignal(FuzzInput input);

// The libFuzzer entry of a target file.
#ifdef TAVIK_LIBFUZZER
#define TAVIK_FUZZ_ENTRY(function)                                          \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
    function(FuzzInput(data, size));                                        \
    return 0;                                                               \
  }
#else
#define TAVIK_FUZZ_ENTRY(function)
#endif

#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/instrument_state.h"
#include "datalog/data_log.h"
#include "support/fake_window_services.h"

// A test of the data log with a real folder of its own, removed afterwards, the instrument
// record and the recording panel.
class DataLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = std::filesystem::temp_directory_path() /
              ("tavik_datalog_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    closeLogFile(*state);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::string pathOf(const std::string& fileName) const { return (folder_ / fileName).string(); }

  // START LOG with this prompt entry and this file chosen in the save dialog ("" = Cancel).
  void startLog(const std::string& entry, const std::string& path) {
    panel.inputAnswers.push_back(entry);
    if (!path.empty()) panel.saveAnswers.push_back({path, 0, ""});
    pressStartLogKey(*state, panel);
  }

  // One measurement cycle's last step with these readouts shown.
  void cycle(const char* freq, const char* level) {
    state->FreqText.assign(freq);
    state->LevelText.assign(level);
    writeLogLineIfDue(*state, panel);
  }

  static std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::unique_ptr<InstrumentState> state = std::make_unique<InstrumentState>();
  FakeWindowServices panel;

 private:
  std::filesystem::path folder_;
};

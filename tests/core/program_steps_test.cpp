/*
 * Drives the program's startup, exit key and window-close paths against a fake panel and a
 * temporary folder. Each test checks what the panel shows, what the instrument state holds and
 * what reaches the settings files. The fixture's startup callbacks log their names, so the order
 * initDevices, initFft, buildWindowTable can be checked, along with a stop after the first when no
 * device is present. startWithFile writes the settings records before startup, so each case sets
 * only the leading records it needs. Exit and close tests pass a stop callback that counts its
 * calls and clears WaveInHandle.
 */
#include "core/program_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/added_settings_file.h"
#include "core/settings_file.h"
#include "support/fake_window_services.h"
#include "support/temp_folder.h"

namespace {

using E = PanelElement;

class ProgramSteps : public ::testing::Test {
 protected:
  // Held by pointer so a case loop can swap in a fresh state between cases.
  std::unique_ptr<InstrumentState> state = std::make_unique<InstrumentState>();
  FakeWindowServices panel;
  TempFolder folder;
  // The path lies inside the temporary folder, so until a test writes it the file is missing and
  // startup counts as a first start.
  std::string settingsPath = folder.file("qx7150settings.ini");
  // The names of the startup callbacks, in the order they ran.
  std::vector<std::string> calls;

  // With devicesPresent false, the device step ends the program on the panel and returns false.
  // Startup must then stop before initFft and buildWindowTable are called.
  StartupSteps steps(bool devicesPresent = true) {
    return {[this, devicesPresent] {
              calls.push_back("initDevices");
              if (!devicesPresent) panel.endProgram();
              return devicesPresent;
            },
            [this] { calls.push_back("initFft"); },
            [this] { calls.push_back("buildWindowTable"); }};
  }

  // Startup with a settings file whose records are given, the rest left to their defaults.
  void startWithFile(const std::string& records) {
    // An ASSERT inside this void helper returns only from the helper, not from the calling test.
    writeFileBytes(settingsPath, records);
    ASSERT_TRUE(runStartupSequence(*state, panel, steps(), settingsPath));
  }
};

// With no settings file the boxes show the panel's factory texts, AVE COUNT 30 and trig level 2.
TEST_F(ProgramSteps, FirstStartShowsTheDefaults) {
  ASSERT_TRUE(runStartupSequence(*state, panel, steps(), settingsPath));
  EXPECT_EQ(calls, (std::vector<std::string>{"initDevices", "initFft", "buildWindowTable"}));
  // No file is read here, so these values are the state's own values after startup.
  EXPECT_EQ(state->LevelPkpk, 1);
  EXPECT_EQ(state->SplitLength, 16384);
  EXPECT_EQ(state->AveCount, 30);
  EXPECT_EQ(state->TrigLevel, 2);
  EXPECT_EQ(panel.backColor(E::Label2), kLampBlack);
  EXPECT_EQ(panel.shown(E::Text2), "30");
  EXPECT_EQ(panel.shown(E::Text3), "2");
  // With no file, the frequency and level captions start empty.
  EXPECT_EQ(panel.shown(E::Label36), "");
  EXPECT_EQ(panel.shown(E::Label37), "");
  EXPECT_EQ(panel.shown(E::Label5), "FFT");
  EXPECT_EQ(panel.shown(E::Label7), "pkpk");
  // None of the four indicators has been made visible.
  for (E indicator : {E::Label34, E::Label6, E::Label9, E::Label8}) {
    EXPECT_FALSE(panel.visible.count(indicator)) << panelElementName(indicator);
  }
}

// A settings file that exists loads as it is, zeros included, however little of it is there.
TEST_F(ProgramSteps, ASettingsFileThatExistsKeepsItsZerosInTheBoxes) {
  // An empty file and a file of zeros and empty texts both leave AveCount and TrigLevel at 0. The
  // factory 30 and 2 apply only when no file exists.
  for (const char* records : {"", "0\r\n0\r\n\"\"\r\n\"\"\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"}) {
    SCOPED_TRACE(records);
    // A fresh state and panel per case, since the fixture is built once for the whole loop.
    state = std::make_unique<InstrumentState>();
    panel = FakeWindowServices();
    startWithFile(records);
    EXPECT_EQ(state->AveCount, 0);
    EXPECT_EQ(state->TrigLevel, 0);
    EXPECT_EQ(panel.shown(E::Text2), "0");
    EXPECT_EQ(panel.shown(E::Text3), "0");
  }
}

// A missing device stops startup before the file is read: AveFreqOn stays 0 although the file
// holds 1, and no text reaches the panel.
TEST_F(ProgramSteps, NoInputDeviceEndsStartupBeforeAnythingIsRead) {
  writeFileBytes(settingsPath, "1\r\n");
  EXPECT_FALSE(runStartupSequence(*state, panel, steps(false), settingsPath));
  EXPECT_EQ(calls, (std::vector<std::string>{"initDevices"}));
  EXPECT_EQ(state->AveFreqOn, 0);
  EXPECT_TRUE(panel.texts.empty());
}

// One caption, and the text it should show once startup has applied the given records.
struct ApplyCase {
  const char* name;
  const char* records;  // the first records of the settings file
  E element;
  const char* text;
};

// The records sit on one comma-separated line, read as separate items. Where two settings share a
// caption, the case shows which one wins. For example, LowFreqMode (fourteenth) 1 with
// TraditionalMode (eighth) 1 shows LF, and RMS beats pkpk, which beats Ave V.
TEST_F(ProgramSteps, ApplyShowsTheLastApplicableCaption) {
  // Records: AveFreqOn, AveCount, FreqText, LevelText, PeriodMode, LockOn, IntegerReadout,
  // TraditionalMode, TrigLevel, DbvUnits, RightChannel, CalOn, CalReference, LowFreqMode,
  // LevelAve, LevelRms, LevelPkpk, SmoothOn, MilliVolts, DeviceId.
  const ApplyCase cases[] = {
      {"LF over Traditional", "0,0,\"\",\"\",0,0,0,1,0,0,0,0,0,1", E::Label5, "LF"},
      {"Traditional", "0,0,\"\",\"\",0,0,0,1", E::Label5, "Traditional"},
      {"RMS applied last", "0,0,\"\",\"\",0,0,0,0,0,0,0,0,0,0,1,1,1", E::Label7, "RMS"},
      {"pkpk over Ave", "0,0,\"\",\"\",0,0,0,0,0,0,0,0,0,0,1,0,1", E::Label7, "pkpk"},
      {"Ave alone", "0,0,\"\",\"\",0,0,0,0,0,0,0,0,0,0,1,0,0", E::Label7, "Ave V"},
      {"mV hidden by dBV", "0,0,\"\",\"\",0,0,0,0,0,1,0,0,0,0,0,0,1,0,1", E::Label23, "dBV"},
      {"mV", "0,0,\"\",\"\",0,0,0,0,0,0,0,0,0,0,0,0,1,0,1", E::Label23, "mV"},
      {"trig 2 without a point", "0,0,\"\",\"\",0,0,0,0,2", E::Text3, "2"},
      {"trig 12.5", "0,0,\"\",\"\",0,0,0,0,12.5", E::Text3, "12.5"},
      {"texts", "0,30,\"1001.3\",\"682.1\"", E::Label36, "1001.3"},
      {"level text", "0,30,\"1001.3\",\"682.1\"", E::Label37, "682.1"},
      {"ave count", "0,30", E::Text2, "30"},
      {"period", "0,0,\"\",\"\",1", E::Label1, "ms"},
      {"right", "0,0,\"\",\"\",0,0,0,0,0,0,1", E::Label4, "Right"},
  };
  for (const auto& c : cases) {
    state = std::make_unique<InstrumentState>();
    panel = FakeWindowServices();
    // The trailing CRLF ends the last record.
    startWithFile(std::string(c.records) + "\r\n");
    EXPECT_EQ(panel.shown(c.element), c.text) << c.name;
  }
}

// Records 1 (AveFreqOn), 6 (LockOn), 12 (CalOn), 17 (LevelPkpk) and 18 (SmoothOn) are 1, and with
// them all four indicators show.
TEST_F(ProgramSteps, ApplyShowsTheIndicatorsThatAreOn) {
  startWithFile("1,0,\"\",\"\",0,1,0,0,0,0,0,1,0,0,0,0,1,1\r\n");
  for (E indicator : {E::Label34, E::Label6, E::Label9, E::Label8}) {
    EXPECT_TRUE(panel.isVisible(indicator)) << panelElementName(indicator);
  }
}

// With WaveInHandle 0 the exit key does not call stop. It closes the main window once and does not
// end the program, but it still saves the settings.
TEST_F(ProgramSteps, ExitWithCaptureStoppedSavesAndClosesTheWindow) {
  ASSERT_TRUE(runStartupSequence(*state, panel, steps(), settingsPath));
  int stops = 0;
  pressExitKey(*state, panel, settingsPath, [&] { ++stops; });
  EXPECT_EQ(stops, 0);
  EXPECT_EQ(panel.closeMainWindowCount, 1);
  EXPECT_FALSE(panel.ended);
  // The first start's factory AVE COUNT and trig level are what the next start reads.
  const std::string saved = readFileBytes(settingsPath);
  // The file opens with AveFreqOn 0 and AveCount 30, each record on its own CRLF line.
  EXPECT_EQ(saved.substr(0, 7), "0\r\n30\r\n");
  // TrigLevel 2 is the ninth record, between TraditionalMode 0 and DbvUnits 0.
  EXPECT_NE(saved.find("\r\n0\r\n2\r\n0\r\n"), std::string::npos) << saved;
}

// A nonzero WaveInHandle makes exit call stop once and end the program instead of closing the
// window. The open log is closed, leaving LogFile null and its bytes unchanged, and the settings
// are saved with the AveCount of 17 set here.
TEST_F(ProgramSteps, ExitWhileCapturingStopsEndsAndKeepsTheLog) {
  ASSERT_TRUE(runStartupSequence(*state, panel, steps(), settingsPath));
  state->WaveInHandle = 1;
  state->AveCount = 17;
  const std::string logPath = folder.file("log.txt");
  state->LogFile = std::fopen(logPath.c_str(), "wb");
  ASSERT_NE(state->LogFile, nullptr);
  std::fputs("Frequency, Level, Time\r\n1001.3, 682.1, 3:07:09 p\r\n", state->LogFile);
  int stops = 0;
  pressExitKey(*state, panel, settingsPath, [&] {
    ++stops;
    state->WaveInHandle = 0;
  });
  EXPECT_EQ(stops, 1);
  EXPECT_TRUE(panel.ended);
  EXPECT_EQ(panel.closeMainWindowCount, 0);
  EXPECT_EQ(state->LogFile, nullptr);
  EXPECT_EQ(readFileBytes(logPath), "Frequency, Level, Time\r\n1001.3, 682.1, 3:07:09 p\r\n");
  EXPECT_EQ(readFileBytes(settingsPath).substr(0, 7), "0\r\n17\r\n");
}

// Added settings live in tavik-counter.conf, in the same folder as the settings file. An entry the
// program does not declare, such as newer.function, is kept and written back unchanged.
TEST_F(ProgramSteps, TheAddedSettingsAreReadAtStartupAndSavedBesideTheTwentyAtExit) {
  constexpr AddedBool kHighResolution{"high_resolution", false};
  const std::string addedPath = folder.file("tavik-counter.conf");
  writeFileBytes(addedPath, "newer.function=7\nhigh_resolution=false\n");
  startWithFile("1\r\n25\r\n");
  EXPECT_EQ(state->AveCount, 25);
  // Both lines of the .conf are loaded, the unknown entry included.
  EXPECT_EQ(state->Added.entries().size(), 2u);

  // set reports true when it accepts the value.
  ASSERT_TRUE(state->Added.set(kHighResolution, true));
  pressExitKey(*state, panel, settingsPath, [] {});

  const std::string twenty = readFileBytes(settingsPath);
  EXPECT_EQ(twenty.substr(0, 7), "1\r\n25\r\n");
  // Exactly twenty line feeds, with no added setting among them, so the twenty-record file keeps
  // its shape.
  EXPECT_EQ(std::count(twenty.begin(), twenty.end(), '\n'), 20);
  EXPECT_EQ(twenty.find("high_resolution"), std::string::npos);
  const AddedSettings next = loadAddedSettings(addedPath);
  EXPECT_TRUE(next.get(kHighResolution));
  EXPECT_EQ(next.entries().at("newer.function"), "7");
}

// Closing the window writes no settings file either way. Only with WaveInHandle set does it call
// stop and end the program.
TEST_F(ProgramSteps, ClosingTheWindowOtherwiseSavesNothing) {
  ASSERT_TRUE(runStartupSequence(*state, panel, steps(), settingsPath));
  int stops = 0;
  onMainWindowClosing(*state, panel, [&] { ++stops; });
  EXPECT_EQ(stops, 0);
  EXPECT_FALSE(panel.ended);

  state->WaveInHandle = 1;
  onMainWindowClosing(*state, panel, [&] {
    ++stops;
    state->WaveInHandle = 0;
  });
  EXPECT_EQ(stops, 1);
  EXPECT_TRUE(panel.ended);
  EXPECT_FALSE(std::filesystem::exists(settingsPath));
}

// A change of an added setting is on the disk at once (a panel closed by the window manager
// keeps it); the twenty settings are still written at EXIT only.
TEST_F(ProgramSteps, AnAddedSettingIsSavedWhenItChangesTheTwentyAtExitOnly) {
  constexpr AddedReal kClockError{"timebase_ppm.Built-in", 0, -1000, 1000};
  ASSERT_TRUE(runStartupSequence(*state, panel, steps(), settingsPath));
  ASSERT_TRUE(state->Added.set(kClockError, 50.0));
  // Reading the .conf back straight after set shows the value is already on disk before any exit
  // or close.
  EXPECT_EQ(loadAddedSettings(folder.file("tavik-counter.conf")).get(kClockError), 50.0);
  onMainWindowClosing(*state, panel, [] {});
  EXPECT_FALSE(std::filesystem::exists(settingsPath));
}

}  // namespace

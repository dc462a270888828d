// The real command on inputs it cannot measure: one line on the standard error, nothing on the
// standard output, a non-zero exit status, never a crash.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "measure/measure_command.h"
#include "measure/sound_files.h"

namespace {

enum class Prepare { Nothing, TextFile, EmptyFile, Tone44100, Tone48000, ShortTone, HeaderOnly };

struct BadInputCase {
  const char* name;
  Prepare prepare;
  std::vector<std::string> args;  // "FILE" stands for the prepared file's path
  int exitCode;
  const char* saying;  // a part of the message
};

void PrintTo(const BadInputCase& c, std::ostream* os) {
  *os << c.name;
}

void prepare(Prepare what, const std::string& path) {
  switch (what) {
    case Prepare::Nothing:
      break;
    case Prepare::TextFile:
      writeFileBytes(path, "Frequency, Level, Time\r\n1001.3, 682.0, 3:07:09 p\r\n");
      break;
    case Prepare::EmptyFile:
      writeFileBytes(path, "");
      break;
    case Prepare::Tone44100:
      writeSoundFile(path, 44100, 2, kWav16, 2 * kBuffer, sineTone(1000, 44100));
      break;
    case Prepare::Tone48000:
      writeSoundFile(path, 48000, 2, kWav16, 2 * kBuffer, sineTone(1000, 48000));
      break;
    case Prepare::ShortTone:
      writeSoundFile(path, 44100, 2, kWav16, kBuffer - 1, sineTone(1000, 44100));
      break;
    case Prepare::HeaderOnly:
      writeSoundFile(path, 44100, 2, kWav16, 0, sineTone(1000, 44100));
      break;
  }
}

class BadInput : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(BadInput, OneLineOnStandardErrorAndAFailingExit) {
  const BadInputCase& c = GetParam();
  TempFolder folder;
  const std::string path = folder.file("input.wav");
  prepare(c.prepare, path);
  std::vector<std::string> args = c.args;
  for (auto& arg : args) {
    if (arg == "FILE") arg = path;
  }
  const CommandResult r = runMeasure(args, folder);
  EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
  EXPECT_EQ(r.out, "");
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // exactly one line
  EXPECT_EQ(r.err.rfind("qx7150-measure: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(c.saying), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadInput,
    ::testing::Values(
        BadInputCase{"MissingFile", Prepare::Nothing, {"FILE"}, 1, "no such file"},
        BadInputCase{"NotSound", Prepare::TextFile, {"FILE"}, 1, "not a sound file"},
        BadInputCase{"EmptyFile", Prepare::EmptyFile, {"FILE"}, 1, "empty"},
        BadInputCase{"NoFrames", Prepare::HeaderOnly, {"FILE"}, 1, "no sound"},
        BadInputCase{"ShorterThanABuffer", Prepare::ShortTone, {"FILE"}, 1, "4096 frames"},
        BadInputCase{"Folder", Prepare::Nothing, {"/"}, 1, "folder"},
        BadInputCase{"Rate48000", Prepare::Tone48000, {"FILE"}, 2, "48000"},
        BadInputCase{"Rate44100InLf", Prepare::Tone44100, {"--mode", "lf", "FILE"}, 2, "44100"},
        BadInputCase{"UnknownOption", Prepare::Tone44100, {"--loud", "FILE"}, 2, "--loud"},
        BadInputCase{"UnknownMode", Prepare::Tone44100, {"--mode", "slow", "FILE"}, 2, "slow"},
        BadInputCase{"BadAveCount", Prepare::Tone44100, {"--ave", "1O", "FILE"}, 2, "--ave"},
        BadInputCase{
            "AveCountTooLarge", Prepare::Tone44100, {"--ave", "1001", "FILE"}, 2, "1..1000"},
        BadInputCase{"BadTrig", Prepare::Tone44100, {"--trig=0.5", "FILE"}, 2, "--trig"},
        BadInputCase{"BadCal", Prepare::Tone44100, {"--cal", "0", "FILE"}, 2, "--cal"},
        BadInputCase{"HugeCal", Prepare::Tone44100, {"--cal", "1e999", "FILE"}, 2, "--cal"},
        BadInputCase{"MissingValue", Prepare::Tone44100, {"FILE", "--ave"}, 2, "needs a value"},
        BadInputCase{"NoFile", Prepare::Nothing, {"--dbv"}, 2, "no sound file"},
        BadInputCase{"TwoFiles", Prepare::Tone44100, {"FILE", "FILE"}, 2, "more than one"},
        BadInputCase{
            "FileAndDevice", Prepare::Tone44100, {"FILE", "--device", "0"}, 2, "not both"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file cut short in the middle of its sound is read as far as it goes.
TEST(MeasureCommand, TruncatedFileIsReadAsFarAsItGoes) {
  TempFolder folder;
  const std::string path = folder.file("cut.wav");
  writeSoundFile(path, 44100, 2, kWav16, 10 * kBuffer, sineTone(1000, 44100));
  // Keep the header and three and a half buffers of frames (4 bytes each).
  std::filesystem::resize_file(path, 44 + 4 * (3 * kBuffer + kBuffer / 2));

  const CommandResult r = runMeasure({"--no-header", path}, folder);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "1001.3, 682.0, 0.000\n1001.3, 682.0, 0.093\n1001.3, 682.0, 0.186\n");
}

// A damaged file whose decoder gives up in the middle is not reported as measured: the readings
// before the damage stand, and the exit status and one line say that the file was not read to its
// end.
TEST(MeasureCommand, ADecoderThatGivesUpInsideTheFileFails) {
  TempFolder folder;
  const std::string path = std::string(TAVIK_SOURCE_DIR) +
                           "/fuzz/regressions/sound_file/mpeg_decoder_gives_up_then_goes_on.mp1";
  const CommandResult r = runMeasure({path}, folder);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("could not be read to its end"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("mpeg_decoder_gives_up_then_goes_on.mp1"), std::string::npos) << r.err;
}

// Through a pipe ("-" reading the standard input) WAV and Ogg stream as from a file; FLAC and CAF,
// which are read by seeking, fail with one line that asks for the file's name. The same files
// redirected from the disk are measured.
TEST(MeasureCommand, FormatsThatSeekAskForTheFileNameWhenPiped) {
  const struct {
    const char* name;
    int format;
    bool streams;
  } cases[] = {
      {"tone.wav", kWav16, true},
      {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, true},
      {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, false},
      {"tone.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, false},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.file(c.name);
    writeSoundFile(path, 44100, 2, c.format, 2 * kBuffer, sineTone(1000, 44100));
    const std::string measure = shellQuoted(QX7150_MEASURE) + " --no-header -";
    const CommandResult piped =
        runProgram("/bin/sh", {"-c", "cat " + shellQuoted(path) + " | " + measure}, folder);
    const CommandResult redirected =
        runProgram("/bin/sh", {"-c", measure + " < " + shellQuoted(path)}, folder);

    EXPECT_EQ(redirected.exitCode, 0) << redirected.err;
    EXPECT_EQ(redirected.lines().size(), 2u);
    if (c.streams) {
      EXPECT_EQ(piped.exitCode, 0) << piped.err;
      EXPECT_EQ(piped.out, redirected.out);
    } else {
      EXPECT_EQ(piped.exitCode, 1);
      EXPECT_EQ(piped.out, "");
      EXPECT_NE(piped.err.find("FLAC and CAF files cannot be read through a pipe: give the "
                               "file's name instead of -"),
                std::string::npos)
          << piped.err;
      EXPECT_EQ(std::count(piped.err.begin(), piped.err.end(), '\n'), 1) << piped.err;
    }
  }
}

TEST(MeasureCommand, CyclesOptionStopsEarly) {
  TempFolder folder;
  const std::string path = folder.file("tone.wav");
  writeSoundFile(path, 44100, 2, kWav16, 5 * kBuffer, sineTone(1000, 44100));
  const CommandResult r = runMeasure({"--cycles", "2", path}, folder);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.lines().size(), 3u) << r.out;
}

TEST(MeasureCommand, HelpAndVersionNeedNoFile) {
  TempFolder folder;
  const CommandResult help = runMeasure({"--help"}, folder);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("Usage: qx7150-measure"), std::string::npos);
  const CommandResult version = runMeasure({"--version"}, folder);
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("qx7150-measure ", 0), 0u) << version.out;
}

}  // namespace

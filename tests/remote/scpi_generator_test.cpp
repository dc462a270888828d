// The generator's SCPI commands on a session with a generator playing on a fake output: each
// command with its query, the errors of each, *RST, and an instrument without a generator.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/generator_player.h"
#include "remote/scpi_commands.h"
#include "remote/scpi_error.h"
#include "remote/scpi_session.h"
#include "support/fake_audio_input.h"
#include "support/fake_audio_output.h"
#include "support/fake_window_services.h"

namespace {

class NoCapture : public CaptureControl {
 public:
  void startCapture() override {}
  void stopCapture() override {}
  bool capturing() const override { return false; }
};

class ScpiGeneratorTest : public ::testing::Test {
 protected:
  std::string send(const std::vector<std::string>& messages) {
    for (const std::string& m : messages) session.receive(m);
    std::string out;
    out.swap(session.output());
    return out;
  }

  std::vector<int> errors() {
    std::vector<int> codes;
    while (const int code = session.status().nextError()) codes.push_back(code);
    return codes;
  }

  std::unique_ptr<InstrumentState> state = std::make_unique<InstrumentState>();
  FakeWindowServices panel;
  NoCapture capture;
  FakeAudioInput input;
  ReadingCount readings;
  FakeAudioOutput output;
  GeneratorPlayer generator{output};
  RemoteInstrument instrument{*state,  panel,   capture, input,     readings,
                              nullptr, nullptr, nullptr, &generator};
  ScpiSession session{instrumentCommands(), instrument};
};

struct GeneratorCase {
  const char* name;
  std::vector<std::string> messages;
  std::string answers;
  std::vector<int> errors;
};

const GeneratorCase kCases[] = {
    {"factory settings",
     {"SOUR:FUNC?;FREQ?;VOLT?;VOLT:UNIT?", "OUTP?;OUTP:CHAN?"},
     "SIN;+1.00000000E+03;-2.00000000E+01;DBFS\n0;BOTH\n",
     {}},
    {"functions in long and short form",
     {"SOUR:FUNC SQUare;FUNC?", "source:function:shape tri;shap?", "SOUR:FUNC NOIS;FUNC?",
      "SOUR:FUNC PNOISE;FUNC?"},
     "SQU\nTRI\nNOIS\nPNO\n",
     {}},
    {"two-tones",
     {"SOUR:FUNC TTON;FUNC?;FUNC:TTON?", "SOUR:FUNC:TTON CCIF;:SOUR:FUNC?;FUNC:TTON?",
      "SOUR:FUNC TTON;FUNC:TTON?"},
     "TTON;SMPT\nTTON;CCIF\nCCIF\n",
     {}},
    {"frequency with units and limits",
     {"SOUR:FREQ 1.5 kHz;FREQ?", "SOUR:FREQ:CW 997.25;:SOUR:FREQ?", "SOUR:FREQ? MAX",
      "SOUR:FREQ MIN;FREQ?"},
     "+1.50000000E+03\n+9.97250000E+02\n+2.20490000E+04\n+1.00000000E-03\n",
     {}},
    {"level in dBFS",
     {"SOUR:VOLT -6;VOLT?", "SOUR:VOLT:LEV:IMM:AMPL -3.5 DBFS;:SOUR:VOLT?", "SOUR:VOLT MAX;VOLT?"},
     "-6.00000000E+00\n-3.50000000E+00\n+0.00000000E+00\n",
     {}},
    {"output channels",
     {"OUTP:CHAN LEFT;CHAN?", "OUTP:CHAN RIGHT;CHAN?", "OUTP:CHAN inv;CHAN?"},
     "LEFT\nRIGH\nINV\n",
     {}},
    {"wrong words are illegal values",
     {"SOUR:FUNC SAWtooth", "OUTP:CHAN MIDDLE", "OUTP MAYBE", "SOUR:VOLT:UNIT DBV",
      "SOUR:FUNC:TTON DIM", "SOUR:FUNC?"},
     "SIN\n",
     {scpi_error::kIllegalParameterValue, scpi_error::kIllegalParameterValue,
      scpi_error::kIllegalParameterValue, scpi_error::kIllegalParameterValue,
      scpi_error::kIllegalParameterValue}},
    {"numbers out of range or of another quantity",
     {"SOUR:FREQ 30 kHz", "SOUR:FREQ 0", "SOUR:FREQ 1 V", "SOUR:VOLT 0.5", "SOUR:VOLT -201",
      "SOUR:VOLT 1 V", "SOUR:FREQ \"1000\"", "SOUR:FREQ?;VOLT?"},
     "+1.00000000E+03;-2.00000000E+01\n",
     {scpi_error::kDataOutOfRange, scpi_error::kDataOutOfRange, scpi_error::kInvalidSuffix,
      scpi_error::kDataOutOfRange, scpi_error::kDataOutOfRange, scpi_error::kInvalidSuffix,
      scpi_error::kDataType}},
    {"volts without a calibration conflict with the settings",
     {"SOUR:VOLT:UNIT V", "SOUR:VOLT:UNIT?"},
     "DBFS\n",
     {scpi_error::kSettingsConflict}},
    {"missing and extra parameters",
     {"OUTP", "SOUR:FREQ 1,2", "SOUR:FUNC? SIN"},
     "",
     {scpi_error::kMissingParameter, scpi_error::kParameterNotAllowed,
      scpi_error::kParameterNotAllowed}},
};

class ScpiGeneratorTable : public ScpiGeneratorTest,
                           public ::testing::WithParamInterface<GeneratorCase> {};

TEST_P(ScpiGeneratorTable, AnswersAndErrors) {
  const GeneratorCase& c = GetParam();
  EXPECT_EQ(send(c.messages), c.answers);
  EXPECT_EQ(errors(), c.errors);
}

INSTANTIATE_TEST_SUITE_P(Commands, ScpiGeneratorTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

TEST_F(ScpiGeneratorTest, OutputOnPlaysTheSettingsAndOffFadesOut) {
  EXPECT_EQ(send({"SOUR:FREQ 440;VOLT -6.0206;:OUTP ON;OUTP?"}), "1\n");
  EXPECT_TRUE(errors().empty());
  EXPECT_TRUE(generator.on());
  EXPECT_EQ(output.openRate, GeneratorPlayer::kSampleRate);
  EXPECT_EQ(generator.settings().frequencyHz, 440);
  EXPECT_EQ(send({"OUTP OFF;OUTP?"}), "0\n");
  EXPECT_FALSE(generator.on());
  EXPECT_TRUE(output.closeLaterMs);
}

TEST_F(ScpiGeneratorTest, AnOutputThatDoesNotOpenIsAHardwareError) {
  output.refuse = true;
  EXPECT_EQ(send({"OUTP ON;OUTP?"}), "0\n");
  EXPECT_EQ(errors(), std::vector<int>{scpi_error::kHardware});
}

TEST_F(ScpiGeneratorTest, ResetTurnsTheOutputOffWithTheFactorySettings) {
  generator.setCalibration(2.0);
  send({"SOUR:FUNC SQU;FREQ 50;VOLT:UNIT V;:OUTP:CHAN LEFT;:OUTP ON"});
  ASSERT_TRUE(generator.on());
  EXPECT_EQ(send({"*RST;:OUTP?;:SOUR:FUNC?;FREQ?;VOLT:UNIT?;:OUTP:CHAN?"}),
            "0;SIN;+1.00000000E+03;DBFS;BOTH\n");
  EXPECT_FALSE(generator.on());
  EXPECT_TRUE(errors().empty());
}

// 0 dBFS reads 2 V rms at the output: the level in volts rms, its range up to 2 V.
TEST_F(ScpiGeneratorTest, LevelsInVoltsThroughTheCalibration) {
  generator.setCalibration(2.0);
  EXPECT_EQ(send({"SOUR:VOLT:UNIT V;UNIT?;:SOUR:VOLT 500 mV;VOLT?", "SOUR:VOLT? MAX"}),
            "V;+5.00000000E-01\n+2.00000000E+00\n");
  EXPECT_NEAR(generator.settings().levelDbfs, -12.0412, 1e-4);
  send({"SOUR:VOLT 2.5 V", "SOUR:VOLT -3"});
  EXPECT_EQ(errors(), (std::vector<int>{scpi_error::kDataOutOfRange, scpi_error::kDataOutOfRange}));
  EXPECT_EQ(send({"SOUR:VOLT:UNIT DBFS;:SOUR:VOLT?"}), "-1.20411998E+01\n");
}

TEST_F(ScpiGeneratorTest, AnInstrumentWithoutAGeneratorAnswersHardwareMissing) {
  RemoteInstrument bare{*state, panel, capture, input, readings};
  ScpiSession other{instrumentCommands(), bare};
  other.receive("OUTP ON;:SOUR:FREQ 100;:OUTP?;:SOUR:FUNC?");
  other.receive("*RST");
  EXPECT_EQ(other.output(), "");  // a query that fails answers nothing
  std::vector<int> codes;
  while (const int code = other.status().nextError()) codes.push_back(code);
  EXPECT_EQ(codes, std::vector<int>(4, scpi_error::kHardwareMissing));
}

}  // namespace

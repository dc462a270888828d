#include "remote/scpi_session.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "audio/two_channel_tap.h"
#include "remote/remote_meters.h"
#include "remote/scpi_commands.h"
#include "remote/scpi_error.h"
#include "support/fake_audio_input.h"
#include "support/fake_window_services.h"
#include "support/synthetic_tone.h"

namespace {

// Start and stop of capture as flags; a refusing one never starts (no input to open).
class FlagCapture : public CaptureControl {
 public:
  bool refuse = false;
  int starts = 0;
  void startCapture() override {
    ++starts;
    if (!refuse) running_ = true;
  }
  void stopCapture() override { running_ = false; }
  bool capturing() const override { return running_; }

 private:
  bool running_ = false;
};

// The context menu's high-resolution entries, counting what they were asked to change.
class MenuHighResolution : public HighResolutionSetting {
 public:
  explicit MenuHighResolution(HighResolutionCounter& counter) : counter_(counter) {}
  const HighResolutionCounter& counter() const override { return counter_; }
  void setOn(bool on) override {
    ++changes;
    counter_.setOn(on);
  }
  void setGateSeconds(double seconds) override {
    ++changes;
    counter_.setGateSeconds(seconds);
  }
  int changes = 0;

 private:
  HighResolutionCounter& counter_;
};

class ScpiSessionTest : public ::testing::Test {
 protected:
  ScpiSessionTest() {
    state->LevelPkpk = 1;
    giveSignal(true);
    panel.texts[PanelElement::Text2] = "30";
    panel.texts[PanelElement::Text3] = "2";
    input.devices = {std::string("Line In"), std::string("USB \"Codec\"")};
  }

  // Runs the messages in turn and returns every answer sent.
  std::string send(const std::vector<std::string>& messages) {
    for (const std::string& m : messages) session.receive(m);
    std::string out;
    out.swap(session.output());
    return out;
  }

  // A cycle ends with a reading measured as the instrument measures now.
  void completeReading() {
    readings.lastWith = measuredWith(*state);
    ++readings.completed;
    session.update();
  }

  // A tone on both channels' arrays, as the cycle leaves them, or silence.
  void giveSignal(bool on) {
    for (int k = 0; k < kBufferFrames; ++k) {
      state->LeftSamples[k] = on ? (k % 2 ? 1000 : -1000) : 0;
      state->RightSamples[k] = state->LeftSamples[k];
    }
  }

  // The error queue's numbers, oldest first, read until "No error".
  std::vector<int> errors() {
    std::vector<int> codes;
    while (const int code = session.status().nextError()) codes.push_back(code);
    return codes;
  }

  std::unique_ptr<InstrumentState> state = std::make_unique<InstrumentState>();
  FakeWindowServices panel;
  FlagCapture capture;
  FakeAudioInput input;
  ReadingCount readings;
  HighResolutionCounter counter;
  MenuHighResolution hires{counter};
  RemoteDistortion distortion;
  RemoteFlutterNoise flutterNoise;
  RemoteInstrument instrument{*state, panel, capture, input, readings, &hires, &distortion,
                              nullptr, nullptr, &flutterNoise};
  ScpiSession session{instrumentCommands(), instrument};
};

struct MessageCase {
  const char* name;
  std::vector<std::string> messages;
  std::string answers;
  std::vector<int> errors;
};

const std::string kIdn = "Orrelin Laboratories,QX-7150,0," TAVIK_VERSION;

const MessageCase kCases[] = {
    {"identity", {"*IDN?"}, kIdn + "\n", {}},
    {"any case", {"*idn?", "syst:vers?"}, kIdn + "\n1999.0\n", {}},
    {"long and short forms", {"SYSTem:VERSion?", "SYST:VERSION?"}, "1999.0\n1999.0\n", {}},
    {"a chain answers on one line", {"SYST:VERS?;*IDN?"}, "1999.0;" + kIdn + "\n", {}},
    {"carriage return and blanks", {"  *IDN? \t"}, kIdn + "\n", {}},
    {"empty units are passed over", {";;*OPC?;;"}, "1\n", {}},
    {"optional nodes",
     {"SENS:FREQ:MODE LF", "FREQ:MODE?", "SENSE:FREQUENCY:MODE?"},
     "LF\nLF\n",
     {}},
    {"a relative header continues the path", {"FREQ:MODE TRAD;MODE?"}, "TRAD\n", {}},
    {"the path reaches optional nodes", {"FREQ:AVER ON;AVER:STAT?;LOCK 1;LOCK?"}, "1;1\n", {}},
    {"a header from the root after a path",
     {"FREQ:AVER:COUN 8;:ROUT:CHAN?;FREQ:AVER:COUN?"},
     "LEFT;8\n",
     {}},
    {"MIN MAX DEF",
     {"FREQ:AVER:COUN MAX;COUN?", "FREQ:AVER:COUN min;COUN?", "FREQ:AVER:COUN DEF;COUN?"},
     "1000\n1\n30\n",
     {}},
    {"numbers round to a count",
     {"FREQ:AVER:COUN 7.6;COUN?", "FREQ:AVER:COUN 2E1;COUN?"},
     "8\n20\n",
     {}},
    {"a percentage with its unit",
     {"TRIG:LEV 50 PCT;LEV?", "TRIG:LEV 25%;LEV?"},
     "+5.00000000E+01\n+2.50000000E+01\n",
     {}},
    {"out of range",
     {"FREQ:AVER:COUN 1001", "FREQ:AVER:COUN 0", "TRIG:LEV 0.5", "TRIG:LEV 1E999"},
     "",
     {scpi_error::kDataOutOfRange, scpi_error::kDataOutOfRange, scpi_error::kDataOutOfRange,
      scpi_error::kDataOutOfRange}},
    {"bad numbers",
     {"FREQ:AVER:COUN abc", "FREQ:AVER:COUN 5 V", "FREQ:AVER:COUN \"5\"", "FREQ:AVER:COUN 1.2.3",
      "FREQ:AVER:COUN 5E"},
     "",
     {scpi_error::kIllegalParameterValue, scpi_error::kSuffixNotAllowed, scpi_error::kDataType,
      scpi_error::kSyntax, scpi_error::kSyntax}},
    {"parameter counts",
     {"FREQ:AVER:COUN", "FREQ:AVER:COUN 5,6", "*IDN? 5", "*RST 1"},
     "",
     {scpi_error::kMissingParameter, scpi_error::kParameterNotAllowed,
      scpi_error::kParameterNotAllowed, scpi_error::kParameterNotAllowed}},
    {"unknown headers",
     {"FOO:BAR", "FREQ:RES:HIGHER ON", "FREQ:GATE 1", "*IDN", "MEAS:FREQ", "FREQ:MOD FFT",
      "FREQUENC:MODE FFT"},
     "",
     std::vector<int>(7, scpi_error::kUndefinedHeader)},
    {"an undefined unit does not stop the chain",
     {"FOO;SYST:VERS?"},
     "1999.0\n",
     {scpi_error::kUndefinedHeader}},
    {"a syntax error ends the message",
     {"SYST:VERS?;FREQ:MODE FFT,,;*IDN?"},
     "1999.0\n",
     {scpi_error::kSyntax}},
    {"syntax",
     {"*IDN?x", "FREQ:MODE \"FFT", "::FREQ:MODE?", "FREQ::MODE?", "1FREQ?", "*?", "FREQ:MODE,FFT",
      "#H1F"},
     "",
     std::vector<int>(8, scpi_error::kSyntax)},
    {"illegal keywords",
     {"FREQ:MODE XYZ", "FREQ:MODE \"FFT\"", "ROUT:CHAN MIDDLE", "FREQ:AVER MAYBE",
      "VOLT:AC:DET PEAK"},
     "",
     std::vector<int>(5, scpi_error::kIllegalParameterValue)},
    {"bytes that are not printable ASCII",
     {"*IDN?\xc3\xa9", "SYST:VERS?\x01", "\x7f"},
     "",
     std::vector<int>(3, scpi_error::kCommand)},
    {"error queue overflow", std::vector<std::string>(25, "BAD"), "",
     [] {
       std::vector<int> codes(ScpiErrorQueue::kCapacity - 1, scpi_error::kUndefinedHeader);
       codes.push_back(scpi_error::kQueueOverflow);
       return codes;
     }()},
    {"the event register",
     {"BAD", "*ESR?", "*ESR?", "FREQ:AVER:COUN 0;*ESR?", "*OPC;*ESR?"},
     "32\n0\n16\n1\n",
     {scpi_error::kUndefinedHeader, scpi_error::kDataOutOfRange}},
    {"the status byte",
     {"*STB?", "BAD", "*STB?", "*ESE 32;*ESE?;*STB?", "*CLS;*STB?"},
     "0\n4\n32;36\n0\n",
     {}},
    {"high resolution",
     {"FREQ:RES:HIGH?", "SENS:FREQ:RES:HIGH ON;HIGH?", "FREQ:RESOLUTION:HIGH 0;HIGH?",
      "FREQ:RES:HIGH MAYBE"},
     "0\n1\n0\n",
     {scpi_error::kIllegalParameterValue}},
    {"the gate time",
     {"FREQ:GATE:TIME?", "FREQ:GATE:TIME 10;TIME?", "SENS:FREQ:GATE:TIME 100 ms;TIME?",
      "FREQ:GATE:TIME MAX;TIME?", "FREQ:GATE:TIME MIN;TIME?", "FREQ:GATE:TIME DEF;TIME?"},
     "+1.00000000E+00\n+1.00000000E+01\n+1.00000000E-01\n+1.00000000E+01\n+1.00000000E-01\n"
     "+1.00000000E+00\n",
     {}},
    {"gate times that are none of the three",
     {"FREQ:GATE:TIME 5", "FREQ:GATE:TIME 0.5", "FREQ:GATE:TIME 20", "FREQ:GATE:TIME 0.01",
      "FREQ:GATE:TIME 1 V", "FREQ:GATE:TIME?"},
     "+1.00000000E+00\n",
     {scpi_error::kIllegalParameterValue, scpi_error::kIllegalParameterValue,
      scpi_error::kDataOutOfRange, scpi_error::kDataOutOfRange, scpi_error::kInvalidSuffix}},
    {"*RST restores every setting it lists",
     {"FREQ:MODE TRAD;:FREQ:RES:HIGH ON;:FREQ:GATE:TIME 10;:FREQ:AVER ON;:FREQ:AVER:COUN 9",
      "FREQ:AVER:LOCK ON;:TRIG:LEV 70;:ROUT:CHAN RIGH;:VOLT:AC:DET RMS;:VOLT:AC:SMO ON",
      "UNIT:VOLT DBV;:SAMP:COUN 5;:CALC:AVER ON", "*RST",
      "FREQ:MODE?;:FREQ:RES:HIGH?;:FREQ:GATE:TIME?;:FREQ:AVER?;:FREQ:AVER:COUN?;:FREQ:AVER:LOCK?",
      "TRIG:LEV?;:ROUT:CHAN?;:VOLT:AC:DET?;:VOLT:AC:SMO?;:UNIT:VOLT?;:CAL:LEV?;:SAMP:COUN?;"
      ":CALC:AVER?"},
     "FFT;0;+1.00000000E+00;0;30;0\n"
     "+2.00000000E+00;LEFT;PTP;0;V;+0.00000000E+00;1;0\n",
     {}},
    {"parameters of the wrong kind",
     {"FREQ:AVER:COUN \"5\"", "SAMP:COUN 'many'", "FREQ:GATE:TIME 1 V", "CONF:FREQ 1 V",
      "SAMP:COUN 2 HZ", "FREQ:AVER:COUN 5 PCT"},
     "",
     {scpi_error::kDataType, scpi_error::kDataType, scpi_error::kInvalidSuffix,
      scpi_error::kInvalidSuffix, scpi_error::kSuffixNotAllowed, scpi_error::kSuffixNotAllowed}},
    {"mnemonics over twelve characters",
     {"FREQUENCYMODES:MODE FFT", "FREQ:MODE TRADITIONALMODE", "SYST:ERR:COUN?"},
     "2\n",
     {scpi_error::kMnemonicTooLong, scpi_error::kCharacterDataTooLong}},
    {"expected value and resolution",
     {"CONF:FREQ DEF,DEF;:CONF?", "CONF:VOLT:AC 100 mV,1 mV;:CONF?", "CONF:PER 1 ms;:CONF?",
      "CONF:FREQ 1 kHz,0.001 HZ;:CONF?", "CONF:FREQ DEF,DEF,DEF", "CONF:PER DEF,LOTS"},
     "\"FREQ\"\n\"VOLT:AC\"\n\"PER\"\n\"FREQ\"\n",
     {scpi_error::kParameterNotAllowed, scpi_error::kIllegalParameterValue}},
    {"counts and their limits",
     {"SAMP:COUN 20;COUN?", "SAMP:COUN? MIN;COUN? MAX", "FREQ:AVER:COUN? MAX",
      "FREQ:GATE:TIME? MIN", "TRIG:LEV? MAX", "SAMP:COUN 0", "SAMP:COUN 10001", "SAMP:COUN? SOME",
      "SYST:VERS? MAX"},
     "20\n1;10000\n1000\n+1.00000000E-01\n+1.00000000E+02\n",
     {scpi_error::kDataOutOfRange, scpi_error::kDataOutOfRange, scpi_error::kIllegalParameterValue,
      scpi_error::kParameterNotAllowed}},
    {"self-test, service request and the error queries",
     {"*TST?", "*SRE 4;*SRE?", "BAD;*STB?", "FOO;SYST:ERR:COUN?", "SYST:ERR:ALL?",
      "SYST:ERR:ALL?;*STB?"},
     "0\n4\n68\n2\n-113,\"Undefined header\",-113,\"Undefined header\"\n"
     "0,\"No error\";0\n",
     {}},
    {"the operation and questionable registers",
     {"STAT:OPER:ENAB 16;:STAT:OPER:ENAB?", "STAT:QUES:ENAB 33;:STAT:QUES:ENAB?", "STAT:PRES",
      "STAT:OPER:ENAB?;:STAT:QUES:ENAB?", "STAT:OPER?;:STAT:QUES?;:STAT:OPER:COND?"},
     "16\n33\n0;0\n0;0;0\n",
     {}},
    {"statistics while they are off",
     {"CALC:AVER?", "CALC:AVER:ALL?", "CALC:AVER:COUN?"},
     "0\n9.91E+37,9.91E+37,9.91E+37,9.91E+37\n0\n",
     {scpi_error::kSettingsConflict}},
    {"the device list",
     {"SYST:DEV:LIST?", "SYST:DEV 1;DEV?", "SYST:DEV 2"},
     "\"Line In\",\"USB \"\"Codec\"\"\"\n1\n",
     {scpi_error::kDataOutOfRange}},
};

void PrintTo(const MessageCase& c, std::ostream* out) {
  *out << c.name;
}

class MessageTable : public ScpiSessionTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(MessageTable, GivesItsAnswersAndErrors) {
  const MessageCase& c = GetParam();
  EXPECT_EQ(send(c.messages), c.answers);
  if (c.name != std::string("the status byte")) {
    EXPECT_EQ(errors(), c.errors);
  }
}

INSTANTIATE_TEST_SUITE_P(Messages, MessageTable, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  for (const char c : std::string(info.param.name)) {
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  }
  return name;
});

TEST_F(ScpiSessionTest, TheErrorQueryAnswersOldestFirstThenNoError) {
  EXPECT_EQ(send({"BAD", "FREQ:AVER:COUN 0", "SYST:ERR?", "SYSTEM:ERROR:NEXT?", "SYST:ERR?"}),
            "-113,\"Undefined header\"\n-222,\"Data out of range\"\n0,\"No error\"\n");
}

TEST_F(ScpiSessionTest, SettingsPressThePanelsKeysAndTheirQueriesAnswer) {
  EXPECT_EQ(send({"ROUT:CHAN RIGH;CHAN?", "VOLT:AC:DET RMS;DET?", "UNIT:VOLT DBV;VOLT?",
                  "VOLT:AC:SMO ON;SMO?", "FREQ:AVER ON", "FREQ:AVER:LOCK ON", "FREQ:AVER:COUN 12",
                  "TRIG:LEV 40"}),
            "RIGH\nRMS\nDBV\n1\n");
  EXPECT_EQ(panel.shown(PanelElement::Label4), "Right");
  EXPECT_EQ(panel.shown(PanelElement::Label7), "RMS");
  EXPECT_EQ(panel.shown(PanelElement::Label23), "dBV");
  EXPECT_TRUE(panel.isVisible(PanelElement::Label8));
  EXPECT_TRUE(panel.isVisible(PanelElement::Label34));
  EXPECT_TRUE(panel.isVisible(PanelElement::Label6));
  EXPECT_EQ(panel.shown(PanelElement::Text2), "12");
  EXPECT_EQ(panel.shown(PanelElement::Text3), "40");
  // Asked again, a setting stays as it is: no toggle key is pressed back.
  send({"ROUT:CHAN RIGHT", "VOLT:AC:SMO 1", "FREQ:AVER ON"});
  EXPECT_EQ(state->RightChannel, 1);
  EXPECT_EQ(state->SmoothOn, 1);
  EXPECT_EQ(state->AveFreqOn, 1);
  EXPECT_TRUE(errors().empty());
}

TEST_F(ScpiSessionTest, ModeKeysRestartCaptureAndLfAskedTwiceStaysLf) {
  send({"FREQ:MODE LF"});
  EXPECT_EQ(state->LowFreqMode, 1);
  EXPECT_TRUE(capture.capturing());
  send({"FREQ:MODE LF"});
  EXPECT_EQ(state->LowFreqMode, 1);
  EXPECT_EQ(panel.shown(PanelElement::Label5), "Low Freq.");
  EXPECT_EQ(send({"FREQ:MODE TRAD;MODE?;MODE FFT;MODE?"}), "TRAD;FFT\n");
}

TEST_F(ScpiSessionTest, ResetGivesTheFactoryMeasurementWithCaptureStopped) {
  send({"FREQ:MODE TRAD", "FREQ:AVER ON", "FREQ:AVER:LOCK ON", "ROUT:CHAN RIGH", "VOLT:AC:DET AVER",
        "UNIT:VOLT DBV", "VOLT:AC:SMO ON", "FREQ:AVER:COUN 9", "TRIG:LEV 70"});
  state->PeriodMode = 1;
  state->IntegerReadout = 1;
  state->CalOn = 1;
  state->CalReference = 0.5;
  send({"*RST"});
  const InstrumentState& s = *state;
  EXPECT_EQ(s.TraditionalMode + s.LowFreqMode + s.PeriodMode + s.IntegerReadout + s.AveFreqOn +
                s.LockOn + s.RightChannel + s.DbvUnits + s.CalOn + s.SmoothOn + s.LevelRms +
                s.LevelAve,
            0);
  EXPECT_EQ(s.LevelPkpk, 1);
  EXPECT_EQ(s.CalReference, 1.0);
  EXPECT_EQ(panel.shown(PanelElement::Label5), "FFT");
  EXPECT_EQ(panel.shown(PanelElement::Text2), "30");
  EXPECT_EQ(panel.shown(PanelElement::Text3), "2");
  EXPECT_FALSE(capture.capturing());
}

TEST_F(ScpiSessionTest, AMeasurementStartsCaptureAndAnswersWithTheNextReading) {
  state->FreqValue = 1001.2752;
  readings.completed = 5;
  readings.lastWith = measuredWith(*state);
  EXPECT_EQ(send({"MEAS:FREQ?;*OPC?"}), "");
  EXPECT_TRUE(session.waiting());
  EXPECT_TRUE(capture.capturing());
  EXPECT_FALSE(session.receive("*IDN?"));  // the rest of the conversation waits its turn
  session.update();
  EXPECT_EQ(session.output(), "");
  completeReading();
  EXPECT_FALSE(session.waiting());
  EXPECT_EQ(session.output(), "+1.00127520E+03;1\n");
}

TEST_F(ScpiSessionTest, AQueryAtAYieldPointOfACycleWaitsForTheCycleAfterIt) {
  readings.cycleRunning = true;
  send({"MEAS:FREQ?"});
  completeReading();
  EXPECT_TRUE(session.waiting());
  readings.cycleRunning = false;
  completeReading();
  EXPECT_FALSE(session.waiting());
}

TEST_F(ScpiSessionTest, ReadingsInSiUnitsAndNotANumberWhereNoneExists) {
  capture.startCapture();
  state->FreqValue = 250;
  state->LevelValue = 316.2;  // the display in mV
  state->MilliVolts = 1;
  state->LevelText.assign("316.2");
  const auto measure = [this](const std::string& query) {
    send({query});
    completeReading();
    return send({});
  };
  EXPECT_EQ(measure("MEAS:FREQ?"), "+2.50000000E+02\n");
  EXPECT_EQ(measure("MEAS:PER?"), "+4.00000000E-03\n");
  EXPECT_EQ(measure("MEAS:VOLT:AC?"), "+3.16200000E-01\n");
  state->FreqValue = 0;
  state->LevelText.assign("----");
  EXPECT_EQ(measure("MEAS:PER?"), "9.91E+37\n");
  EXPECT_EQ(measure("MEAS:VOLT:AC?"), "9.91E+37\n");
}

TEST_F(ScpiSessionTest, WithNoInputAMeasurementAnswersAtOnceWithHardwareMissing) {
  capture.refuse = true;
  EXPECT_EQ(send({"MEAS:FREQ?"}), "9.91E+37\n");
  EXPECT_FALSE(session.waiting());
  EXPECT_EQ(errors(), std::vector<int>{scpi_error::kHardwareMissing});
}

TEST_F(ScpiSessionTest, CaptureStoppedWhileAQueryWaitsGivesStaleData) {
  send({"MEAS:VOLT:AC?;SYST:VERS?"});
  capture.stopCapture();
  session.update();
  EXPECT_EQ(send({}), "9.91E+37;1999.0\n");
  EXPECT_EQ(errors(), std::vector<int>{scpi_error::kDataStale});
}

TEST_F(ScpiSessionTest, FetchAnswersFromTheReadingAfterInitiate) {
  EXPECT_EQ(send({"FETC?"}), "9.91E+37\n");
  EXPECT_EQ(errors(), std::vector<int>{scpi_error::kDataStale});
  state->FreqValue = 100;
  state->LevelText.assign("1.000");
  state->LevelValue = 1;
  EXPECT_EQ(send({"CONF:VOLT:AC;CONF?", "INIT", "FETC?"}), "\"VOLT:AC\"\n");
  completeReading();
  EXPECT_EQ(send({"FETC?", "CONF:PER;FETC?"}),
            "+1.00000000E+00\n+1.00000000E+00\n+1.00000000E-02\n");
  send({"ABOR"});
  EXPECT_FALSE(capture.capturing());
}

// While high resolution is on, the frequency and period readings are its own (what the display
// and the data log show); *RST turns it off through the menu's entry.
TEST_F(ScpiSessionTest, HighResolutionReadingsWhileItIsOn) {
  state->FreqValue = 999;  // the counter's own reading, one bin away
  capture.startCapture();
  HighResolutionCounter& tap = counter;
  tap.frameListener().deliveryStarted(44100);
  ToneSource tone({.hertz = 1000.1234});
  const std::vector<int16_t> left = tone.next(44100 * 3 / 2);
  std::vector<int16_t> frames(2 * left.size());
  for (std::size_t k = 0; k < left.size(); ++k) frames[2 * k] = left[k];
  tap.frameListener().framesDelivered(0, frames);
  const auto measure = [this](const std::string& query) {
    send({query});
    counter.update(*state);
    completeReading();
    const std::string answer = send({});
    return answer.rfind("9.91E+37", 0) == 0 ? -1.0 : std::stod(answer);
  };
  EXPECT_EQ(measure("MEAS:FREQ?"), 999);
  EXPECT_EQ(send({"FETC:FREQ:UNC?"}), "9.91E+37\n");  // high resolution is off
  send({"FREQ:RES:HIGH ON", "FREQ:RES:HIGH ON"});
  EXPECT_EQ(hires.changes, 1);  // asked again, the setting stays as it is
  EXPECT_NEAR(measure("MEAS:FREQ?"), 1000.1234, 1e-3);
  EXPECT_NEAR(measure("READ?"), 1000.1234, 1e-3);
  EXPECT_NEAR(measure("MEAS:PER?"), 1 / 1000.1234, 1e-9);
  const double uncertainty = std::stod(send({"FETCH:FREQUENCY:UNCERTAINTY?"}));
  EXPECT_GT(uncertainty, 0);
  EXPECT_LT(uncertainty, 1e-4);
  send({"*RST"});
  EXPECT_FALSE(counter.on());
  EXPECT_TRUE(errors().empty());
}

// The distortion queries read the buffer of the cycle that completed after them: a 1 kHz tone
// at half scale with its 2nd harmonic at -40 dBc on the left channel, the right one silent.
TEST_F(ScpiSessionTest, DistortionQueriesAnswerWithTheNextReading) {
  for (int k = 0; k < kBufferFrames; ++k) {
    const double t = k / 44100.0;
    state->SampleBuffer[2 * k] =
        static_cast<int16_t>(std::lround(16384 * std::sin(2 * std::numbers::pi * 1000 * t) +
                                         163.84 * std::sin(2 * std::numbers::pi * 2000 * t)));
    state->SampleBuffer[2 * k + 1] = 0;
  }
  const auto measure = [this](const std::string& query) {
    EXPECT_EQ(send({query}), "");  // the answer waits for the next reading
    completeReading();
    const std::string answer = send({});
    return answer == "9.91E+37\n" ? std::nan("") : std::stod(answer);
  };
  EXPECT_NEAR(measure("MEAS:DIST:FUND?"), 1000, 0.05);
  EXPECT_NEAR(measure("MEASURE:DISTORTION:FUNDAMENTAL:FREQUENCY?"), 1000, 0.05);
  EXPECT_GT(measure("MEAS:DIST:FUND:VOLT?"), 0);
  EXPECT_NEAR(measure("MEAS:DIST:THD?"), 1.0, 0.02);
  EXPECT_NEAR(measure("MEAS:DIST:THD:DB?"), -40, 0.2);
  EXPECT_NEAR(measure("MEAS:DIST:THDN?"), 1.0, 0.03);
  EXPECT_NEAR(measure("MEAS:DIST:THDN:DB?"), -40, 0.2);
  EXPECT_NEAR(measure("MEAS:DIST:SINAD?"), 40, 0.2);
  // A-weighted: the 2nd harmonic at 2 kHz lies where the curve gives +1.2 dB.
  EXPECT_NEAR(measure("MEAS:DIST:THDN:AWE?"), -38.8, 0.2);
  EXPECT_NEAR(measure("MEAS:DIST:SINAD:AWE?"), 38.8, 0.2);
  // THD is a number, so there is no bound.
  EXPECT_TRUE(std::isnan(measure("MEAS:DIST:THD:BOUN?")));
  // THD over 2..N, as the client sets N.
  EXPECT_EQ(send({"DIST:HARM 2"}), "");
  EXPECT_NEAR(measure("MEAS:DIST:THD:DB?"), -40, 0.2);
  // The client's measurement stays the frequency.
  EXPECT_EQ(send({"CONF?"}), "\"FREQ\"\n");
  // The silent right channel has no reading.
  send({"ROUT:CHAN RIGH"});
  EXPECT_TRUE(std::isnan(measure("MEAS:DIST:THD?")));
  EXPECT_TRUE(std::isnan(measure("MEAS:DIST:SINAD?")));
  EXPECT_TRUE(errors().empty());
}

// The flutter and noise queries read the input's ring after the next reading: 8 s of a 3150 Hz
// test tone at half scale, its speed varying +-0.1 % at 4 Hz, 0.5 % fast.
TEST_F(ScpiSessionTest, FlutterAndNoiseQueriesAnswerWithTheNextReading) {
  FrameRing& ring = const_cast<FrameRing&>(counter.ring());
  ring.setSampleRate(44100);
  std::vector<float> frames(8 * 44100);
  for (std::size_t n = 0; n < frames.size(); ++n) {
    const double t = static_cast<double>(n) / 44100;
    const double mean = 3150 * 1.005;
    const double cycles = mean * t + mean * 0.001 * (1 - std::cos(2 * std::numbers::pi * 4 * t)) /
                                         (2 * std::numbers::pi * 4);
    frames[n] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * cycles));
  }
  ring.push(frames);
  const auto measure = [this](const std::string& query) {
    EXPECT_EQ(send({query}), "");  // the answer waits for the next reading
    completeReading();
    const std::string answer = send({});
    return answer == "9.91E+37\n" ? std::nan("") : std::stod(answer);
  };
  EXPECT_NEAR(measure("MEAS:FLUT?"), 0.1, 0.002);
  EXPECT_NEAR(measure("MEASURE:FLUTTER:WEIGHTED?"), 0.1, 0.002);
  EXPECT_NEAR(measure("MEAS:FLUT:UNW?"), 0.1, 0.002);
  EXPECT_NEAR(measure("MEAS:FLUT:RMS?"), 0.1 / std::sqrt(2.0), 0.002);
  EXPECT_NEAR(measure("MEAS:FLUT:SPE?"), 0.5, 0.001);
  EXPECT_NEAR(measure("MEAS:FLUT:FREQ?"), 3150 * 1.005, 0.03);
  EXPECT_NEAR(measure("MEAS:FLUT:DRIF?"), 0, 0.01);
  // A half-scale sine reads -6.02 dBFS unweighted; 3.15 kHz lies at +9.0 dB on the 468 curve.
  EXPECT_NEAR(measure("MEAS:NOIS?"), -6.02, 0.05);
  EXPECT_NEAR(measure("MEAS:NOIS? UNW"), -6.02, 0.05);
  EXPECT_NEAR(measure("MEAS:NOIS? A"), -6.02 + 1.2, 0.1);
  EXPECT_NEAR(measure("MEAS:NOIS? ITU468"), -6.02 + 9.0, 0.1);
  // Signal to noise: re 0 dBFS, then re a level measured before (here the tone itself).
  EXPECT_NEAR(measure("MEAS:NOIS:SNR?"), 6.02, 0.05);
  EXPECT_EQ(send({"NOIS:REF -6.02", "SENS:NOIS:REF?"}), "-6.02000000E+00\n");
  EXPECT_NEAR(measure("MEAS:NOIS:SNR? UNW"), 0, 0.05);
  EXPECT_NEAR(measure("MEAS:NOIS:SNR? A"), -1.2, 0.1);
  // The test tone told apart: 3 kHz is 5 % off it, 5 kHz no test tone.
  EXPECT_EQ(send({"FLUT:TONE 3 KHZ", "FLUT:TONE?"}), "+3.00000000E+03\n");
  EXPECT_NEAR(measure("MEAS:FLUT:SPE?"), 5.525, 0.002);
  EXPECT_EQ(send({"FLUT:TONE 5000"}), "");
  EXPECT_TRUE(std::isnan(measure("MEAS:FLUT?")));
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(send({"FLUT:TONE 999", "FLUT:TONE 10001", "MEAS:NOIS? C"}), "9.91E+37\n");
  EXPECT_EQ(errors(), (std::vector<int>{scpi_error::kDataOutOfRange, scpi_error::kDataOutOfRange,
                                        scpi_error::kIllegalParameterValue}));
  EXPECT_EQ(send({"*RST", "FLUT:TONE?;:NOIS:REF?"}), "+3.15000000E+03;+0.00000000E+00\n");
  instrument.flutterNoise = nullptr;
  EXPECT_EQ(send({"MEAS:FLUT?"}), "9.91E+37\n");
  EXPECT_EQ(errors(), std::vector<int>{scpi_error::kHardwareMissing});
}

TEST_F(ScpiSessionTest, DistortionSettingsAreSetWithinTheirRangesAndReset) {
  EXPECT_EQ(send({"SENS:DIST:AVER:COUN 16"}), "");
  EXPECT_EQ(send({"DIST:AVER?"}), "16\n");
  EXPECT_EQ(send({"DIST:HARM 5"}), "");
  EXPECT_EQ(send({"DIST:HARM?"}), "5\n");
  EXPECT_EQ(send({"DIST:AVER 0", "DIST:AVER 1001", "DIST:HARM 1", "DIST:HARM 42"}), "");
  EXPECT_EQ(errors(), std::vector<int>(4, scpi_error::kDataOutOfRange));
  EXPECT_EQ(send({"DIST:AVER?"}), "16\n");
  EXPECT_EQ(send({"*RST"}), "");
  EXPECT_EQ(send({"DIST:AVER?"}), "1\n");
  EXPECT_EQ(send({"DIST:HARM?"}), "10\n");
  instrument.distortion = nullptr;
  EXPECT_EQ(send({"DIST:AVER 4"}), "");
  EXPECT_EQ(errors(), std::vector<int>{scpi_error::kHardwareMissing});
}

TEST_F(ScpiSessionTest, DistortionWithoutInputOrMeterAnswersNotANumber) {
  capture.refuse = true;
  EXPECT_EQ(send({"MEAS:DIST:THD?"}), "9.91E+37\n");
  EXPECT_EQ(errors(), std::vector<int>{scpi_error::kHardwareMissing});
  capture.refuse = false;
  instrument.distortion = nullptr;
  EXPECT_EQ(send({"MEAS:DIST:SINAD?"}), "9.91E+37\n");
  EXPECT_EQ(errors(), std::vector<int>{scpi_error::kHardwareMissing});
}

// An instrument without high resolution tells so.
TEST_F(ScpiSessionTest, HighResolutionWithoutTheCounterIsHardwareMissing) {
  instrument.highResolution = nullptr;
  EXPECT_EQ(send({"FREQ:RES:HIGH ON", "FREQ:RES:HIGH?", "FREQ:GATE:TIME 10", "*RST"}), "");
  EXPECT_EQ(errors(), std::vector<int>(3, scpi_error::kHardwareMissing));
}

TEST_F(ScpiSessionTest, CalibrationSetsTheReferenceEachTimeAndClearRemovesIt) {
  state->LevelVolts = 0.25;
  EXPECT_EQ(send({"CAL:LEV;LEV?"}), "+2.50000000E-01\n");
  state->LevelVolts = 0.5;
  EXPECT_EQ(send({"CAL:LEV;LEV?"}), "+5.00000000E-01\n");
  EXPECT_TRUE(panel.isVisible(PanelElement::Label9));
  EXPECT_EQ(send({"CAL:LEV:CLE;:CAL:LEV?"}), "+0.00000000E+00\n");
  EXPECT_FALSE(panel.isVisible(PanelElement::Label9));
}

// A reading answers only while the measurement is the one it was made in: a change by this
// client, by another client or on the panel leaves FETCh? nothing but -230.
TEST_F(ScpiSessionTest, AChangeOfTheMeasurementLeavesNoReadingToFetch) {
  state->FreqValue = 1001.2752;
  send({"FREQ:MODE TRAD;:MEAS:FREQ?;*RST;:FETC?"});
  completeReading();
  EXPECT_EQ(send({}), "+1.00127520E+03;9.91E+37\n");
  EXPECT_EQ(errors(), std::vector<int>{scpi_error::kDataStale});

  // The level answers in the unit UNIT:VOLTage chose; volts stay volts.
  state->LevelText.assign("-12.35");
  state->LevelValue = -12.35;  // the display in dBV
  send({"UNIT:VOLT DBV;:MEAS:VOLT:AC?;:UNIT:VOLT V;:FETC?"});
  completeReading();
  EXPECT_EQ(send({}), "-1.23500000E+01;9.91E+37\n");
  EXPECT_EQ(errors(), std::vector<int>{scpi_error::kDataStale});

  ScpiSession other{instrumentCommands(), instrument};
  for (const std::string change : {"ROUT:CHAN RIGH", "VOLT:AC:DET RMS", "FREQ:GATE:TIME 10",
                                   "FREQ:AVER:COUN 7", "SYST:DEV 1"}) {
    completeReading();
    EXPECT_EQ(send({"CONF:FREQ;:FETC?"}), "+1.00127520E+03\n") << change;
    other.receive(change);
    EXPECT_EQ(send({"FETC?"}), "9.91E+37\n") << change;
    EXPECT_EQ(errors(), std::vector<int>{scpi_error::kDataStale}) << change;
  }
  completeReading();
  state->LowFreqMode = 1;  // the panel's LF key
  EXPECT_EQ(send({"FETC?"}), "9.91E+37\n");
  EXPECT_EQ(errors(), std::vector<int>{scpi_error::kDataStale});
}

// Another client's change at a yield point of a running cycle: that cycle's reading is of the
// old measurement, so the query waits for the one after it.
TEST_F(ScpiSessionTest, AQueryWaitsForAReadingOfTheMeasurementAsItIsNow) {
  state->FreqValue = 440;
  send({"MEAS:FREQ?"});
  ScpiSession other{instrumentCommands(), instrument};
  readings.cycleRunning = true;
  other.receive("FREQ:AVER ON");
  completeReading();
  EXPECT_TRUE(session.waiting());
  readings.cycleRunning = false;
  state->FreqAverage = 441;
  completeReading();
  EXPECT_EQ(send({}), "+4.41000000E+02\n");
}

// Silence after a tone: the display keeps the last frequency, the remote reading is none (and
// questionable), the level of the silent input is a reading.
TEST_F(ScpiSessionTest, NoSignalNoFrequency) {
  capture.startCapture();
  state->FreqValue = 1001.2752;
  state->LevelText.assign(".0");
  state->LevelValue = 0;
  state->MilliVolts = 1;
  const auto measure = [this](const std::string& query) {
    send({query});
    completeReading();
    return send({});
  };
  EXPECT_EQ(measure("MEAS:FREQ?"), "+1.00127520E+03\n");
  giveSignal(false);
  EXPECT_EQ(measure("MEAS:FREQ?;:STAT:QUES:COND?"), "9.91E+37;32\n");
  EXPECT_EQ(measure("MEAS:PER?"), "9.91E+37\n");
  EXPECT_EQ(measure("MEAS:VOLT:AC?"), "+0.00000000E+00\n");
  EXPECT_EQ(send({"STAT:QUES?;:STAT:QUES?"}), "32;0\n");
  EXPECT_TRUE(errors().empty());
}

// SAMPle:COUNt readings per INITiate, READ? and FETCh? answer them all, the statistics are over
// them, and *OPC? answers once they are taken.
TEST_F(ScpiSessionTest, SeveralReadingsTheirStatisticsAndWaitingForThem) {
  send({"SAMP:COUN 3;:CALC:AVER ON;:CONF:FREQ"});
  EXPECT_EQ(send({"INIT;*OPC;:STAT:OPER:COND?;*OPC?"}), "");
  EXPECT_TRUE(session.waiting());
  for (const double hertz : {1000.0, 1002.0, 1004.0}) {
    EXPECT_EQ(session.status().readEvents() & ScpiStatus::kOperationComplete, 0);
    state->FreqValue = hertz;
    completeReading();
  }
  EXPECT_EQ(send({}), "16;1\n");
  EXPECT_EQ(send({"*ESR?;:STAT:OPER:COND?"}), "1;0\n");
  EXPECT_EQ(send({"FETC?"}), "+1.00000000E+03,+1.00200000E+03,+1.00400000E+03\n");
  EXPECT_EQ(send({"CALC:AVER:ALL?;COUN?"}),
            "+1.00200000E+03,+2.00000000E+00,+1.00000000E+03,+1.00400000E+03;3\n");

  // READ? starts again; a reading of no signal is none and stays out of the statistics.
  send({"READ?"});
  completeReading();
  giveSignal(false);
  completeReading();
  giveSignal(true);
  EXPECT_EQ(send({}), "");
  completeReading();
  EXPECT_EQ(send({}), "+1.00400000E+03,9.91E+37,+1.00400000E+03\n");
  EXPECT_EQ(send({"CALC:AVER:ALL?;COUN?"}),
            "+1.00400000E+03,+0.00000000E+00,+1.00400000E+03,+1.00400000E+03;2\n");

  // Capture stopped before the readings are taken: what waits answers with -230.
  send({"INIT", "*WAI;*IDN?"});
  capture.stopCapture();
  session.update();
  EXPECT_EQ(send({}), kIdn + "\n");
  EXPECT_EQ(send({"FETC?"}), "9.91E+37\n");
  EXPECT_EQ(errors(), std::vector<int>(2, scpi_error::kDataStale));
}

// A change while the readings are being taken starts them again.
TEST_F(ScpiSessionTest, AChangeDuringTheReadingsStartsThemAgain) {
  send({"SAMP:COUN 2;:READ?"});
  state->FreqValue = 500;
  completeReading();
  ScpiSession other{instrumentCommands(), instrument};
  other.receive("FREQ:MODE LF");
  state->FreqValue = 125;
  completeReading();
  EXPECT_EQ(send({}), "");
  completeReading();
  EXPECT_EQ(send({}), "+1.25000000E+02,+1.25000000E+02\n");

  // The operator's LOCK key on the panel, between two readings and after the last.
  send({"READ?"});
  completeReading();
  state->LockOn = 1;
  state->FreqValue = 126;
  completeReading();
  EXPECT_EQ(send({}), "");
  completeReading();
  EXPECT_EQ(send({}), "+1.26000000E+02,+1.26000000E+02\n");
  state->LockOn = 0;
  EXPECT_EQ(send({"FETC?"}), "9.91E+37\n");
  EXPECT_EQ(errors(), std::vector<int>{scpi_error::kDataStale});
}

}  // namespace

// The meters' queries read both channels' newest frames after the next reading: the right 6 dB
// under the left and 30 degrees ahead of it; then SMPTE's two tones with their 2nd-order pair at
// 0.1 % each (0.2 % together) on both channels alike, which is no two-channel reading.
TEST_F(ScpiSessionTest, MeterQueriesAnswerWithTheNextReading) {
  TwoChannelTap tap(counter.frameListener(), kMeterRingSeconds);
  RemoteMeters meters(tap.left(), tap.right(), counter.ring());
  instrument.meters = &meters;
  capture.startCapture();
  const auto deliver = [&tap](const auto& leftAndRight, int frames) {
    tap.deliveryStarted(48000);
    std::vector<float> interleaved(2 * static_cast<std::size_t>(frames));
    for (int n = 0; n < frames; ++n) {
      const auto [left, right] = leftAndRight(std::fmod(n / 48000.0, 1.0));
      interleaved[2 * n] = static_cast<float>(left);
      interleaved[2 * n + 1] = static_cast<float>(right);
    }
    tap.framesDelivered(0, interleaved);
  };
  const auto measure = [this](const std::string& query) {
    EXPECT_EQ(send({query}), "");
    completeReading();
    const std::string answer = send({});
    return answer == "9.91E+37\n" ? std::nan("") : std::stod(answer);
  };
  constexpr double kTwoPi = 2 * std::numbers::pi;
  deliver(
      [&](double t) {
        return std::pair{0.4 * std::cos(kTwoPi * 1000 * t),
                         0.2 * std::cos(kTwoPi * 1000 * t + kTwoPi / 12)};
      },
      48000);
  EXPECT_NEAR(measure("MEAS:GAIN?"), 20 * std::log10(0.5), 0.001);
  EXPECT_NEAR(measure("MEASURE:PHASE?"), 30, 0.005);
  deliver(
      [&](double t) {
        const auto sine = [t](double hertz) { return std::sin(kTwoPi * hertz * t); };
        const double x = 0.72 * sine(60) + 0.18 * sine(7000) + 0.18e-3 * (sine(6940) + sine(7060));
        return std::pair{x, x};
      },
      96000);
  EXPECT_NEAR(measure("MEAS:IMD?"), 0.2, 0.002);
  EXPECT_NEAR(measure("MEAS:IMD? SMPTE"), 0.2, 0.002);
  EXPECT_TRUE(std::isnan(measure("MEAS:IMD? CCIF")));  // no 19 and 20 kHz tones
  EXPECT_TRUE(std::isnan(measure("MEAS:GAIN?")));      // both channels the same
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(send({"MEAS:IMD? DIN"}), "9.91E+37\n");
  EXPECT_EQ(errors(), std::vector<int>{scpi_error::kIllegalParameterValue});
  instrument.meters = nullptr;
  EXPECT_EQ(send({"MEAS:PHAS?"}), "9.91E+37\n");
  EXPECT_EQ(errors(), std::vector<int>{scpi_error::kHardwareMissing});
}

#include "remote/scpi_commands.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "audio/cycle_reading.h"
#include "audio/device_list.h"
#include "audio/panel_key.h"
#include "core/number_rules.h"
#include "remote/scpi_error.h"
#include "remote/scpi_number.h"

namespace {

// The edit boxes' texts of a new instrument.
constexpr std::string_view kFactoryAveCountText = "30";
constexpr std::string_view kFactoryTrigText = "2";
// The trig level the cycle measures at when the box holds no level of 1..100 %.
constexpr double kFallbackTrigLevel = 50;

// SCPI's "not a number": the answer of a reading that does not exist.
constexpr std::string_view kNotANumber = "9.91E+37";

void press(ScpiCall& call, PanelKey key) {
  RemoteInstrument& i = call.instrument;
  pressPanelKey(key, i.state, i.panel, &i.capture);
}

// Presses a key that toggles a setting when the setting is not yet as asked.
void pressToReach(ScpiCall& call, bool on, int16_t setting, PanelKey key) {
  if ((setting != 0) != on) press(call, key);
}

const ScpiParameter& parameter(const ScpiCall& call) {
  return call.unit.parameters.front();
}

// NR3 with nine significant digits: "+1.00127517E+03".
std::string nr3(std::optional<double> value) {
  if (!value) return std::string(kNotANumber);
  char text[32];
  std::snprintf(text, sizeof text, "%+.8E", *value);
  return text;
}

std::string nr1(int64_t value) {
  return std::string(integerToText(value).view());
}

std::string onOff(int16_t setting) {
  return setting != 0 ? "1" : "0";
}

void applyBoolean(ScpiCall& call, int16_t setting, PanelKey key) {
  const auto on = readScpiBoolean(parameter(call));
  if (!on) {
    call.status.reportError(scpi_error::kIllegalParameterValue);
    return;
  }
  pressToReach(call, *on, setting, key);
}

// The index of the keyword given, or empty after reporting it illegal.
template <std::size_t N>
std::optional<std::size_t> choice(ScpiCall& call, const std::array<std::string_view, N>& words) {
  const auto index = readScpiChoice(parameter(call), words);
  if (!index) call.status.reportError(scpi_error::kIllegalParameterValue);
  return index;
}

// --- Measurements ---------------------------------------------------------------------------

// The readings as the displays show them: while high resolution is on, its frequency.
std::string readingOf(const RemoteInstrument& instrument, RemoteQuantity quantity) {
  const InstrumentState& state = instrument.state;
  CycleReading reading = cycleReading(state);
  if (instrument.highResolution != nullptr && instrument.highResolution->counter().on()) {
    reading.frequencyHz = instrument.highResolution->counter().shownHertz(state);
    reading.periodS.reset();
    if (reading.frequencyHz && *reading.frequencyHz > 0) reading.periodS = 1 / *reading.frequencyHz;
  }
  switch (quantity) {
    case RemoteQuantity::Frequency:
      return nr3(reading.frequencyHz);
    case RemoteQuantity::Period:
      return nr3(reading.periodS);
    case RemoteQuantity::AcVoltage:
      return nr3(reading.levelV);
  }
  return std::string(kNotANumber);
}

void answerReading(ScpiCall& call) {
  call.answer = readingOf(call.instrument, call.measurement.quantity);
}

// Starts capture when it is stopped; false (with -241) when no input could be opened.
bool captureRuns(ScpiCall& call) {
  if (!call.instrument.capture.capturing()) press(call, PanelKey::Start);
  if (call.instrument.capture.capturing()) return true;
  call.status.reportError(scpi_error::kHardwareMissing);
  return false;
}

void initiate(ScpiCall& call) {
  if (!captureRuns(call)) return;
  call.measurement.initiated = true;
  call.measurement.initiatedAt = call.instrument.readings.completed;
}

void readNext(ScpiCall& call) {
  if (!captureRuns(call)) {
    call.answer = kNotANumber;
    return;
  }
  call.afterReading = answerReading;
}

void measureQuantity(ScpiCall& call, RemoteQuantity quantity) {
  call.measurement.quantity = quantity;
  call.measurement.initiated = false;
  readNext(call);
}

// The distortion figures of the reading that completed just now (kDistortionFigureNames' order).
template <int Figure>
void answerDistortion(ScpiCall& call) {
  RemoteInstrument& i = call.instrument;
  const FrameRing* ring =
      i.highResolution != nullptr ? &i.highResolution->counter().ring() : nullptr;
  call.answer = nr3(i.distortion->figures(i.state, i.readings.completed, ring)[Figure]);
}

// Waits for the next complete reading and answers its distortion figure; the client's
// measurement (what FETCh? and READ? answer) stays as it is.
template <int Figure>
void measureDistortion(ScpiCall& call) {
  if (call.instrument.distortion == nullptr) {
    call.status.reportError(scpi_error::kHardwareMissing);
    call.answer = kNotANumber;
    return;
  }
  if (!captureRuns(call)) {
    call.answer = kNotANumber;
    return;
  }
  call.afterReading = answerDistortion<Figure>;
}

// The distortion meter's settings; null (with -241) where the instrument has none.
RemoteDistortion* distortion(ScpiCall& call) {
  if (call.instrument.distortion == nullptr) {
    call.status.reportError(scpi_error::kHardwareMissing);
  }
  return call.instrument.distortion;
}

// Sets one of the distortion meter's settings from a whole-number parameter in [min, max].
template <int DistortionSettings::*Field, int Min, int Max, int Default>
void setDistortion(ScpiCall& call) {
  RemoteDistortion* meter = distortion(call);
  if (meter == nullptr) return;
  const ScpiNumber n = readScpiNumber(parameter(call), {Min, Max, Default, ""});
  if (n.error != 0) {
    call.status.reportError(n.error);
    return;
  }
  DistortionSettings settings = meter->settings();
  settings.*Field = toInt32(n.value).value_or(Default);
  meter->setSettings(settings);
}

template <int DistortionSettings::*Field>
void queryDistortion(ScpiCall& call) {
  if (RemoteDistortion* meter = distortion(call)) call.answer = nr1(meter->settings().*Field);
}

void fetch(ScpiCall& call) {
  const ScpiMeasurement& m = call.measurement;
  const ReadingCount& readings = call.instrument.readings;
  if (m.initiated && readings.completed <= m.initiatedAt) {
    if (call.instrument.capture.capturing()) {
      call.afterReading = answerReading;
    } else {
      call.status.reportError(scpi_error::kDataStale);
      call.answer = kNotANumber;
    }
    return;
  }
  if (!m.initiated && readings.completed == 0) {
    call.status.reportError(scpi_error::kDataStale);
    call.answer = kNotANumber;
    return;
  }
  answerReading(call);
}

std::string_view quantityName(RemoteQuantity quantity) {
  switch (quantity) {
    case RemoteQuantity::Frequency:
      return "\"FREQ\"";
    case RemoteQuantity::Period:
      return "\"PER\"";
    case RemoteQuantity::AcVoltage:
      return "\"VOLT:AC\"";
  }
  return "\"FREQ\"";
}

void configure(ScpiCall& call, RemoteQuantity quantity) {
  call.measurement.quantity = quantity;
  call.measurement.initiated = false;
}

// --- The factory state ----------------------------------------------------------------------

// FFT counting, Hz, one decimal, AVE Fr and LOCK off, left channel, pk-pk, volts, no
// calibration, no smoothing, the boxes' factory texts; capture stopped.
void reset(ScpiCall& call) {
  const InstrumentState& s = call.instrument.state;
  if (s.TraditionalMode != 0 || s.LowFreqMode != 0) press(call, PanelKey::Fft);
  pressToReach(call, false, s.PeriodMode, PanelKey::HzMs);
  pressToReach(call, false, s.IntegerReadout, PanelKey::IntegerReadout);
  pressToReach(call, false, s.AveFreqOn, PanelKey::AveFr);
  pressToReach(call, false, s.LockOn, PanelKey::Lock);
  pressToReach(call, false, s.RightChannel, PanelKey::LeftRight);
  press(call, PanelKey::Pkpk);
  press(call, PanelKey::Volts);
  press(call, PanelKey::Reset);
  pressToReach(call, false, s.SmoothOn, PanelKey::Smooth);
  if (HighResolutionSetting* hires = call.instrument.highResolution) {
    if (hires->counter().on()) hires->setOn(false);
  }
  call.instrument.panel.setText(PanelElement::Text2, kFactoryAveCountText);
  call.instrument.panel.setText(PanelElement::Text3, kFactoryTrigText);
  if (call.instrument.distortion != nullptr) call.instrument.distortion->setSettings({});
  press(call, PanelKey::Stop);
  call.measurement = ScpiMeasurement{};
}

// --- Settings -------------------------------------------------------------------------------

constexpr std::array<std::string_view, 3> kModes = {"FFT", "LF", "TRADitional"};

void setMode(ScpiCall& call) {
  const auto mode = choice(call, kModes);
  if (!mode) return;
  const InstrumentState& s = call.instrument.state;
  const std::size_t now = s.TraditionalMode != 0 ? 2 : s.LowFreqMode != 0 ? 1 : 0;
  if (*mode == now) return;  // LF toggles: pressed again it would leave low-frequency counting
  constexpr std::array<PanelKey, 3> keys = {PanelKey::Fft, PanelKey::Lf, PanelKey::Traditional};
  press(call, keys[*mode]);
}

void queryMode(ScpiCall& call) {
  const InstrumentState& s = call.instrument.state;
  call.answer = s.TraditionalMode != 0 ? "TRAD" : s.LowFreqMode != 0 ? "LF" : "FFT";
}

// AVE COUNT as the cycle reads the box: nearest whole number, 30 when outside 1..1000.
int32_t aveCountOfBox(ScpiCall& call) {
  int32_t count = call.instrument.state.AveCount;
  if (const auto number = textToNumber(call.instrument.panel.text(PanelElement::Text2))) {
    if (const auto whole = toInt32(*number)) count = *whole;
  }
  return count >= 1 && count <= kMaxAveCount ? count : kDefaultAveCount;
}

void setAveCount(ScpiCall& call) {
  const ScpiNumber n = readScpiNumber(parameter(call), {1, kMaxAveCount, kDefaultAveCount, ""});
  if (n.error != 0) {
    call.status.reportError(n.error);
    return;
  }
  const auto whole = toInt32(n.value);
  call.instrument.panel.setText(PanelElement::Text2, integerToText(whole.value_or(1)).view());
}

// The high-resolution frequency's settings; false (with -241) where the instrument has none.
HighResolutionSetting* highResolution(ScpiCall& call) {
  if (call.instrument.highResolution == nullptr) {
    call.status.reportError(scpi_error::kHardwareMissing);
  }
  return call.instrument.highResolution;
}

void setHighResolution(ScpiCall& call) {
  HighResolutionSetting* hires = highResolution(call);
  if (hires == nullptr) return;
  const auto on = readScpiBoolean(parameter(call));
  if (!on) {
    call.status.reportError(scpi_error::kIllegalParameterValue);
    return;
  }
  if (*on != hires->counter().on()) hires->setOn(*on);
}

void queryHighResolution(ScpiCall& call) {
  if (HighResolutionSetting* hires = highResolution(call)) {
    call.answer = onOff(hires->counter().on() ? 1 : 0);
  }
}

// 0.1, 1 or 10 s: beyond them out of range, between them not a gate.
void setGate(ScpiCall& call) {
  HighResolutionSetting* hires = highResolution(call);
  if (hires == nullptr) return;
  const ScpiNumber n = readScpiNumber(parameter(call), {0.1, 10, 1, "S"});
  if (n.error != 0) {
    call.status.reportError(n.error);
    return;
  }
  // "100 ms" may come out a rounding step away from the gate it names.
  for (const double gate : kHighResolutionGates) {
    if (std::abs(n.value - gate) <= 1e-9 * gate) {
      hires->setGateSeconds(gate);
      return;
    }
  }
  call.status.reportError(scpi_error::kIllegalParameterValue);
}

void queryGate(ScpiCall& call) {
  if (HighResolutionSetting* hires = highResolution(call)) {
    call.answer = nr3(hires->counter().gateSeconds());
  }
}

// The trig level as the cycle reads the box: 50 % when it holds no level of 1..100 %.
double trigLevelOfBox(ScpiCall& call) {
  const auto level = textToNumber(call.instrument.panel.text(PanelElement::Text3));
  return level && *level >= 1 && *level <= 100 ? *level : kFallbackTrigLevel;
}

void setTrigLevel(ScpiCall& call) {
  const ScpiNumber n = readScpiNumber(parameter(call), {1, 100, 2, "PCT"});
  if (n.error != 0) {
    call.status.reportError(n.error);
    return;
  }
  call.instrument.panel.setText(PanelElement::Text3, realToText(n.value).view());
}

constexpr std::array<std::string_view, 2> kChannels = {"LEFT", "RIGHt"};

void setChannel(ScpiCall& call) {
  if (const auto channel = choice(call, kChannels)) {
    pressToReach(call, *channel == 1, call.instrument.state.RightChannel, PanelKey::LeftRight);
  }
}

constexpr std::array<std::string_view, 3> kDetectors = {"PTPeak", "RMS", "AVERage"};

void setDetector(ScpiCall& call) {
  const auto detector = choice(call, kDetectors);
  if (!detector) return;
  const InstrumentState& s = call.instrument.state;
  const bool already = (*detector == 0 && s.LevelPkpk == 1 && s.LevelRms == 0 && s.LevelAve == 0) ||
                       (*detector == 1 && s.LevelRms == 1 && s.LevelPkpk == 0) ||
                       (*detector == 2 && s.LevelAve == 1 && s.LevelPkpk == 0 && s.LevelRms == 0);
  if (already) return;
  constexpr std::array<PanelKey, 3> keys = {PanelKey::Pkpk, PanelKey::Rms, PanelKey::Ave};
  press(call, keys[*detector]);
}

// The level type the cycle uses: RMS before AVE before pk-pk.
void queryDetector(ScpiCall& call) {
  const InstrumentState& s = call.instrument.state;
  call.answer = s.LevelRms == 1 ? "RMS" : s.LevelAve == 1 ? "AVER" : "PTP";
}

constexpr std::array<std::string_view, 2> kUnits = {"V", "DBV"};

void setUnit(ScpiCall& call) {
  const auto unit = choice(call, kUnits);
  if (!unit || (*unit == 1) == (call.instrument.state.DbvUnits != 0)) return;
  press(call, *unit == 1 ? PanelKey::Dbv : PanelKey::Volts);
}

// Set: the present level reads 1 V from now on (a new reference also when CAL is already set).
void calibrate(ScpiCall& call) {
  if (call.instrument.state.CalOn != 0) press(call, PanelKey::Cal);
  press(call, PanelKey::Cal);
}

void queryCalibration(ScpiCall& call) {
  const InstrumentState& s = call.instrument.state;
  call.answer = nr3(s.CalOn != 0 ? s.CalReference : 0.0);
}

// --- Devices --------------------------------------------------------------------------------

// A name as a quoted string, a quote in it written twice.
std::string quoted(std::string_view name) {
  std::string text = "\"";
  for (const char c : name) {
    text += c;
    if (c == '"') text += '"';
  }
  return text + "\"";
}

void listDevices(ScpiCall& call) {
  AudioInput& input = call.instrument.input;
  const int count = input.deviceCount();
  std::string answer;
  for (int i = 0; i < count; ++i) {
    const auto name = input.deviceName(i);
    if (i > 0) answer += ',';
    answer += quoted(name ? *name : kUnnamedDeviceEntry);
  }
  call.answer = answer.empty() ? "\"\"" : answer;
}

void selectDevice(ScpiCall& call) {
  const int count = call.instrument.input.deviceCount();
  if (count == 0) {
    call.status.reportError(scpi_error::kHardwareMissing);
    return;
  }
  const ScpiNumber n = readScpiNumber(parameter(call), {0, count - 1.0, 0, ""});
  if (n.error != 0) {
    call.status.reportError(n.error);
    return;
  }
  onDeviceListClick(call.instrument.state, toInt32(n.value).value_or(0));
}

// --- Status ---------------------------------------------------------------------------------

void identify(ScpiCall& call) {
  call.answer = std::string(kScpiMaker) + "," + std::string(kScpiModel) + ",0," TAVIK_VERSION;
}

void nextError(ScpiCall& call) {
  const int code = call.status.nextError();
  call.answer = nr1(code) + ",\"" + std::string(scpiErrorText(code)) + "\"";
}

void setEventEnable(ScpiCall& call) {
  const ScpiNumber n = readScpiNumber(parameter(call), {0, 255, 0, ""});
  if (n.error != 0) {
    call.status.reportError(n.error);
    return;
  }
  call.status.setEventEnable(static_cast<uint8_t>(toInt32(n.value).value_or(0)));
}

const ScpiCommand kCommands[] = {
    // Common commands.
    {"*IDN", nullptr, 0, identify},
    {"*RST", reset, 0, nullptr},
    {"*CLS", [](ScpiCall& c) { c.status.clear(); }, 0, nullptr},
    {"*OPC", [](ScpiCall& c) { c.status.operationComplete(); }, 0,
     [](ScpiCall& c) { c.answer = "1"; }},
    {"*WAI", [](ScpiCall&) {}, 0, nullptr},  // every command has ended when the next starts
    {"*ESR", nullptr, 0, [](ScpiCall& c) { c.answer = nr1(c.status.readEvents()); }},
    {"*ESE", setEventEnable, 1, [](ScpiCall& c) { c.answer = nr1(c.status.eventEnable()); }},
    {"*STB", nullptr, 0, [](ScpiCall& c) { c.answer = nr1(c.status.statusByte()); }},
    {"SYSTem:ERRor[:NEXT]", nullptr, 0, nextError},
    {"SYSTem:VERSion", nullptr, 0, [](ScpiCall& c) { c.answer = "1999.0"; }},
    {"SYSTem:DEVice:LIST", nullptr, 0, listDevices},
    {"SYSTem:DEVice", selectDevice, 1,
     [](ScpiCall& c) { c.answer = nr1(c.instrument.state.DeviceId); }},

    // Measurements.
    {"MEASure:FREQuency", nullptr, 0,
     [](ScpiCall& c) { measureQuantity(c, RemoteQuantity::Frequency); }},
    {"MEASure:PERiod", nullptr, 0, [](ScpiCall& c) { measureQuantity(c, RemoteQuantity::Period); }},
    {"MEASure:VOLTage:AC", nullptr, 0,
     [](ScpiCall& c) { measureQuantity(c, RemoteQuantity::AcVoltage); }},
    {"MEASure:DISTortion:FUNDamental[:FREQuency]", nullptr, 0, measureDistortion<0>},
    {"MEASure:DISTortion:FUNDamental:VOLTage", nullptr, 0, measureDistortion<1>},
    {"MEASure:DISTortion:THD", nullptr, 0, measureDistortion<2>},
    {"MEASure:DISTortion:THD:DB", nullptr, 0, measureDistortion<3>},
    {"MEASure:DISTortion:THDN", nullptr, 0, measureDistortion<4>},
    {"MEASure:DISTortion:THDN:DB", nullptr, 0, measureDistortion<5>},
    {"MEASure:DISTortion:SINAD", nullptr, 0, measureDistortion<6>},
    {"MEASure:DISTortion:THD:BOUNd", nullptr, 0, measureDistortion<7>},
    {"MEASure:DISTortion:THDN:AWEighted", nullptr, 0, measureDistortion<8>},
    {"MEASure:DISTortion:SINAD:AWEighted", nullptr, 0, measureDistortion<9>},
    {"CONFigure:FREQuency", [](ScpiCall& c) { configure(c, RemoteQuantity::Frequency); }, 0,
     nullptr},
    {"CONFigure:PERiod", [](ScpiCall& c) { configure(c, RemoteQuantity::Period); }, 0, nullptr},
    {"CONFigure:VOLTage:AC", [](ScpiCall& c) { configure(c, RemoteQuantity::AcVoltage); }, 0,
     nullptr},
    {"CONFigure", nullptr, 0, [](ScpiCall& c) { c.answer = quantityName(c.measurement.quantity); }},
    {"INITiate[:IMMediate]", initiate, 0, nullptr},
    {"FETCh", nullptr, 0, fetch},
    {"READ", nullptr, 0, readNext},
    {"ABORt",
     [](ScpiCall& c) {
       c.measurement.initiated = false;
       press(c, PanelKey::Stop);
     },
     0, nullptr},

    // The counter.
    {"[SENSe:]FREQuency:MODE", setMode, 1, queryMode},
    {"[SENSe:]FREQuency:RESolution:HIGH", setHighResolution, 1, queryHighResolution},
    {"[SENSe:]FREQuency:GATE:TIME", setGate, 1, queryGate},
    {"[SENSe:]FREQuency:AVERage[:STATe]",
     [](ScpiCall& c) { applyBoolean(c, c.instrument.state.AveFreqOn, PanelKey::AveFr); }, 1,
     [](ScpiCall& c) { c.answer = onOff(c.instrument.state.AveFreqOn); }},
    {"[SENSe:]DISTortion:AVERage[:COUNt]",
     setDistortion<&DistortionSettings::averages, 1, kMostAverages, 1>, 1,
     queryDistortion<&DistortionSettings::averages>},
    {"[SENSe:]DISTortion:HARMonics",
     setDistortion<&DistortionSettings::lastHarmonic, kFirstHarmonic, kMostHarmonics + 1,
                   kLastHarmonic>,
     1, queryDistortion<&DistortionSettings::lastHarmonic>},
    {"[SENSe:]FREQuency:AVERage:COUNt", setAveCount, 1,
     [](ScpiCall& c) { c.answer = nr1(aveCountOfBox(c)); }},
    {"[SENSe:]FREQuency:AVERage:LOCK",
     [](ScpiCall& c) { applyBoolean(c, c.instrument.state.LockOn, PanelKey::Lock); }, 1,
     [](ScpiCall& c) { c.answer = onOff(c.instrument.state.LockOn); }},
    {"TRIGger:LEVel", setTrigLevel, 1, [](ScpiCall& c) { c.answer = nr3(trigLevelOfBox(c)); }},

    // The voltmeter.
    {"ROUTe:CHANnel", setChannel, 1,
     [](ScpiCall& c) { c.answer = c.instrument.state.RightChannel != 0 ? "RIGH" : "LEFT"; }},
    {"[SENSe:]VOLTage:AC:DETector", setDetector, 1, queryDetector},
    {"UNIT:VOLTage", setUnit, 1,
     [](ScpiCall& c) { c.answer = c.instrument.state.DbvUnits != 0 ? "DBV" : "V"; }},
    {"CALibration:LEVel", calibrate, 0, queryCalibration},
    {"CALibration:LEVel:CLEar", [](ScpiCall& c) { press(c, PanelKey::Reset); }, 0, nullptr},
    {"[SENSe:]VOLTage:AC:SMOoth",
     [](ScpiCall& c) { applyBoolean(c, c.instrument.state.SmoothOn, PanelKey::Smooth); }, 1,
     [](ScpiCall& c) { c.answer = onOff(c.instrument.state.SmoothOn); }},
};

}  // namespace

std::span<const ScpiCommand> instrumentCommands() {
  return kCommands;
}

#include "remote/scpi_commands.h"

#include <algorithm>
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
#include "remote/remote_reading.h"
#include "remote/scpi_error.h"
#include "remote/scpi_generator.h"
#include "remote/scpi_header.h"
#include "remote/scpi_number.h"

namespace {

// The edit boxes' texts of a new instrument.
constexpr std::string_view kFactoryAveCountText = "30";
constexpr std::string_view kFactoryTrigText = "2";
constexpr double kFactoryGateSeconds = 1;

constexpr ScpiNumberRule kAveCountRule = {1, kMaxAveCount, kDefaultAveCount, ""};
constexpr ScpiNumberRule kTrigLevelRule = {1, 100, 2, "PCT"};
constexpr ScpiNumberRule kGateRule = {0.1, 10, kFactoryGateSeconds, "S"};
// The trig level the cycle measures at when the box holds no level of 1..100 %.
constexpr double kFallbackTrigLevel = 50;

// SCPI's "not a number": the answer of a reading that does not exist.
constexpr std::string_view kNotANumber = "9.91E+37";

// Every key but START and STOP changes what the instrument measures: readings from before it
// answer no query.
void press(ScpiCall& call, PanelKey key) {
  RemoteInstrument& i = call.instrument;
  if (key != PanelKey::Start && key != PanelKey::Stop) measurementChanged(i.readings);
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

void stale(ScpiCall& call) {
  call.status.reportError(scpi_error::kDataStale);
  call.answer = kNotANumber;
}

// The newest reading, measured as the instrument measures now.
void answerReading(ScpiCall& call) {
  call.answer = nr3(remoteReading(call.instrument, call.measurement.quantity));
}

std::optional<double> present(double value) {
  if (std::isnan(value)) return std::nullopt;
  return value;
}

// The acquisition's readings, comma-separated; not a number while it is incomplete.
void answerTaken(ScpiCall& call) {
  const ScpiMeasurement& m = call.measurement;
  if (!m.complete()) {
    call.answer = kNotANumber;
    return;
  }
  std::string answer;
  for (const double value : m.taken) {
    if (!answer.empty()) answer += ',';
    answer += nr3(present(value));
  }
  call.answer = answer;
}

// Starts capture when it is stopped; false (with -241) when no input could be opened.
bool captureRuns(ScpiCall& call) {
  if (!call.instrument.capture.capturing()) press(call, PanelKey::Start);
  if (call.instrument.capture.capturing()) return true;
  call.status.reportError(scpi_error::kHardwareMissing);
  return false;
}

// A new acquisition: SAMPle:COUNt readings of cycles that start from now on.
bool initiate(ScpiCall& call) {
  ScpiMeasurement& m = call.measurement;
  m.initiated = false;
  m.taken.clear();
  if (!captureRuns(call)) return false;
  m.initiated = true;
  m.takeFrom = nextReadingCount(call.instrument.readings);
  m.lastTaken = 0;
  call.status.operation().set(ScpiStatus::kMeasuring, true);
  return true;
}

void readAcquisition(ScpiCall& call) {
  if (!initiate(call)) {
    call.answer = kNotANumber;
    return;
  }
  call.afterReading = answerTaken;
  call.wait = ScpiWait::Acquisition;
}

void fetch(ScpiCall& call) {
  const ScpiMeasurement& m = call.measurement;
  const ReadingCount& readings = call.instrument.readings;
  if (m.initiated) {
    // Readings taken before a change of the measurement answer nothing.
    const bool changed =
        readings.freshFrom > m.takeFrom || m.takenWith != measuredWith(call.instrument.state);
    if (changed && m.complete()) return stale(call);
    if (m.complete()) return answerTaken(call);
    if (!call.instrument.capture.capturing()) return stale(call);
    call.afterReading = answerTaken;
    call.wait = ScpiWait::Acquisition;
    return;
  }
  if (!freshReading(readings, call.instrument.state)) return stale(call);
  answerReading(call);
}

// The rule of CONFigure's and MEASure's expected value and resolution: accepted and checked,
// DEFault for either.
constexpr ScpiNumberRule kFrequencyValue = {0, 1e6, 0, "HZ"};
constexpr ScpiNumberRule kPeriodValue = {0, 1e3, 0, "S"};
constexpr ScpiNumberRule kVoltageValue = {-1e3, 1e3, 0, "V"};

const ScpiNumberRule& valueRule(RemoteQuantity quantity) {
  switch (quantity) {
    case RemoteQuantity::Frequency:
      return kFrequencyValue;
    case RemoteQuantity::Period:
      return kPeriodValue;
    case RemoteQuantity::AcVoltage:
      return kVoltageValue;
  }
  return kFrequencyValue;
}

// Chooses the quantity after checking the expected value and resolution; false with the error.
bool configure(ScpiCall& call, RemoteQuantity quantity) {
  for (const ScpiParameter& parameter : call.unit.parameters) {
    const ScpiNumber n = readScpiNumber(parameter, valueRule(quantity));
    if (n.error != 0) {
      call.status.reportError(n.error);
      return false;
    }
  }
  ScpiMeasurement& m = call.measurement;
  m.quantity = quantity;
  m.initiated = false;
  m.taken.clear();
  call.status.operation().set(ScpiStatus::kMeasuring, false);
  return true;
}

void measureQuantity(ScpiCall& call, RemoteQuantity quantity) {
  if (!configure(call, quantity)) {
    call.answer = kNotANumber;
    return;
  }
  readAcquisition(call);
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

// The two-channel figures of the reading that completed just now: the gain in dB or the phase in
// degrees; 9.91E+37 where the meter has none (a silent channel, two tones, a mono source).
template <bool Phase>
void answerGainPhase(ScpiCall& call) {
  RemoteInstrument& i = call.instrument;
  const GainPhaseReading& g = i.meters->gainPhase(i.readings.completed);
  if (!g.present()) {
    call.answer = kNotANumber;
    return;
  }
  call.answer = nr3(Phase ? g.phaseDegrees : g.gainDb);
}

template <ImdStandard Standard>
void answerImd(ScpiCall& call) {
  RemoteInstrument& i = call.instrument;
  const ImdReading& r = i.meters->intermodulation(i.readings.completed, Standard);
  call.answer = r.present() ? nr3(r.percent()) : std::string(kNotANumber);
}

// The meters' queries wait for the next complete reading, as the distortion queries do.
bool metersReady(ScpiCall& call) {
  if (call.instrument.meters == nullptr) {
    call.status.reportError(scpi_error::kHardwareMissing);
    call.answer = kNotANumber;
    return false;
  }
  if (!captureRuns(call)) {
    call.answer = kNotANumber;
    return false;
  }
  return true;
}

template <bool Phase>
void measureGainPhase(ScpiCall& call) {
  if (metersReady(call)) call.afterReading = answerGainPhase<Phase>;
}

// MEASure:IMD? [SMPTe|CCIF]: the intermodulation in percent, SMPTE/DIN unless CCIF is named.
void measureImd(ScpiCall& call) {
  bool ccif = false;
  if (!call.unit.parameters.empty()) {
    const auto index = choice(call, std::array<std::string_view, 2>{"SMPTe", "CCIF"});
    if (!index) {
      call.answer = kNotANumber;
      return;
    }
    ccif = *index == 1;
  }
  if (!metersReady(call)) return;
  call.afterReading = ccif ? answerImd<ImdStandard::Ccif> : answerImd<ImdStandard::Smpte>;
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

// The flutter and noise meters and the ring they read; null (with -241) where the instrument
// has either not.
RemoteFlutterNoise* meters(ScpiCall& call) {
  RemoteInstrument& i = call.instrument;
  if (i.flutterNoise == nullptr || i.highResolution == nullptr) {
    call.status.reportError(scpi_error::kHardwareMissing);
    return nullptr;
  }
  return i.flutterNoise;
}

// The flutter readings of the reading that completed just now, in the command's column order:
// weighted peak, unweighted peak, weighted RMS, drift, speed error (all %), mean frequency (Hz).
template <int Figure>
void answerFlutter(ScpiCall& call) {
  RemoteInstrument& i = call.instrument;
  const FlutterReading& r =
      i.flutterNoise->flutter(i.highResolution->counter().ring(), i.readings.completed);
  const double figures[] = {r.weightedPeakPercent, r.unweightedPeakPercent, r.weightedRmsPercent,
                            r.driftPercent,        r.speedErrorPercent,     r.meanHertz};
  call.answer = nr3(r.present ? std::optional<double>(figures[Figure]) : std::nullopt);
}

// Waits for the next complete reading and answers its flutter figure.
template <int Figure>
void measureFlutter(ScpiCall& call) {
  if (meters(call) == nullptr || !captureRuns(call)) {
    call.answer = kNotANumber;
    return;
  }
  call.afterReading = answerFlutter<Figure>;
}

constexpr ScpiNumberRule kFlutterToneRule{FlutterMeter::kLowestToneHertz,
                                          FlutterMeter::kHighestToneHertz,
                                          FlutterMeter::kNominalHertz, "HZ"};

void setFlutterTone(ScpiCall& call) {
  RemoteFlutterNoise* m = meters(call);
  if (m == nullptr) return;
  const ScpiNumber n = readScpiNumber(parameter(call), kFlutterToneRule);
  if (n.error != 0) {
    call.status.reportError(n.error);
    return;
  }
  m->setToneHertz(n.value);
}

void queryFlutterTone(ScpiCall& call) {
  if (RemoteFlutterNoise* m = meters(call)) call.answer = nr3(m->toneHertz());
}

// The weightings MEASure:NOISe? takes, in NoiseWeighting's order.
constexpr std::array<std::string_view, kNoiseWeightings> kNoiseWeightingWords = {"UNWeighted", "A",
                                                                                 "ITU468"};

template <NoiseWeighting Weighting>
void answerNoise(ScpiCall& call) {
  RemoteInstrument& i = call.instrument;
  const NoiseReading& r = i.flutterNoise->noise(i.highResolution->counter().ring(), i.readings.completed);
  call.answer = nr3(r.present ? std::optional<double>(r.of(Weighting)) : std::nullopt);
}

// The same as a signal-to-noise ratio in dB against the reference level.
template <NoiseWeighting Weighting>
void answerSignalToNoise(ScpiCall& call) {
  RemoteInstrument& i = call.instrument;
  const NoiseReading& r = i.flutterNoise->noise(i.highResolution->counter().ring(), i.readings.completed);
  call.answer = nr3(
      r.present ? std::optional<double>(signalToNoiseDb(r.of(Weighting), i.flutterNoise->referenceDbfs()))
                : std::nullopt);
}

// Waits for the next complete reading and answers its noise in dBFS (or, with `ratio`, the
// signal-to-noise ratio) through the weighting given (unweighted when none).
template <bool Ratio>
void measureNoise(ScpiCall& call) {
  std::size_t weighting = 0;
  if (!call.unit.parameters.empty()) {
    const auto index = choice(call, kNoiseWeightingWords);
    if (!index) {
      call.answer = kNotANumber;
      return;
    }
    weighting = *index;
  }
  if (meters(call) == nullptr || !captureRuns(call)) {
    call.answer = kNotANumber;
    return;
  }
  constexpr ScpiHandler kNoise[] = {answerNoise<NoiseWeighting::Unweighted>,
                                    answerNoise<NoiseWeighting::A>,
                                    answerNoise<NoiseWeighting::Itu468>};
  constexpr ScpiHandler kRatio[] = {answerSignalToNoise<NoiseWeighting::Unweighted>,
                                    answerSignalToNoise<NoiseWeighting::A>,
                                    answerSignalToNoise<NoiseWeighting::Itu468>};
  call.afterReading = Ratio ? kRatio[weighting] : kNoise[weighting];
}

// The signal-to-noise ratio's reference level in dBFS.
constexpr ScpiNumberRule kNoiseReferenceRule{-400, 100, 0, ""};

void setNoiseReference(ScpiCall& call) {
  RemoteFlutterNoise* m = meters(call);
  if (m == nullptr) return;
  const ScpiNumber n = readScpiNumber(parameter(call), kNoiseReferenceRule);
  if (n.error != 0) {
    call.status.reportError(n.error);
    return;
  }
  m->setReferenceDbfs(n.value);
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

void abort(ScpiCall& call) {
  ScpiMeasurement& m = call.measurement;
  m.initiated = false;
  m.taken.clear();
  m.completionAnnounced = false;
  call.status.operation().set(ScpiStatus::kMeasuring, false);
  press(call, PanelKey::Stop);
}

// Whether the client's acquisition still takes readings.
bool pending(const ScpiCall& call) {
  return call.measurement.initiated && !call.measurement.complete();
}

// --- Multiple readings and their statistics -------------------------------------------------

constexpr ScpiNumberRule kSampleCount = {1, ScpiMeasurement::kMaxSamples, 1, ""};

// A query's MINimum or MAXimum: true when the query had one and it is answered (or refused).
bool answerLimit(ScpiCall& call, const ScpiNumberRule& rule, std::string (*format)(double)) {
  if (call.unit.parameters.empty()) return false;
  const ScpiParameter& p = parameter(call);
  if (p.kind == ScpiParameterKind::Word && scpiKeywordMatches("MINimum", p.text)) {
    call.answer = format(rule.min);
  } else if (p.kind == ScpiParameterKind::Word && scpiKeywordMatches("MAXimum", p.text)) {
    call.answer = format(rule.max);
  } else {
    call.status.reportError(scpi_error::kIllegalParameterValue);
  }
  return true;
}

std::string wholeNumber(double value) {
  return nr1(static_cast<int64_t>(value));
}

std::string realNumber(double value) {
  return nr3(value);
}

void setSampleCount(ScpiCall& call) {
  const ScpiNumber n = readScpiNumber(parameter(call), kSampleCount);
  if (n.error != 0) {
    call.status.reportError(n.error);
    return;
  }
  ScpiMeasurement& m = call.measurement;
  m.sampleCount = toInt32(n.value).value_or(1);
  m.initiated = false;
  m.taken.clear();
  m.taken.reserve(static_cast<std::size_t>(m.sampleCount));
}

void querySampleCount(ScpiCall& call) {
  if (answerLimit(call, kSampleCount, wholeNumber)) return;
  call.answer = nr1(call.measurement.sampleCount);
}

// The readings the statistics are over: those of the acquisition that were readings.
struct Statistics {
  int count = 0;
  double mean = 0;
  std::optional<double> deviation;  // the sample standard deviation; none below 2 readings
  double min = 0;
  double max = 0;
};

Statistics statisticsOf(const std::vector<double>& values) {
  Statistics s;
  double sum = 0;
  for (const double v : values) {
    if (std::isnan(v)) continue;
    s.min = s.count == 0 ? v : std::min(s.min, v);
    s.max = s.count == 0 ? v : std::max(s.max, v);
    sum += v;
    ++s.count;
  }
  if (s.count == 0) return s;
  s.mean = sum / s.count;
  if (s.count < 2) return s;
  double squares = 0;
  for (const double v : values) {
    if (!std::isnan(v)) squares += (v - s.mean) * (v - s.mean);
  }
  s.deviation = std::sqrt(squares / (s.count - 1));
  return s;
}

// Mean, standard deviation, minimum and maximum; -221 while the statistics are off.
void answerStatistics(ScpiCall& call) {
  const Statistics s = statisticsOf(call.measurement.taken);
  if (!call.measurement.statistics) call.status.reportError(scpi_error::kSettingsConflict);
  if (!call.measurement.statistics || s.count == 0) {
    call.answer = std::string(kNotANumber) + "," + std::string(kNotANumber) + "," +
                  std::string(kNotANumber) + "," + std::string(kNotANumber);
    return;
  }
  call.answer = nr3(s.mean) + "," + nr3(s.deviation) + "," + nr3(s.min) + "," + nr3(s.max);
}

void answerStatisticsCount(ScpiCall& call) {
  call.answer = nr1(call.measurement.statistics ? statisticsOf(call.measurement.taken).count : 0);
}

// --- The factory state ----------------------------------------------------------------------

// FFT counting, Hz, one decimal, AVE Fr and LOCK off, left channel, pk-pk, volts, no
// calibration, no smoothing, the boxes' factory texts, high resolution off with a 1 s gate, one
// reading per INITiate with no statistics, the generator off with its factory settings; capture
// stopped.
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
    if (hires->counter().gateSeconds() != kFactoryGateSeconds) {
      hires->setGateSeconds(kFactoryGateSeconds);
    }
  }
  call.instrument.panel.setText(PanelElement::Text2, kFactoryAveCountText);
  call.instrument.panel.setText(PanelElement::Text3, kFactoryTrigText);
  if (call.instrument.distortion != nullptr) call.instrument.distortion->setSettings({});
  resetGenerator(call);
  if (call.instrument.flutterNoise != nullptr) {
    call.instrument.flutterNoise->setToneHertz(FlutterMeter::kNominalHertz);
    call.instrument.flutterNoise->setReferenceDbfs(0);
  }
  press(call, PanelKey::Stop);
  measurementChanged(call.instrument.readings);
  call.measurement = ScpiMeasurement{};
  call.status.operation().set(ScpiStatus::kMeasuring, false);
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
  const ScpiNumber n = readScpiNumber(parameter(call), kAveCountRule);
  if (n.error != 0) {
    call.status.reportError(n.error);
    return;
  }
  const auto whole = toInt32(n.value);
  measurementChanged(call.instrument.readings);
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
  if (*on == hires->counter().on()) return;
  measurementChanged(call.instrument.readings);
  hires->setOn(*on);
}

void queryHighResolution(ScpiCall& call) {
  if (HighResolutionSetting* hires = highResolution(call)) {
    call.answer = onOff(hires->counter().on() ? 1 : 0);
  }
}

// The standard uncertainty (k = 1) of the newest high-resolution frequency, in hertz; 9.91E+37
// while high resolution is off or holds no reading.
void queryUncertainty(ScpiCall& call) {
  if (HighResolutionSetting* hires = highResolution(call)) {
    const HighResolutionCounter& counter = hires->counter();
    call.answer = nr3(counter.on() ? counter.uncertaintyHertz() : std::nullopt);
  }
}

// 0.1, 1 or 10 s: beyond them out of range, between them not a gate.
void setGate(ScpiCall& call) {
  HighResolutionSetting* hires = highResolution(call);
  if (hires == nullptr) return;
  const ScpiNumber n = readScpiNumber(parameter(call), kGateRule);
  if (n.error != 0) {
    call.status.reportError(n.error);
    return;
  }
  // "100 ms" may come out a rounding step away from the gate it names.
  for (const double gate : kHighResolutionGates) {
    if (std::abs(n.value - gate) <= 1e-9 * gate) {
      measurementChanged(call.instrument.readings);
      hires->setGateSeconds(gate);
      return;
    }
  }
  call.status.reportError(scpi_error::kIllegalParameterValue);
}

void queryGate(ScpiCall& call) {
  if (answerLimit(call, kGateRule, realNumber)) return;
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
  const ScpiNumber n = readScpiNumber(parameter(call), kTrigLevelRule);
  if (n.error != 0) {
    call.status.reportError(n.error);
    return;
  }
  measurementChanged(call.instrument.readings);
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
  measurementChanged(call.instrument.readings);
  // A running capture moves to the new input at once.
  if (call.instrument.capture.capturing()) {
    press(call, PanelKey::Stop);
    press(call, PanelKey::Start);
  }
}

// --- Status ---------------------------------------------------------------------------------

void identify(ScpiCall& call) {
  call.answer = std::string(kScpiMaker) + "," + std::string(kScpiModel) + ",0," TAVIK_VERSION;
}

std::string errorEntry(int code) {
  return nr1(code) + ",\"" + std::string(scpiErrorText(code)) + "\"";
}

void nextError(ScpiCall& call) {
  call.answer = errorEntry(call.status.nextError());
}

// Every error in the queue, oldest first, emptying it; "0,"No error"" when there is none.
void allErrors(ScpiCall& call) {
  std::string answer;
  while (const int code = call.status.nextError()) {
    if (!answer.empty()) answer += ',';
    answer += errorEntry(code);
  }
  call.answer = answer.empty() ? errorEntry(scpi_error::kNone) : answer;
}

// A register mask of 0..`max`; empty after reporting the error.
std::optional<int32_t> mask(ScpiCall& call, double max) {
  const ScpiNumber n = readScpiNumber(parameter(call), {0, max, 0, ""});
  if (n.error != 0) {
    call.status.reportError(n.error);
    return std::nullopt;
  }
  return toInt32(n.value);
}

void setEventEnable(ScpiCall& call) {
  if (const auto m = mask(call, 255)) call.status.setEventEnable(static_cast<uint8_t>(*m));
}

void setServiceRequestEnable(ScpiCall& call) {
  if (const auto m = mask(call, 255)) {
    call.status.setServiceRequestEnable(static_cast<uint8_t>(*m));
  }
}

template <ScpiStatusRegister& (ScpiStatus::*Register)()>
void setRegisterEnable(ScpiCall& call) {
  if (const auto m = mask(call, 32767))
    (call.status.*Register)().enable = static_cast<uint16_t>(*m);
}

// *OPC: the operation complete bit once the acquisition has its readings (at once when none is
// being taken).
void announceCompletion(ScpiCall& call) {
  if (pending(call)) {
    call.measurement.completionAnnounced = true;
  } else {
    call.status.operationComplete();
  }
}

// *OPC? and *WAI: the rest of the message, and the client's next ones, wait until the
// acquisition has its readings.
void waitForAcquisition(ScpiCall& call, ScpiHandler then) {
  call.afterReading = then;
  call.wait = ScpiWait::Acquisition;
}

const ScpiCommand kCommands[] = {
    // Common commands.
    {"*IDN", nullptr, 0, identify},
    {"*RST", reset, 0, nullptr},
    {"*TST", nullptr, 0, [](ScpiCall& c) { c.answer = "0"; }},
    {"*CLS", [](ScpiCall& c) { c.status.clear(); }, 0, nullptr},
    {"*OPC", announceCompletion, 0,
     [](ScpiCall& c) { waitForAcquisition(c, [](ScpiCall& done) { done.answer = "1"; }); }},
    {"*WAI", [](ScpiCall& c) { waitForAcquisition(c, [](ScpiCall&) {}); }, 0, nullptr},
    {"*ESR", nullptr, 0, [](ScpiCall& c) { c.answer = nr1(c.status.readEvents()); }},
    {"*ESE", setEventEnable, 1, [](ScpiCall& c) { c.answer = nr1(c.status.eventEnable()); }},
    {"*SRE", setServiceRequestEnable, 1,
     [](ScpiCall& c) { c.answer = nr1(c.status.serviceRequestEnable()); }},
    {"*STB", nullptr, 0, [](ScpiCall& c) { c.answer = nr1(c.status.statusByte()); }},
    {"SYSTem:ERRor[:NEXT]", nullptr, 0, nextError},
    {"SYSTem:ERRor:ALL", nullptr, 0, allErrors},
    {"SYSTem:ERRor:COUNt", nullptr, 0,
     [](ScpiCall& c) { c.answer = nr1(static_cast<int64_t>(c.status.errorCount())); }},
    {"SYSTem:VERSion", nullptr, 0, [](ScpiCall& c) { c.answer = "1999.0"; }},
    {"SYSTem:DEVice:LIST", nullptr, 0, listDevices},
    {"SYSTem:DEVice", selectDevice, 1,
     [](ScpiCall& c) { c.answer = nr1(c.instrument.state.DeviceId); }},
    {"STATus:OPERation[:EVENt]", nullptr, 0,
     [](ScpiCall& c) { c.answer = nr1(c.status.operation().readEvents()); }},
    {"STATus:OPERation:CONDition", nullptr, 0,
     [](ScpiCall& c) { c.answer = nr1(c.status.operation().condition); }},
    {"STATus:OPERation:ENABle", setRegisterEnable<&ScpiStatus::operation>, 1,
     [](ScpiCall& c) { c.answer = nr1(c.status.operation().enable); }},
    {"STATus:QUEStionable[:EVENt]", nullptr, 0,
     [](ScpiCall& c) { c.answer = nr1(c.status.questionable().readEvents()); }},
    {"STATus:QUEStionable:CONDition", nullptr, 0,
     [](ScpiCall& c) { c.answer = nr1(c.status.questionable().condition); }},
    {"STATus:QUEStionable:ENABle", setRegisterEnable<&ScpiStatus::questionable>, 1,
     [](ScpiCall& c) { c.answer = nr1(c.status.questionable().enable); }},
    {"STATus:PRESet", [](ScpiCall& c) { c.status.preset(); }, 0, nullptr},

    // Measurements.
    {"MEASure:FREQuency", nullptr, 0,
     [](ScpiCall& c) { measureQuantity(c, RemoteQuantity::Frequency); }, 0, 2},
    {"MEASure:PERiod", nullptr, 0, [](ScpiCall& c) { measureQuantity(c, RemoteQuantity::Period); },
     0, 2},
    {"MEASure:VOLTage:AC", nullptr, 0,
     [](ScpiCall& c) { measureQuantity(c, RemoteQuantity::AcVoltage); }, 0, 2},
    {"MEASure:DISTortion:FUNDamental[:FREQuency]", nullptr, 0, measureDistortion<0>},
    {"MEASure:GAIN", nullptr, 0, measureGainPhase<false>},
    {"MEASure:PHASe", nullptr, 0, measureGainPhase<true>},
    {"MEASure:IMD", nullptr, 0, measureImd, 0, 1},
    {"MEASure:DISTortion:FUNDamental:VOLTage", nullptr, 0, measureDistortion<1>},
    {"MEASure:DISTortion:THD", nullptr, 0, measureDistortion<2>},
    {"MEASure:DISTortion:THD:DB", nullptr, 0, measureDistortion<3>},
    {"MEASure:DISTortion:THDN", nullptr, 0, measureDistortion<4>},
    {"MEASure:DISTortion:THDN:DB", nullptr, 0, measureDistortion<5>},
    {"MEASure:DISTortion:SINAD", nullptr, 0, measureDistortion<6>},
    {"MEASure:DISTortion:THD:BOUNd", nullptr, 0, measureDistortion<7>},
    {"MEASure:DISTortion:THDN:AWEighted", nullptr, 0, measureDistortion<8>},
    {"MEASure:DISTortion:SINAD:AWEighted", nullptr, 0, measureDistortion<9>},
    {"MEASure:FLUTter[:WEIGhted]", nullptr, 0, measureFlutter<0>},
    {"MEASure:FLUTter:UNWeighted", nullptr, 0, measureFlutter<1>},
    {"MEASure:FLUTter:RMS", nullptr, 0, measureFlutter<2>},
    {"MEASure:FLUTter:DRIFt", nullptr, 0, measureFlutter<3>},
    {"MEASure:FLUTter:SPEed", nullptr, 0, measureFlutter<4>},
    {"MEASure:FLUTter:FREQuency", nullptr, 0, measureFlutter<5>},
    {"MEASure:NOISe", nullptr, 0, measureNoise<false>, 0, 1},
    {"MEASure:NOISe:SNR", nullptr, 0, measureNoise<true>, 0, 1},
    {"CONFigure:FREQuency", [](ScpiCall& c) { configure(c, RemoteQuantity::Frequency); }, 0,
     nullptr, 2},
    {"CONFigure:PERiod", [](ScpiCall& c) { configure(c, RemoteQuantity::Period); }, 0, nullptr, 2},
    {"CONFigure:VOLTage:AC", [](ScpiCall& c) { configure(c, RemoteQuantity::AcVoltage); }, 0,
     nullptr, 2},
    {"CONFigure", nullptr, 0, [](ScpiCall& c) { c.answer = quantityName(c.measurement.quantity); }},
    {"INITiate[:IMMediate]", [](ScpiCall& c) { initiate(c); }, 0, nullptr},
    {"FETCh", nullptr, 0, fetch},
    {"FETCh:FREQuency:UNCertainty", nullptr, 0, queryUncertainty},
    {"READ", nullptr, 0, readAcquisition},
    {"ABORt", abort, 0, nullptr},
    {"SAMPle:COUNt", setSampleCount, 1, querySampleCount, 0, 1},
    {"CALCulate:AVERage[:STATe]",
     [](ScpiCall& c) {
       if (const auto on = readScpiBoolean(parameter(c))) {
         c.measurement.statistics = *on;
       } else {
         c.status.reportError(scpi_error::kIllegalParameterValue);
       }
     },
     1, [](ScpiCall& c) { c.answer = c.measurement.statistics ? "1" : "0"; }},
    {"CALCulate:AVERage:ALL", nullptr, 0, answerStatistics},
    {"CALCulate:AVERage:COUNt", nullptr, 0, answerStatisticsCount},

    // The counter.
    {"[SENSe:]FREQuency:MODE", setMode, 1, queryMode},
    {"[SENSe:]FREQuency:RESolution:HIGH", setHighResolution, 1, queryHighResolution},
    {"[SENSe:]FREQuency:GATE:TIME", setGate, 1, queryGate, 0, 1},
    {"[SENSe:]FREQuency:AVERage[:STATe]",
     [](ScpiCall& c) { applyBoolean(c, c.instrument.state.AveFreqOn, PanelKey::AveFr); }, 1,
     [](ScpiCall& c) { c.answer = onOff(c.instrument.state.AveFreqOn); }},
    {"[SENSe:]DISTortion:AVERage[:COUNt]",
     setDistortion<&DistortionSettings::averages, 1, kMostAverages, 1>, 1,
     queryDistortion<&DistortionSettings::averages>},
    {"[SENSe:]FLUTter:TONE", setFlutterTone, 1, queryFlutterTone},
    {"[SENSe:]NOISe:REFerence", setNoiseReference, 1,
     [](ScpiCall& c) {
       if (RemoteFlutterNoise* m = meters(c)) c.answer = nr3(m->referenceDbfs());
     }},
    {"[SENSe:]DISTortion:HARMonics",
     setDistortion<&DistortionSettings::lastHarmonic, kFirstHarmonic, kMostHarmonics + 1,
                   kLastHarmonic>,
     1, queryDistortion<&DistortionSettings::lastHarmonic>},
    {"[SENSe:]FREQuency:AVERage:COUNt", setAveCount, 1,
     [](ScpiCall& c) {
       if (!answerLimit(c, kAveCountRule, wholeNumber)) c.answer = nr1(aveCountOfBox(c));
     },
     0, 1},
    {"[SENSe:]FREQuency:AVERage:LOCK",
     [](ScpiCall& c) { applyBoolean(c, c.instrument.state.LockOn, PanelKey::Lock); }, 1,
     [](ScpiCall& c) { c.answer = onOff(c.instrument.state.LockOn); }},
    {"TRIGger:LEVel", setTrigLevel, 1,
     [](ScpiCall& c) {
       if (!answerLimit(c, kTrigLevelRule, realNumber)) c.answer = nr3(trigLevelOfBox(c));
     },
     0, 1},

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

    // The generator.
    {"SOURce:FUNCtion[:SHAPe]", setSourceFunction, 1, querySourceFunction},
    {"SOURce:FUNCtion:TTONe", setSourceTwoTone, 1, querySourceTwoTone},
    {"SOURce:FREQuency[:CW]", setSourceFrequency, 1, querySourceFrequency, 0, 1},
    {"SOURce:VOLTage[:LEVel][:IMMediate][:AMPLitude]", setSourceLevel, 1, querySourceLevel, 0, 1},
    {"SOURce:VOLTage:UNIT", setSourceUnit, 1, querySourceUnit},
    {"OUTPut[:STATe]", setOutputState, 1, queryOutputState},
    {"OUTPut:CHANnel", setOutputChannel, 1, queryOutputChannel},
};

}  // namespace

std::span<const ScpiCommand> instrumentCommands() {
  return kCommands;
}

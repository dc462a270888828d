#include "remote/scpi_generator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "remote/scpi_error.h"
#include "remote/scpi_header.h"
#include "remote/scpi_number.h"

namespace {

// The player; null (with -241) where the instrument has none.
GeneratorPlayer* player(ScpiCall& call) {
  if (call.instrument.generator == nullptr) {
    call.status.reportError(scpi_error::kHardwareMissing);
  }
  return call.instrument.generator;
}

const ScpiParameter& parameter(const ScpiCall& call) {
  return call.unit.parameters.front();
}

std::string nr3(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%+.8E", value);
  return text;
}

// The index of the keyword given, or empty after reporting it illegal.
template <std::size_t N>
std::optional<std::size_t> choice(ScpiCall& call, const std::array<std::string_view, N>& words) {
  const auto index = readScpiChoice(parameter(call), words);
  if (!index) call.status.reportError(scpi_error::kIllegalParameterValue);
  return index;
}

// Makes the change; a setting the generator cannot make at its rate is out of range.
void apply(ScpiCall& call, GeneratorPlayer& generator, const GeneratorSettings& settings) {
  if (!generator.change(settings).empty()) {
    call.status.reportError(scpi_error::kDataOutOfRange);
  }
}

// A query's MINimum or MAXimum: true when the query had one and it is answered (or refused).
bool answerLimit(ScpiCall& call, const ScpiNumberRule& rule) {
  if (call.unit.parameters.empty()) return false;
  const ScpiParameter& p = parameter(call);
  if (p.kind == ScpiParameterKind::Word && scpiKeywordMatches("MINimum", p.text)) {
    call.answer = nr3(rule.min);
  } else if (p.kind == ScpiParameterKind::Word && scpiKeywordMatches("MAXimum", p.text)) {
    call.answer = nr3(rule.max);
  } else {
    call.status.reportError(scpi_error::kIllegalParameterValue);
  }
  return true;
}

// --- Function ---

constexpr std::array<std::string_view, 6> kFunctions = {"SINusoid", "SQUare", "TRIangle",
                                                        "NOISe",    "PNOise", "TTONe"};
constexpr std::array<std::string_view, 6> kFunctionAnswers = {"SIN",  "SQU", "TRI",
                                                              "NOIS", "PNO", "TTON"};

std::size_t functionOf(Waveform waveform) {
  switch (waveform) {
    case Waveform::Sine:
      return 0;
    case Waveform::Square:
      return 1;
    case Waveform::Triangle:
      return 2;
    case Waveform::WhiteNoise:
      return 3;
    case Waveform::PinkNoise:
      return 4;
    case Waveform::TwoToneSmpte:
    case Waveform::TwoToneCcif:
      break;
  }
  return 5;
}

constexpr std::array<std::string_view, 2> kTwoTones = {"SMPTe", "CCIF"};

// --- Frequency and level ---

// The tones the generator makes lie above 0 Hz and below half its lowest sample rate.
constexpr ScpiNumberRule kFrequencyRule = {0.001, GeneratorPlayer::kFallbackSampleRate / 2.0 - 1,
                                           1000, "HZ"};
constexpr ScpiNumberRule kDbfsRule = {kLowestLevelDbfs, kHighestLevelDbfs, -20, "DBFS"};

// The level's range in the present unit: volts rms from the calibration's full scale down.
ScpiNumberRule levelRule(const GeneratorPlayer& generator) {
  if (generator.unit() == LevelUnit::Dbfs || !generator.calibration()) return kDbfsRule;
  const double full = *generator.calibration();
  return {full * std::pow(10.0, kLowestLevelDbfs / 20), full, full * std::pow(10.0, -20.0 / 20),
          "V"};
}

constexpr std::array<std::string_view, 2> kUnits = {"DBFS", "V"};

// --- Output ---

constexpr std::array<std::string_view, 4> kChannels = {"LEFT", "RIGHt", "BOTH", "INVerted"};
constexpr std::array<std::string_view, 4> kChannelAnswers = {"LEFT", "RIGH", "BOTH", "INV"};
constexpr std::array<OutputChannels, 4> kChannelValues = {
    OutputChannels::Left, OutputChannels::Right, OutputChannels::Both,
    OutputChannels::RightInverted};

}  // namespace

void setSourceFunction(ScpiCall& call) {
  GeneratorPlayer* generator = player(call);
  if (generator == nullptr) return;
  const auto function = choice(call, kFunctions);
  if (!function) return;
  GeneratorSettings settings = generator->settings();
  constexpr std::array<Waveform, 5> waveforms = {Waveform::Sine, Waveform::Square,
                                                 Waveform::Triangle, Waveform::WhiteNoise,
                                                 Waveform::PinkNoise};
  if (*function < waveforms.size()) {
    settings.waveform = waveforms[*function];
  } else if (functionOf(settings.waveform) != 5) {
    settings.waveform = Waveform::TwoToneSmpte;  // a two-tone already chosen stays
  }
  apply(call, *generator, settings);
}

void querySourceFunction(ScpiCall& call) {
  if (GeneratorPlayer* generator = player(call)) {
    call.answer = kFunctionAnswers[functionOf(generator->settings().waveform)];
  }
}

// Chooses the two-tone standard and makes the two-tone the function.
void setSourceTwoTone(ScpiCall& call) {
  GeneratorPlayer* generator = player(call);
  if (generator == nullptr) return;
  const auto kind = choice(call, kTwoTones);
  if (!kind) return;
  GeneratorSettings settings = generator->settings();
  settings.waveform = *kind == 0 ? Waveform::TwoToneSmpte : Waveform::TwoToneCcif;
  apply(call, *generator, settings);
}

// The two-tone playing, or the one TTONe starts (SMPTE) while another function plays.
void querySourceTwoTone(ScpiCall& call) {
  if (GeneratorPlayer* generator = player(call)) {
    call.answer = generator->settings().waveform == Waveform::TwoToneCcif ? "CCIF" : "SMPT";
  }
}

void setSourceFrequency(ScpiCall& call) {
  GeneratorPlayer* generator = player(call);
  if (generator == nullptr) return;
  const ScpiNumber n = readScpiNumber(parameter(call), kFrequencyRule);
  if (n.error != 0) {
    call.status.reportError(n.error);
    return;
  }
  GeneratorSettings settings = generator->settings();
  settings.frequencyHz = n.value;
  apply(call, *generator, settings);
}

void querySourceFrequency(ScpiCall& call) {
  if (answerLimit(call, kFrequencyRule)) return;
  if (GeneratorPlayer* generator = player(call)) {
    call.answer = nr3(generator->settings().frequencyHz);
  }
}

void setSourceLevel(ScpiCall& call) {
  GeneratorPlayer* generator = player(call);
  if (generator == nullptr) return;
  const ScpiNumber n = readScpiNumber(parameter(call), levelRule(*generator));
  if (n.error != 0) {
    call.status.reportError(n.error);
    return;
  }
  const auto dbfs = generator->dbfsOf(n.value);
  if (!dbfs) {
    call.status.reportError(scpi_error::kDataOutOfRange);
    return;
  }
  GeneratorSettings settings = generator->settings();
  // Volts at the ends of the range may come out a rounding step beyond the dBFS range.
  settings.levelDbfs = std::clamp(*dbfs, kLowestLevelDbfs, kHighestLevelDbfs);
  apply(call, *generator, settings);
}

void querySourceLevel(ScpiCall& call) {
  GeneratorPlayer* generator = player(call);
  if (generator == nullptr) return;
  if (answerLimit(call, levelRule(*generator))) return;
  call.answer = nr3(generator->levelInUnit().value_or(generator->settings().levelDbfs));
}

// Volts need the output device's calibration: without one, a settings conflict.
void setSourceUnit(ScpiCall& call) {
  GeneratorPlayer* generator = player(call);
  if (generator == nullptr) return;
  const auto unit = choice(call, kUnits);
  if (!unit) return;
  if (!generator->setUnit(*unit == 0 ? LevelUnit::Dbfs : LevelUnit::Volts)) {
    call.status.reportError(scpi_error::kSettingsConflict);
  }
}

void querySourceUnit(ScpiCall& call) {
  if (GeneratorPlayer* generator = player(call)) {
    call.answer = generator->unit() == LevelUnit::Volts ? "V" : "DBFS";
  }
}

// On opens the output device; one that does not open is a hardware error, and the output
// stays off.
void setOutputState(ScpiCall& call) {
  GeneratorPlayer* generator = player(call);
  if (generator == nullptr) return;
  const auto on = readScpiBoolean(parameter(call));
  if (!on) {
    call.status.reportError(scpi_error::kIllegalParameterValue);
    return;
  }
  if (!*on) {
    generator->turnOff();
    return;
  }
  std::string error;
  if (!generator->turnOn(error)) call.status.reportError(scpi_error::kHardware);
}

void queryOutputState(ScpiCall& call) {
  if (GeneratorPlayer* generator = player(call)) call.answer = generator->on() ? "1" : "0";
}

void setOutputChannel(ScpiCall& call) {
  GeneratorPlayer* generator = player(call);
  if (generator == nullptr) return;
  const auto channel = choice(call, kChannels);
  if (!channel) return;
  GeneratorSettings settings = generator->settings();
  settings.channels = kChannelValues[*channel];
  apply(call, *generator, settings);
}

void queryOutputChannel(ScpiCall& call) {
  GeneratorPlayer* generator = player(call);
  if (generator == nullptr) return;
  for (std::size_t i = 0; i < kChannelValues.size(); ++i) {
    if (kChannelValues[i] == generator->settings().channels) call.answer = kChannelAnswers[i];
  }
}

void resetGenerator(ScpiCall& call) {
  GeneratorPlayer* generator = call.instrument.generator;
  if (generator == nullptr) return;
  generator->turnOff();
  generator->change(GeneratorSettings{});
  generator->setUnit(LevelUnit::Dbfs);
}

/*
 * Extends the fake window services with checks: each setText goes to the base first, then, once
 * checking is on, the readouts and their units are tested against readout_forms under the settings
 * read from the shared InstrumentState, and counted in coverage. timeOfDay counts its calls for
 * the data-log check. fault keeps a count of all faults and the text of the first few, and
 * forgetRecords keeps the base's records from growing over a long run.
 */
#include "soak/soak_panel.h"

#include "soak/readout_forms.h"

namespace {

constexpr std::size_t kFaultsKept = 20;

}  // namespace

void SoakPanel::fault(const std::string& what) {
  ++faultCount;
  // Every fault is counted, but only the first 20 texts are kept.
  if (faults.size() < kFaultsKept) faults.push_back(what);
}

void SoakPanel::forgetRecords() {
  messageCount += static_cast<int64_t>(messages.size());
  messages.clear();
  prompts.clear();
  dialogFilters.clear();
  openedFiles.clear();
}

TimeOfDay SoakPanel::timeOfDay() {
  ++timeQueries;
  return FakeWindowServices::timeOfDay();
}

void SoakPanel::setText(PanelElement element, std::string_view text) {
  FakeWindowServices::setText(element, text);
  if (!checking) return;
  switch (element) {
    case kFrequencyDisplay:
      checkFrequency(text);
      break;
    case kLevelDisplay:
      checkLevel(text);
      break;
    case kFrequencyUnit:
      // A unit on its own may take either form; whether it fits the period mode is checked when
      // the readout is shown.
      if (!isFrequencyUnit(text, false) && !isFrequencyUnit(text, true)) {
        fault("frequency unit \"" + std::string(text) + "\"");
      }
      break;
    case kLevelUnit:
      if (!isLevelUnit(text)) fault("level unit \"" + std::string(text) + "\"");
      break;
    default:
      break;
  }
}

void SoakPanel::checkFrequency(std::string_view text) {
  const bool period = state_.PeriodMode != 0;
  const bool whole = state_.IntegerReadout != 0;
  // The unit is read from what the panel shows at this moment.
  const std::string unit = shown(kFrequencyUnit);
  if (!isFrequencyReadout(text, period, whole) || !isFrequencyUnit(unit, period)) {
    fault("frequency readout \"" + std::string(text) + "\" in \"" + unit + "\"" +
          (period ? " (period)" : "") + (whole ? " (whole number)" : ""));
  }
  if (state_.FreqText.view() != text) fault("Label36 does not show FreqText");
  SoakCoverage& c = coverage;
  // When several mode flags are set, Traditional counts over low frequency, and low frequency over
  // FFT.
  if (state_.TraditionalMode != 0) {
    ++c.traditional;
  } else if (state_.LowFreqMode != 0) {
    ++c.lowFrequency;
  } else {
    ++c.fft;
  }
  // Any unit other than Hz and ms is counted as microseconds; a wrong unit has already been
  // reported above.
  ++(unit == "Hz" ? c.hertz : unit == "ms" ? c.milliseconds : c.microseconds);
  c.wholeNumber += whole ? 1 : 0;
  c.averaged += state_.AveFreqOn == 1 ? 1 : 0;
  c.locked += state_.LockOn == 1 ? 1 : 0;
  c.noFrequency += text == "----" ? 1 : 0;
}

void SoakPanel::checkLevel(std::string_view text) {
  const std::string unit = shown(kLevelUnit);
  if (!isLevelReadout(text, unit)) {
    fault("level readout \"" + std::string(text) + "\" in \"" + unit + "\"");
  }
  const bool dbv = state_.DbvUnits != 0;
  if (dbv != (unit == "dBV"))
    fault("level unit \"" + unit + "\" while dBV is " + (dbv ? "on" : "off"));
  if (state_.LevelText.view() != text) fault("Label37 does not show LevelText");
  SoakCoverage& c = coverage;
  // As for frequency, any unit other than V and mV is counted as dBV.
  ++(unit == "V" ? c.volts : unit == "mV" ? c.millivolts : c.dbv);
  c.pkpk += state_.LevelPkpk == 1 ? 1 : 0;
  c.rms += state_.LevelRms == 1 ? 1 : 0;
  c.average += state_.LevelAve == 1 ? 1 : 0;
  c.smoothed += state_.SmoothOn == 1 ? 1 : 0;
  c.calibrated += state_.CalOn == 1 ? 1 : 0;
  c.rightChannel += state_.RightChannel != 0 ? 1 : 0;
  c.noLevel += text == "----" ? 1 : 0;
}

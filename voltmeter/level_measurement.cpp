#include <cmath>

#include "voltmeter/level_steps.h"

namespace {

// The mean values are taken over the 8190 frames of a pass, half of them silent, and the scale
// constants fit that: a constant input of c units reads about c / 48048 V in every type.
constexpr double kFramesPerPass = kLastChannelFrame;
constexpr double kPkpkUnitsPerVolt = 48048.0;
constexpr double kMeanUnitsPerVolt = 24024.0;
constexpr double kRmsFactor = 0.707;

const int32_t* selectedChannel(const InstrumentState& state) {
  return state.RightChannel != 0 ? state.RightSamples : state.LeftSamples;
}

}  // namespace

// Each pass makes its own sum in LevelSum, so that a settings file selecting both AVE and RMS
// gives an RMS level of squares alone.
void sumLevels(InstrumentState& state) {
  const int32_t* x = selectedChannel(state);
  if (state.LevelAve == 1) {
    state.LevelSum = 0;
    for (int i = 1; i <= kLastChannelFrame; ++i) {
      state.LevelSum += std::fabs(static_cast<double>(x[i]));
    }
    state.AveLevel = state.LevelSum / kFramesPerPass;
  }
  if (state.LevelRms == 1) {
    state.LevelSum = 0;
    for (int i = 1; i <= kLastChannelFrame; ++i) {
      const double sample = x[i];
      state.LevelSum += sample * sample;
    }
    state.RmsLevel = std::sqrt(state.LevelSum / kFramesPerPass);
  }
}

void computeLevelValue(InstrumentState& state) {
  const bool noType = state.LevelPkpk != 1 && state.LevelAve != 1 && state.LevelRms != 1;
  // With no type selected the level is the startup default's, PKPK, rather than whatever the
  // last readout left in LevelValue (a figure in mV or dBV).
  if (state.LevelPkpk == 1 || noType) state.LevelValue = state.PeakToPeak / kPkpkUnitsPerVolt;
  if (state.LevelAve == 1) state.LevelValue = state.AveLevel / kMeanUnitsPerVolt;
  if (state.LevelRms == 1) state.LevelValue = (kRmsFactor * state.RmsLevel) / kMeanUnitsPerVolt;
}

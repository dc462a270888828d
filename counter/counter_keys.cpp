#include "counter/counter_keys.h"

namespace {

int16_t toggled(int16_t setting) {
  return setting == 0 ? 1 : 0;
}

}  // namespace

void pressTraditionalKey(InstrumentState& state, WindowServices& panel) {
  state.LowFreqMode = 0;
  panel.setText(kCountingModeCaption, "Traditional");
  state.TraditionalMode = 1;
}

// LF toggles: on selects FFT counting at the low rate; off goes to traditional counting.
void pressLfKey(InstrumentState& state, WindowServices& panel) {
  if (state.LowFreqMode == 0) {
    state.LowFreqMode = 1;
    state.TraditionalMode = 0;
    panel.setText(kCountingModeCaption, "Low Freq.");
  } else {
    state.LowFreqMode = 0;
    panel.setText(kCountingModeCaption, "Traditional");
    state.TraditionalMode = 1;
  }
}

void pressFftKey(InstrumentState& state, WindowServices& panel) {
  state.LowFreqMode = 0;
  state.TraditionalMode = 0;
  panel.setText(kCountingModeCaption, "FFT");
}

// The unit caption changes at once; the readout itself at the next cycle.
void pressHzMsKey(InstrumentState& state, WindowServices& panel) {
  state.PeriodMode = toggled(state.PeriodMode);
  panel.setText(kFrequencyUnit, state.PeriodMode == 1 ? "ms" : "Hz");
}

void pressIntegerReadoutKey(InstrumentState& state) {
  state.IntegerReadout = toggled(state.IntegerReadout);
}

// Either way the average starts afresh; the lamp, the ring and its slot stay as they are.
void pressAveFrKey(InstrumentState& state, WindowServices& panel) {
  state.AveFreqOn = toggled(state.AveFreqOn);
  panel.setVisible(kAveFrIndicator, state.AveFreqOn == 1);
  state.FreqSum = 0;
  state.FreqCount = 0;
}

void pressLockKey(InstrumentState& state, WindowServices& panel) {
  state.LockOn = toggled(state.LockOn);
  panel.setVisible(kLockIndicator, state.LockOn == 1);
}

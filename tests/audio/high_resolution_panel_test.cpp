#include "audio/high_resolution_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/measurement_cycle.h"
#include "counter/analysis_window.h"
#include "support/fake_window_services.h"
#include "support/synthetic_tone.h"

namespace {

using E = PanelElement;

// The instrument as startup sets it, measuring buffers of a tone on the left channel that the
// sound input also hands, frame by frame, to the high-resolution counter's tap.
struct Instrument {
  std::unique_ptr<InstrumentState> state = std::make_unique<InstrumentState>();
  std::unique_ptr<AudioFFT> fft = std::make_unique<AudioFFT>();
  FakeWindowServices panel;
  HighResolutionCounter counter;
  HighResolutionPanel display{panel, counter, *state};
  uint64_t frame = 0;

  Instrument() {
    state->SplitLength = 16384;
    state->LevelPkpk = 1;
    fft->InitFFT();
    BuildWindowTable(*state);
    panel.texts[E::Text2] = "30";
    panel.texts[E::Text3] = "2";
    counter.frameListener().deliveryStarted(44100);
  }

  void measure(ToneSource& source, double seconds) {
    const int buffers = static_cast<int>(seconds * 44100 / kBufferFrames) + 1;
    for (int b = 0; b < buffers; ++b) {
      const std::vector<int16_t> left = source.next(kBufferFrames);
      for (int k = 0; k < kBufferFrames; ++k) {
        state->SampleBuffer[2 * k] = left[static_cast<size_t>(k)];
        state->SampleBuffer[2 * k + 1] = 0;
      }
      counter.frameListener().framesDelivered(
          frame, std::span<const int16_t>(state->SampleBuffer, kBufferSamples));
      frame += kBufferFrames;
      ASSERT_TRUE(runMeasurementCycle(*state, *fft, display));
    }
  }
};

// With high resolution off, every text of every cycle is what the cycle alone shows.
TEST(HighResolutionPanel, OffShowsTheCountersOwnReadingsExactly) {
  Instrument withPanel;
  Instrument alone;
  ToneSource a({.hertz = 1000.1234, .snrDb = 40});
  ToneSource b({.hertz = 1000.1234, .snrDb = 40});
  for (int cycle = 0; cycle < 12; ++cycle) {
    withPanel.measure(a, 0);
    const std::vector<int16_t> left = b.next(kBufferFrames);
    for (int k = 0; k < kBufferFrames; ++k) {
      alone.state->SampleBuffer[2 * k] = left[static_cast<size_t>(k)];
      alone.state->SampleBuffer[2 * k + 1] = 0;
    }
    ASSERT_TRUE(runMeasurementCycle(*alone.state, *alone.fft, alone.panel));
    EXPECT_EQ(withPanel.panel.texts, alone.panel.texts) << "cycle " << cycle;
    EXPECT_EQ(withPanel.state->FreqText.view(), alone.state->FreqText.view());
  }
}

// With high resolution on: the display, its unit and the logged text hold the reading with the
// gate's digits, as frequency or period, corrected by the clock error.
TEST(HighResolutionPanel, OnShowsTheReadingWithTheGatesDigits) {
  struct Case {
    double hertz;
    double gate;
    bool period;
    double clockPpm;
    std::string text;
    std::string unit;
  };
  const Case cases[] = {
      {1000.1234, 0.1, false, 0, "1000.123", "Hz"},  {1000.1234, 1, false, 0, "1000.1234", "Hz"},
      {1000.1234, 10, false, 0, "1000.12340", "Hz"}, {1000.1234, 1, true, 0, "999.87662", "us"},
      {500.5, 1, true, 0, "1.9980020", "ms"},        {1000.1234, 1, false, 50, "1000.1734", "Hz"},
  };
  for (const Case& c : cases) {
    Instrument instrument;
    instrument.counter.setOn(true);
    instrument.counter.setGateSeconds(c.gate);
    instrument.counter.setClockErrorPpm(c.clockPpm);
    instrument.state->PeriodMode = c.period ? 1 : 0;
    ToneSource tone({.hertz = c.hertz});
    instrument.measure(tone, c.gate + 0.2);
    EXPECT_EQ(instrument.panel.shown(E::Label36), c.text) << c.hertz << " Hz, " << c.gate << " s";
    EXPECT_EQ(instrument.panel.shown(E::Label1), c.unit);
    EXPECT_EQ(instrument.state->FreqText.view(), c.text) << "the data log's text";
  }
}

TEST(HighResolutionPanel, AveFrAveragesTheHighResolutionReadings) {
  Instrument instrument;
  instrument.counter.setOn(true);
  instrument.counter.setGateSeconds(0.1);
  instrument.state->AveFreqOn = 1;
  instrument.panel.texts[E::Text2] = "20";
  ToneSource tone({.hertz = 1000.1234, .snrDb = 30});
  instrument.measure(tone, 3);
  // Single 0.1 s readings scatter by a few mHz at 30 dB; twenty of them by about a fifth.
  EXPECT_EQ(instrument.panel.shown(E::Label36), "1000.123");
  const double shown = std::stod(instrument.panel.shown(E::Label36));
  EXPECT_NEAR(shown, 1000.1234, 1.5e-3);
}

TEST(HighResolutionPanel, NoToneShowsNoReading) {
  Instrument instrument;
  instrument.counter.setOn(true);
  ToneSource silence({.amplitude = 0});
  instrument.measure(silence, 1.2);
  EXPECT_EQ(instrument.panel.shown(E::Label36), "----");
  EXPECT_EQ(instrument.state->FreqText.view(), "----");
}

}  // namespace

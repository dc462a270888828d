// The high-resolution frequency on the real panel: its context-menu entries, the display with
// the gate's digits in a font that fits, the gate's indicator, its settings in the second
// settings file, and the timebase calibration dialog.

#include "ui/high_resolution_controls.h"

#include <QAction>
#include <QActionGroup>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <vector>

#include "audio/high_resolution_panel.h"
#include "audio/high_resolution_settings.h"
#include "audio/measurement_cycle.h"
#include "core/added_settings_file.h"
#include "counter/analysis_window.h"
#include "tests/support/fake_audio_input.h"
#include "tests/support/synthetic_tone.h"
#include "tests/ui/panel_fixture.h"
#include "ui/fitting_label.h"

namespace {

class HighResolutionControlsTest : public PanelTest {
 protected:
  HighResolutionControlsTest() {
    input.devices = {std::string("Line In (USB)")};
    state->SplitLength = 16384;
    state->LevelPkpk = 1;
    fft->InitFFT();
    BuildWindowTable(*state);
    counter.frameListener().deliveryStarted(44100);
  }

  // Measurement cycles on `seconds` of `source` on the left channel, as capture runs them.
  void measure(ToneSource& source, double seconds) {
    HighResolutionPanel display(services, counter, *state);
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

  QString display() { return child<QLabel>("Label36")->text(); }

  FakeAudioInput input;
  std::unique_ptr<AudioFFT> fft = std::make_unique<AudioFFT>();
  HighResolutionCounter counter;
  HighResolutionControls controls{*panel, counter, *state, services, input};
  uint64_t frame = 0;
};

TEST_F(HighResolutionControlsTest, MenuTurnsItOnWithTheGatesIndicator) {
  controls.applySettings();  // no settings file: off, 1 s
  const QList<QAction*> entries = panel->menu().menu()->actions();
  ASSERT_EQ(entries.size(), 3);
  EXPECT_EQ(entries[0]->text(), "High-resolution frequency");
  EXPECT_EQ(entries[1]->text(), "Gate time");
  EXPECT_EQ(entries[2]->text(), "Timebase calibration…");
  EXPECT_FALSE(entries[0]->isChecked());
  EXPECT_EQ(controls.gateEntries()->checkedAction()->text(), "1 s");
  EXPECT_FALSE(controls.indicator()->isVisibleTo(panel.get()));

  controls.onOffEntry()->trigger();
  EXPECT_TRUE(counter.on());
  EXPECT_TRUE(controls.indicator()->isVisibleTo(panel.get()));
  EXPECT_EQ(controls.indicator()->text(), "HiRes 1s");
  controls.gateEntries()->actions()[2]->trigger();
  EXPECT_EQ(counter.gateSeconds(), 10);
  EXPECT_EQ(controls.indicator()->text(), "HiRes 10s");
  // Between the trig level and Ave count legends, on their line.
  const QRect strip = controls.indicator()->geometry();
  EXPECT_GT(strip.left(), child<QLabel>("Label38")->geometry().right());
  EXPECT_LT(strip.right(), child<QLabel>("Label39")->geometry().left());
  EXPECT_EQ(strip.top(), child<QLabel>("Label38")->geometry().top());

  controls.onOffEntry()->trigger();
  EXPECT_FALSE(counter.on());
  EXPECT_FALSE(controls.indicator()->isVisibleTo(panel.get()));
}

TEST_F(HighResolutionControlsTest, DisplayShowsTheGatesDigitsInAFontThatFits) {
  controls.applySettings();
  ToneSource tone({.hertz = 1000.1234, .snrDb = 60});
  measure(tone, 0.3);
  EXPECT_EQ(display(), "1001.3") << "off: the counter's own reading";

  controls.onOffEntry()->trigger();
  controls.gateEntries()->actions()[0]->trigger();  // 0.1 s
  measure(tone, 0.3);
  EXPECT_EQ(display(), "1000.123");
  controls.gateEntries()->actions()[2]->trigger();  // 10 s: the ring already holds 0.6 s
  measure(tone, 0.5);
  EXPECT_EQ(display(), "1000.1234") << "8 digits until the gate has held 7.5 s";
  measure(tone, 10);
  EXPECT_EQ(display(), "1000.12340");

  auto* label = child<FittingLabel>("Label36");
  const QFont fitted = label->fittedFont(display());
  EXPECT_LE(QFontMetricsF(fitted).horizontalAdvance(display()), label->contentsRect().width());
  EXPECT_EQ(label->fittedFont("1001.3"), label->font()) << "a short reading keeps the font";

  controls.onOffEntry()->trigger();
  EXPECT_EQ(display(), "1001.3") << "off again: the counter's own reading at once";
}

TEST_F(HighResolutionControlsTest, SettingsComeBackFromTheSecondFile) {
  controls.applySettings();
  controls.onOffEntry()->trigger();
  controls.gateEntries()->actions()[0]->trigger();
  ASSERT_TRUE(keepClockError(state->Added, "Line In (USB)", 12.5));
  const std::string path = addedSettingsPath(settingsPath);
  ASSERT_TRUE(saveAddedSettings(state->Added, path));

  auto again = std::make_unique<InstrumentState>();
  again->Added = loadAddedSettings(path);
  RecordingCapture otherCapture(*again);
  QtWindowServices otherServices;
  TavikCounter otherPanel(*again, otherServices, &otherCapture, settingsPath);
  HighResolutionCounter otherCounter;
  HighResolutionControls otherControls(otherPanel, otherCounter, *again, otherServices, input);
  otherControls.applySettings();
  EXPECT_TRUE(otherCounter.on());
  EXPECT_TRUE(otherControls.onOffEntry()->isChecked());
  EXPECT_EQ(otherCounter.gateSeconds(), 0.1);
  EXPECT_EQ(otherControls.gateEntries()->checkedAction()->text(), "0.1 s");
  EXPECT_EQ(otherControls.indicator()->text(), "HiRes 0.1s");
  EXPECT_EQ(otherCounter.clockErrorPpm(), 12.5);
}

// A reference tone 50 ppm above the 1000 Hz the operator states: the card's clock reads as
// 50 ppm slow, and corrected by that the display reads 1000 Hz.
TEST_F(HighResolutionControlsTest, CalibrationAgainstAToneMade50PpmFast) {
  controls.applySettings();
  controls.onOffEntry()->trigger();
  TimebaseCalibrationDialog* dialog = controls.openCalibration();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->storedText(), "none");

  struct Refusal {
    const char* entry;
    const char* says;
  };
  ToneSource silence({.amplitude = 0});
  measure(silence, 0.3);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  const QSize size = dialog->size();
  const QRect box = dialog->trueFrequencyBox()->geometry();
  dialog->trueFrequencyBox()->setText("1000");
  dialog->calibrate();
  EXPECT_TRUE(dialog->status().startsWith("No tone")) << dialog->status().toStdString();
  // The message takes the room kept for it: nothing in the dialog moves.
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog->size(), size);
  EXPECT_EQ(dialog->trueFrequencyBox()->geometry(), box);

  ToneSource tone({.hertz = 1000.05, .snrDb = 60});
  measure(tone, 1.2);
  for (const Refusal& r :
       {Refusal{"abc", "Enter the true frequency"}, Refusal{"-1000", "Enter the true frequency"},
        Refusal{"1001.5", "Refused"}}) {
    dialog->trueFrequencyBox()->setText(r.entry);
    dialog->calibrate();
    EXPECT_TRUE(dialog->status().startsWith(r.says))
        << r.entry << ": " << dialog->status().toStdString();
    EXPECT_EQ(counter.clockErrorPpm(), 0) << r.entry;
  }

  dialog->trueFrequencyBox()->setText("1000");
  dialog->calibrate();
  EXPECT_EQ(dialog->status(), "Stored: clock error -50.00 ppm.");
  EXPECT_EQ(dialog->storedText(), "-50.00 ppm");
  EXPECT_NEAR(keptClockError(state->Added, "Line In (USB)"), -50, 0.01);
  measure(tone, 0.2);
  EXPECT_EQ(display(), "1000.0000");

  dialog->resetCorrection();
  EXPECT_EQ(dialog->storedText(), "none");
  EXPECT_EQ(keptClockError(state->Added, "Line In (USB)"), 0);
  measure(tone, 0.2);
  EXPECT_EQ(display(), "1000.0500");
  dialog->close();
}

}  // namespace

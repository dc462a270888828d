// The generator on the panel: "Generator…" in the context menu opens its window, its on/off
// shows the "Gen" indicator on the display, its settings and each output device's calibration
// are kept in the added settings, and it is off at every start.

#include "ui/panel_generator.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>

#include "audio/generator_player_settings.h"
#include "support/fake_audio_output.h"
#include "ui/panel_fixture.h"
#include "ui/panel_geometry.h"
#include "ui/panel_menu.h"

namespace {

class PanelGeneratorTest : public PanelTest {
 protected:
  PanelGeneratorTest() {
    output.devices = {std::string("Speakers"), std::string("Line Out")};
    generator.addToMenu(panel->menu(), panel.get());
  }

  GeneratorWindow* openFromMenu() {
    for (QAction* action : panel->menu().menu()->actions()) {
      if (action->text() == QStringLiteral("Generator\u2026")) action->trigger();
    }
    return panel->findChild<GeneratorWindow*>(QStringLiteral("GeneratorWindow"));
  }

  FakeAudioOutput output;
  GeneratorPlayer player{output};
  PanelGenerator generator{player, *state, services, *panel};
};

TEST_F(PanelGeneratorTest, TheWindowFromTheMenuTurnsTheGenIndicatorOnAndOff) {
  showPanel();
  QLabel* indicator = child<QLabel>("GeneratorIndicator");
  ASSERT_NE(indicator, nullptr);
  EXPECT_FALSE(indicator->isVisible());
  GeneratorWindow* window = openFromMenu();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());

  window->onOffButton()->click();
  EXPECT_TRUE(player.on());
  EXPECT_TRUE(output.playing());
  EXPECT_TRUE(indicator->isVisible());
  EXPECT_EQ(indicator->text(), QStringLiteral("Gen"));
  EXPECT_EQ(window->onOffButton()->text(), QStringLiteral("Output off"));
  // Wholly on the display's black glass, clear of its rounded corners and of its other texts.
  const QRect glass(kDisplayLeft + 7, kDisplayTop, kDisplayRight - kDisplayLeft - 14,
                    kDisplayBottom - kDisplayTop);
  EXPECT_TRUE(glass.contains(indicator->geometry()));
  EXPECT_GE(indicator->width(), indicator->fontMetrics().horizontalAdvance(indicator->text()));
  for (const QLabel* other : panel->findChildren<QLabel*>()) {
    if (other != indicator && glass.intersects(other->geometry())) {
      EXPECT_FALSE(other->geometry().intersects(indicator->geometry()))
          << other->objectName().toStdString();
    }
  }

  window->onOffButton()->click();
  EXPECT_FALSE(player.on());
  EXPECT_FALSE(indicator->isVisible());
  // Turned on elsewhere (a remote command), the indicator and the window follow.
  std::string error;
  ASSERT_TRUE(player.turnOn(error));
  EXPECT_TRUE(indicator->isVisible());
  EXPECT_TRUE(window->onOffButton()->isChecked());
  // The same window again, not a second one.
  EXPECT_EQ(openFromMenu(), window);
  EXPECT_EQ(panel->findChildren<GeneratorWindow*>().size(), 1);
}

TEST_F(PanelGeneratorTest, TheWindowsSettingsAreKeptAndComeBackOffAtTheNextStart) {
  GeneratorWindow* window = openFromMenu();
  ASSERT_NE(window, nullptr);
  window->waveformBox()->setCurrentIndex(1);  // square
  window->frequencyBox()->setValue(440);
  window->levelBox()->setValue(-12);
  window->channelsBox()->setCurrentIndex(3);  // right inverted
  window->deviceBox()->setCurrentIndex(1);
  window->onOffButton()->click();
  EXPECT_EQ(player.settings().waveform, Waveform::Square);
  EXPECT_EQ(player.settings().frequencyHz, 440);
  EXPECT_EQ(player.settings().levelDbfs, -12);
  EXPECT_EQ(player.settings().channels, OutputChannels::RightInverted);
  EXPECT_EQ(output.openDevice, 1);

  // The next start reads them from the record, with the generator off.
  FakeAudioOutput otherOutput;
  otherOutput.devices = output.devices;
  GeneratorPlayer next(otherOutput);
  PanelGenerator nextPanel(next, *state, services, *panel);
  nextPanel.applySettings();
  EXPECT_EQ(next.settings().waveform, Waveform::Square);
  EXPECT_EQ(next.settings().frequencyHz, 440);
  EXPECT_EQ(next.settings().levelDbfs, -12);
  EXPECT_EQ(next.settings().channels, OutputChannels::RightInverted);
  EXPECT_EQ(next.device(), 1);
  EXPECT_FALSE(next.on());
  EXPECT_FALSE(otherOutput.playing());
}

// "0 dBFS reads 2 V" for the speakers: levels in volts there, dBFS on the line output that has
// no calibration, and the speakers' calibration back when they are chosen again.
TEST_F(PanelGeneratorTest, EachOutputDeviceHasItsOwnCalibration) {
  GeneratorWindow* window = openFromMenu();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->unitBox()->isEnabled());
  window->calibrationBox()->setValue(2.0);
  EXPECT_EQ(keptOutputCalibration(state->Added, "Speakers"), 2.0);
  ASSERT_TRUE(window->unitBox()->isEnabled());
  window->unitBox()->setCurrentIndex(1);
  EXPECT_EQ(player.unit(), LevelUnit::Volts);
  window->levelBox()->setValue(0.2);
  EXPECT_NEAR(player.settings().levelDbfs, -20, 1e-6);

  window->deviceBox()->setCurrentIndex(1);
  EXPECT_FALSE(player.calibration());
  EXPECT_EQ(player.unit(), LevelUnit::Dbfs);
  EXPECT_FALSE(window->unitBox()->isEnabled());
  window->deviceBox()->setCurrentIndex(0);
  EXPECT_EQ(player.calibration(), 2.0);
  // Cleared, it is forgotten.
  window->calibrationBox()->setValue(0);
  EXPECT_FALSE(keptOutputCalibration(state->Added, "Speakers"));
  EXPECT_FALSE(player.calibration());
}

}  // namespace

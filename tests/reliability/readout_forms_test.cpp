// The soak's judge of what a display may show: the forms of each readout, and the panel that
// holds every shown readout to the settings it was composed under.

#include "soak/readout_forms.h"

#include <gtest/gtest.h>

#include <memory>

#include "soak/soak_panel.h"

namespace {

TEST(ReadoutForms, FrequencyTextsByPeriodAndWholeNumber) {
  const struct {
    const char* text;
    bool period, whole, valid;
  } cases[] = {
      {"1001.3", false, false, true},  {".0", false, false, true},
      {"1001", false, true, true},     {"", false, true, true},
      {"998.73", true, false, true},   {"2.00", true, false, true},
      {"999", true, true, true},       {"----", true, false, true},
      {"----", true, true, true},      {"----", false, false, false},
      {"0.5", false, false, false},    {"1001.30", false, false, false},
      {"1001.", false, false, false},  {"1001", false, false, false},
      {"01", false, true, false},      {"-5.0", false, false, false},
      {"998.7", true, false, false},   {"1.5", false, true, false},
      {"", false, false, false},       {"1e3", false, true, false},
      {"12.3.4", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isFrequencyReadout(c.text, c.period, c.whole), c.valid)
        << '"' << c.text << "\" period " << c.period << " whole " << c.whole;
  }
}

TEST(ReadoutForms, LevelTextsByUnit) {
  const struct {
    const char* text;
    const char* unit;
    bool valid;
  } cases[] = {
      {"682.0", "mV", true},   {".5", "mV", true},     {"1.234", "V", true},
      {"12.000", "V", true},   {"-6.02", "dBV", true}, {".00", "dBV", true},
      {"-.00", "dBV", true},   {"----", "V", true},    {"----", "dBV", true},
      {"682", "mV", false},    {"1.23", "V", false},   {"-1.234", "V", false},
      {"6.2", "dBV", false},   {"682.0", "Hz", false}, {"00.5", "mV", false},
      {"+1.00", "dBV", false}, {"", "mV", false},      {"1.234 ", "V", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isLevelReadout(c.text, c.unit), c.valid) << '"' << c.text << "\" in " << c.unit;
  }
  for (const char* unit : {"V", "mV", "dBV"}) EXPECT_TRUE(isLevelUnit(unit));
  for (const char* unit : {"", "v", "Hz", "dB"}) EXPECT_FALSE(isLevelUnit(unit));
  EXPECT_TRUE(isFrequencyUnit("Hz", false));
  EXPECT_TRUE(isFrequencyUnit("us", true));
  EXPECT_FALSE(isFrequencyUnit("ms", false));
  EXPECT_FALSE(isFrequencyUnit("Hz", true));
}

TEST(SoakPanel, HoldsEachShownReadoutToTheSettingsInForce) {
  auto state = std::make_unique<InstrumentState>();
  SoakPanel panel(*state);
  panel.checking = true;

  panel.setText(PanelElement::Label1, "Hz");
  state->FreqText.assign("1001.3");
  panel.setText(PanelElement::Label36, "1001.3");
  panel.setText(PanelElement::Label23, "mV");
  state->LevelText.assign("682.0");
  panel.setText(PanelElement::Label37, "682.0");
  EXPECT_EQ(panel.faultCount, 0);
  EXPECT_EQ(panel.coverage.fft, 1);
  EXPECT_EQ(panel.coverage.millivolts, 1);

  state->PeriodMode = 1;  // a period readout in the frequency's form and unit
  panel.setText(PanelElement::Label36, "1001.3");
  EXPECT_EQ(panel.faultCount, 1);
  state->DbvUnits = 1;  // the dBV setting with the mV caption
  panel.setText(PanelElement::Label37, "682.0");
  EXPECT_EQ(panel.faultCount, 2);
  panel.setText(PanelElement::Label23, "dB");
  EXPECT_EQ(panel.faultCount, 3);
  state->PeriodMode = 0;
  state->FreqText.assign("5.0");  // the display shows other than FreqText
  panel.setText(PanelElement::Label36, "1001.3");
  EXPECT_EQ(panel.faultCount, 4);
  ASSERT_EQ(panel.faults.size(), 4u);
  EXPECT_EQ(panel.faults[0], "frequency readout \"1001.3\" in \"Hz\" (period)");
}

}  // namespace

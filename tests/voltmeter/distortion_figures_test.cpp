/*
 * Checks how distortionFigures turns a DistortionReading and the InstrumentState into display
 * text, and how spectrumScale and levelDb/levelVolts place a level in dBFS or dBV. Figures are
 * read by index through distortionFigureText and compared as strings, so rounding and the "----"
 * placeholder are tested exactly as shown.
 */
#include "voltmeter/distortion_figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "voltmeter/magnitude_spectrum_scale.h"

namespace {

// A reading with THD at 1%: 0.01 gives "1.0000" % and -40.00 dB, and thdn 0.0100050 gives "1.0005"
// % and -40.00 dB after rounding.
DistortionReading oneKilohertz() {
  DistortionReading r;
  r.valid = true;
  r.fundamentalHz = 1000.004;
  r.fundamentalRms = 11585.24;
  r.thd = 0.01;
  r.thdn = 0.0100050;
  r.sinadDb = 39.9957;
  r.thdnA = 0.0115;
  r.sinadADb = 38.786;
  return r;
}

TEST(DistortionFigures, ReadingsAsTheCommandWritesThem) {
  auto state = std::make_unique<InstrumentState>();
  const DistortionFigures f = distortionFigures(oneKilohertz(), *state);
  // Expected text follows figure index order; 11585.24 rms reads "0.2411" in volts with CAL off,
  // and the dashes stand for a figure the reading leaves unset.
  const char* expected[] = {"1000.00", "0.2411", "1.0000", "-40.00", "1.0005",
                            "-40.00",  "40.00",  "----",   "-38.79", "38.79"};
  for (int i = 0; i < kDistortionFigureCount; ++i) {
    EXPECT_EQ(distortionFigureText(f, i), expected[i]) << kDistortionFigureNames[i];
  }
}

// Harmonics lost in the noise: THD is no number but the bound it lies below, and the window's
// caption names the harmonics it takes in.
TEST(DistortionFigures, ThdBoundReadsAsABound) {
  auto state = std::make_unique<InstrumentState>();
  DistortionReading r = oneKilohertz();
  r.thd.reset();
  // 20·log10(0.0000562) = -85.006, which rounds to "-85.01".
  r.thdUpperBound = 0.0000562;
  const DistortionFigures f = distortionFigures(r, *state);
  EXPECT_EQ(distortionFigureText(f, kThdPercent), "----");
  EXPECT_EQ(distortionFigureText(f, kThdDb), "----");
  EXPECT_EQ(distortionFigureText(f, kThdUpperBoundDb), "-85.01");
  // Passing 5 as the last harmonic makes the caption read "H2-H5".
  const std::string text = distortionSummaryText(f, 5);
  EXPECT_NE(text.find("THD H2-H5    < -85.01 dB\n"), std::string::npos) << text;
}

TEST(DistortionFigures, NoReadingAndNoCalibrationReadAsDashes) {
  auto state = std::make_unique<InstrumentState>();
  // A default reading is not valid, so every figure is dashes.
  const DistortionFigures none = distortionFigures(DistortionReading{}, *state);
  for (int i = 0; i < kDistortionFigureCount; ++i) EXPECT_EQ(distortionFigureText(none, i), "----");

  state->CalOn = 1;
  // With a zero reference only the volts figure (index 1) fails; ratio figures still read, and the
  // scale stays in dBFS.
  state->CalReference = 0;  // CAL pressed with no level
  const DistortionFigures uncalibrated = distortionFigures(oneKilohertz(), *state);
  EXPECT_EQ(distortionFigureText(uncalibrated, 1), "----");
  EXPECT_EQ(distortionFigureText(uncalibrated, 3), "-40.00");
  EXPECT_EQ(spectrumScale(*state).unit(), "dBFS");
}

// A full-scale sine is 0 dBFS; with CAL on, the level that reads 1 V on the voltmeter is 0 dBV.
TEST(SpectrumScale, FullScaleAndCalibrationPoints) {
  auto state = std::make_unique<InstrumentState>();
  // A full-scale sine of peak 32768 has this rms, and its square is the power that reads 0 dB.
  const double fullScaleRms = 32768 / std::numbers::sqrt2;
  EXPECT_NEAR(*levelDb(fullScaleRms * fullScaleRms, spectrumScale(*state)), 0, 1e-9);
  EXPECT_FALSE(levelDb(0, spectrumScale(*state)));

  const double rms = 1000;
  const auto uncalibrated = levelVolts(rms, *state);
  ASSERT_TRUE(uncalibrated);
  state->CalOn = 1;
  // Calibrating on the volts that rms 1000 reads makes that level 1 V, so 0 dBV.
  state->CalReference = *uncalibrated;
  const SpectrumScale scale = spectrumScale(*state);
  EXPECT_EQ(scale.unit(), "dBV");
  EXPECT_NEAR(*levelDb(rms * rms, scale), 0, 1e-9);
  EXPECT_NEAR(*levelVolts(rms, *state), 1, 1e-12);
}

}  // namespace

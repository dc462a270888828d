#include "ui/analysis_windows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTest>
#include <QThread>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "audio/high_resolution_counter.h"
#include "support/temp_folder.h"
#include "ui/charts/magnitude_spectrum_plot.h"
#include "ui/charts/plot_picture.h"
#include "voltmeter/distortion_analyzer.h"

namespace {

// The instrument after a cycle on a 1 kHz tone at half scale on the left channel, with its
// readouts showing 1000.0 Hz and 0.25 V.
class AnalysisWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state->WaveFormat.samplesPerSec = 44100;
    for (int k = 0; k < kBufferFrames; ++k) {
      state->SampleBuffer[2 * k] = static_cast<int16_t>(
          std::lround(16384 * std::sin(2 * std::numbers::pi * 1000 * k / 44100.0)));
    }
    state->FreqValue = 1000;
    state->FreqText.assign("1000.0");
    state->LevelVolts = 0.25;
    state->LevelText.assign("250.0");
  }
  void cycles(int count) {
    for (int i = 0; i < count; ++i) {
      seconds += 0.1;
      feed.afterCycle(*state);
    }
  }

  std::unique_ptr<InstrumentState> state = std::make_unique<InstrumentState>();
  double seconds = 0;  // a tenth of a second per cycle
  MeasurementFeed feed{[this] { return seconds; }};
  AnalysisWindows windows{feed, *state};
};

TEST_F(AnalysisWindowsTest, OneWindowOfEachAtATime) {
  windows.openSpectrum();
  MagnitudeSpectrumWindow* spectrum = windows.spectrumWindow();
  ASSERT_NE(spectrum, nullptr);
  windows.openSpectrum();
  EXPECT_EQ(windows.spectrumWindow(), spectrum);
  EXPECT_TRUE(spectrum->isVisible());

  windows.openTrend();
  TrendWindow* trend = windows.trendWindow();
  ASSERT_NE(trend, nullptr);
  windows.openTrend();
  EXPECT_EQ(windows.trendWindow(), trend);

  spectrum->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(windows.spectrumWindow(), nullptr);
  windows.openSpectrum();
  EXPECT_NE(windows.spectrumWindow(), nullptr);
}

// The feed copies a buffer only while the spectrum is wanted; the window draws the newest one,
// at most one point per pixel column, with the readings beside it.
TEST_F(AnalysisWindowsTest, SpectrumDrawsTheNewestBufferWithItsReadings) {
  cycles(1);
  EXPECT_EQ(feed.spectrumSequence(), 0u);
  windows.openSpectrum();
  MagnitudeSpectrumWindow& window = *windows.spectrumWindow();
  window.redraw();
  EXPECT_EQ(window.plot().curvePoints(), 0);
  cycles(3);
  window.redraw();
  EXPECT_GT(window.plot().curvePoints(), 100);
  EXPECT_LE(window.plot().curvePoints(), window.width());
  const QString readings = window.findChild<QLabel*>(QStringLiteral("DistortionReadings"))->text();
  EXPECT_TRUE(readings.contains(QStringLiteral("1000.0"))) << readings.toStdString();
  EXPECT_TRUE(readings.contains(QStringLiteral("dB"))) << readings.toStdString();
  EXPECT_EQ(feed.counterReading(), "1000.0 Hz");

  window.maxHoldBox().setChecked(true);
  cycles(1);
  window.redraw();
  EXPECT_GT(window.plot().curvePoints(), 100);
}

// The peak's label names the unit of the readout it shows; the cursor reads the trace at its
// frequency: the tone's level at 1 kHz, far less between the harmonics.
TEST_F(AnalysisWindowsTest, SpectrumNamesThePeriodsUnitAndReadsTheTraceAtAFrequency) {
  windows.openSpectrum();
  MagnitudeSpectrumWindow& window = *windows.spectrumWindow();
  EXPECT_FALSE(window.plot().curveAt(1000));
  state->PeriodMode = 1;
  state->FreqValue = 500;
  state->FreqText.assign("2.00");
  cycles(1);
  EXPECT_EQ(feed.counterReading(), "2.00 ms");
  state->FreqValue = 20000;
  state->FreqText.assign("50.00");
  cycles(1);
  EXPECT_EQ(feed.counterReading(), "50.00 us");

  window.redraw();
  const auto tone = window.plot().curveAt(1000);
  const auto between = window.plot().curveAt(1500);
  ASSERT_TRUE(tone && between);
  EXPECT_NEAR(tone->x(), 1000, 30);
  EXPECT_NEAR(between->x(), 1500, 40);
  EXPECT_GT(tone->y(), between->y() + 40);
  EXPECT_EQ(window.plot().curveAt(1e9)->x(), window.plot().curveAt(30000)->x());

  // The cursor's line reads the curve where the mouse is, at any height over the plot.
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.redraw();
  QWidget* viewport = window.findChild<QChartView*>()->viewport();
  auto* cursor = window.findChild<QLabel*>(QStringLiteral("SpectrumCursor"));
  const int x = viewport->width() / 2;
  QTest::mouseMove(viewport, QPoint(x, viewport->height() / 3));
  const QString high = cursor->text();
  QTest::mouseMove(viewport, QPoint(x, viewport->height() * 2 / 3));
  EXPECT_TRUE(high.startsWith(QStringLiteral("Cursor"))) << high.toStdString();
  EXPECT_EQ(cursor->text(), high);
}

// A spectrum whose bins lie far below the level axis (or hold nothing) keeps its curve inside
// the plot's frame in an SVG picture, as in the PNG: the lowest row of the curve is the same.
TEST(SpectrumPicture, TheSvgCurveStaysInsideThePlotFrameLikeThePng) {
  std::vector<double> level(2049, 1e-24);  // -240 dBFS
  level[93] = 0.125;                       // a tone at -6 dBFS
  level[500] = 0;                          // nothing
  MagnitudeSpectrumPlot plot;
  plot.resize(900, 520);
  SpectrumFrame frame;
  frame.spectrum.toneLevel = level;
  frame.spectrum.binHz = 44100.0 / 4096;
  frame.counterReading = QStringLiteral("Peak");
  plot.draw(frame);

  TempFolder folder;
  QString error;
  const QString png = QString::fromStdString(folder.file("spectrum.png"));
  const QString svg = QString::fromStdString(folder.file("spectrum.svg"));
  ASSERT_TRUE(savePlotPicture(plot, png, error)) << error.toStdString();
  ASSERT_TRUE(savePlotPicture(plot, svg, error)) << error.toStdString();
  QImage fromSvg(plot.size(), QImage::Format_RGB32);
  fromSvg.fill(Qt::white);
  QSvgRenderer renderer(svg);
  ASSERT_TRUE(renderer.isValid());
  QPainter painter(&fromSvg);
  renderer.render(&painter);
  painter.end();
  const QImage fromPng = QImage(png).scaled(plot.size()).convertToFormat(QImage::Format_RGB32);

  // The lowest row holding the curve's blue.
  const auto lowestBlue = [](const QImage& image) {
    for (int y = image.height() - 1; y >= 0; --y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.blue() > 150 && c.red() < 90 && c.green() < 130) return y;
      }
    }
    return -1;
  };
  const int pngRow = lowestBlue(fromPng);
  ASSERT_GT(pngRow, 0);
  EXPECT_LE(lowestBlue(fromSvg), pngRow + 2);
}

// The peak's label reads the tone's level wherever it lies between two bins: a -6.02 dBFS
// tone reads -6.0 dBFS, although a tone half way between bins puts 0.2 dB less in either.
TEST(SpectrumPeak, ReadsTheTonesLevelBetweenBins) {
  constexpr double kRate = 44100;
  constexpr int kPoints = DistortionAnalyzer::kShortestPoints;
  for (const double offset : {0.0, 0.25, 0.5}) {
    const double hertz = (93 + offset) * kRate / kPoints;
    std::vector<float> frames(kPoints);
    for (int n = 0; n < kPoints; ++n) {
      frames[static_cast<std::size_t>(n)] =
          static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hertz * n / kRate + 0.3));
    }
    DistortionAnalyzer analyzer;
    SpectrumFrame frame;
    frame.reading = analyzer.analyse(frames, kRate);
    frame.spectrum = analyzer.spectrum();
    frame.counterReading = QStringLiteral("Peak");
    frame.scale = spectrumScale(InstrumentState{});  // dBFS
    MagnitudeSpectrumPlot plot;
    plot.draw(frame);
    EXPECT_EQ(plot.peakLabel(), QStringLiteral("Peak  -6.0 dBFS")) << offset;
    const double strongestBin =
        std::max(frame.spectrum.toneLevel[93], frame.spectrum.toneLevel[94]);
    if (offset == 0.5) {
      EXPECT_LT(*levelDb(strongestBin, frame.scale), -6.15);
    }
  }
}

// The level axes say what they show: the level type of the trend, the spectrum's scale.
TEST_F(AnalysisWindowsTest, LevelAxesNameWhatTheyShow) {
  const auto levelTitles = [](const QWidget& window) {
    QStringList titles;
    for (const QChartView* view : window.findChildren<QChartView*>()) {
      for (const QAbstractAxis* axis : view->chart()->axes(Qt::Vertical)) {
        if (axis->titleText().startsWith(QStringLiteral("Level"))) titles << axis->titleText();
      }
    }
    return titles;
  };
  windows.openTrend();
  windows.openSpectrum();
  state->LevelPkpk = 0;
  state->LevelRms = 1;
  cycles(2);
  windows.trendWindow()->redraw();
  windows.spectrumWindow()->redraw();
  EXPECT_EQ(levelTitles(*windows.trendWindow()), QStringList{"Level (V RMS)"});
  EXPECT_EQ(levelTitles(*windows.spectrumWindow()), QStringList{"Level (dBFS)"});

  state->CalOn = 1;
  state->CalReference = 0.5;
  cycles(1);
  windows.spectrumWindow()->redraw();
  EXPECT_EQ(levelTitles(*windows.spectrumWindow()), QStringList{"Level (dBV RMS)"});
}

TEST_F(AnalysisWindowsTest, TrendRecordsFromItsOpeningAndExports) {
  cycles(2);
  EXPECT_FALSE(feed.recordingTrend());
  windows.openTrend();
  TrendWindow& window = *windows.trendWindow();
  cycles(5);
  window.redraw();
  EXPECT_EQ(window.plot().frequencyPoints(), 5);
  EXPECT_EQ(window.plot().bandPoints(), 0);  // the counter's own readings state no uncertainty
  window.spanBox().setCurrentIndex(window.spanBox().count() - 1);  // 24 h
  EXPECT_EQ(window.spanSeconds(), 24 * 3600);

  TempFolder folder;
  QString error;
  const QString csv = QString::fromStdString(folder.file("trend.csv"));
  ASSERT_TRUE(window.exportCsv(csv, error)) << error.toStdString();
  QFile file(csv);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);  // header and the one minute all five readings fell in
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("time_s,local_time,step_s,frequency_min_hz")));
  // The row's time of day, to the millisecond, with its zone: 2026-12-13T15:07:09.250+01:00.
  const QString localTime = lines[1].section(QLatin1Char(','), 1, 1);
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d$)"))
          .match(localTime)
          .hasMatch())
      << localTime.toStdString();
  EXPECT_TRUE(lines[1].contains(QStringLiteral(",1000,1000,1000,0.25,0.25,0.25")))
      << lines[1].toStdString();

  const QString png = QString::fromStdString(folder.file("trend.png"));
  ASSERT_TRUE(window.exportPicture(png, error)) << error.toStdString();
  const QImage picture(png);
  EXPECT_EQ(picture.size(), window.plot().size() * window.plot().devicePixelRatio());

  // A name without an extension gets the file's own.
  ASSERT_TRUE(window.exportPicture(QString::fromStdString(folder.file("named")), error));
  ASSERT_TRUE(window.exportCsv(QString::fromStdString(folder.file("named")), error));
  EXPECT_FALSE(QImage(QString::fromStdString(folder.file("named.png"))).isNull());
  EXPECT_TRUE(QFile::exists(QString::fromStdString(folder.file("named.csv"))));
  EXPECT_EQ(withSuffix(QStringLiteral("/a.b/trend"), QStringLiteral("png")), "/a.b/trend.png");
  EXPECT_EQ(withSuffix(QStringLiteral("trend.PNG"), QStringLiteral("png")), "trend.PNG");
  EXPECT_EQ(withSuffix(QString(), QStringLiteral("png")), "");

  EXPECT_FALSE(window.exportCsv(QString::fromStdString(folder.file("no/such/folder.csv")), error));
  EXPECT_TRUE(error.contains(QStringLiteral("no/such/folder.csv")));
}

// A 1 kHz tone with 3rd and 5th harmonics and a little hum and noise, and ten minutes of
// readings that drift, as the README's pictures show the windows; with
// TAVIK_ANALYSIS_SCREENSHOTS set to a folder (scripts/analysis-screenshots) the pictures are
// written there.
TEST_F(AnalysisWindowsTest, WindowsAsTheReadmeShowsThem) {
  uint32_t noise = 14;
  const auto tone = [&noise](int k, double drift) {
    noise = noise * 1664525u + 1013904223u;
    const double t = k / 44100.0;
    const double w = 2 * std::numbers::pi * (1000 + drift) * t;
    return 16384 * std::sin(w) + 16 * std::sin(3 * w) + 5 * std::sin(5 * w) +
           3 * std::sin(2 * std::numbers::pi * 50 * t) +
           (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 2;
  };
  windows.openSpectrum();
  windows.openTrend();
  MagnitudeSpectrumWindow& spectrum = *windows.spectrumWindow();
  TrendWindow& trend = *windows.trendWindow();
  spectrum.maxHoldBox().setChecked(true);
  trend.spanBox().setCurrentIndex(2);  // 10 min
  const int cycles = 6460;             // ten minutes of cycles
  for (int c = 0; c < cycles; ++c) {
    const double drift = 0.02 * std::sin(c / 900.0) + 0.004 * ((c * 7919) % 13 - 6) / 6.0;
    if (c >= cycles - 3) {
      for (int k = 0; k < kBufferFrames; ++k) {
        state->SampleBuffer[2 * k] = static_cast<int16_t>(std::lround(tone(k, drift)));
      }
    }
    state->FreqValue = 1000 + drift;
    state->LevelVolts = 0.2411 * (1 + 0.001 * std::cos(c / 1300.0));
    seconds += 4096 / 44100.0;
    feed.afterCycle(*state);
    if (c >= cycles - 3) spectrum.redraw();
  }
  trend.redraw();
  EXPECT_GT(spectrum.plot().curvePoints(), 100);
  EXPECT_GT(trend.plot().frequencyPoints(), 100);
  const QByteArray folder = qgetenv("TAVIK_ANALYSIS_SCREENSHOTS");
  if (folder.isEmpty()) return;
  QApplication::processEvents();
  EXPECT_TRUE(spectrum.grab().save(QString::fromUtf8(folder) + "/magnitude-spectrum.png"));
  EXPECT_TRUE(trend.grab().save(QString::fromUtf8(folder) + "/trend.png"));
}

// The spectrum reads the input's own frames from the ring: a 24-bit tone with harmonics far
// below 16 bits' floor, marked H2..H10 with their levels, and a 20 Hz tone read on the ring's
// seconds of it. With TAVIK_ANALYSIS_SCREENSHOTS set the two pictures of the README are written.
TEST_F(AnalysisWindowsTest, SpectrumReadsTheRingAndMarksTheHarmonics) {
  auto hires = std::make_unique<HighResolutionCounter>();
  feed.setHighResolution(hires.get());
  windows.openSpectrum();
  MagnitudeSpectrumWindow& spectrum = *windows.spectrumWindow();
  const QByteArray folder = qgetenv("TAVIK_ANALYSIS_SCREENSHOTS");
  struct Picture {
    const char* file;
    double hertz;
    uint32_t rate;
    int bits;
    int frames;
    double secondDbc;
  };
  const Picture pictures[] = {
      {"tone-24-bit-harmonics.png", 1000, 48000, 24, 8 * kBufferFrames, -100},
      {"tone-20-hz.png", 20, 44100, 16, 80 * kBufferFrames, -40},
  };
  for (const Picture& p : pictures) {
    AudioFrameListener& tap = hires->frameListener();
    tap.deliveryStarted(p.rate);
    std::vector<float> frames(2 * static_cast<std::size_t>(kBufferFrames));
    const double step = std::ldexp(1.0, 1 - p.bits);
    uint32_t noise = 14;  // a step of dither, as a recording has
    for (int start = 0; start < p.frames; start += kBufferFrames) {
      for (int k = 0; k < kBufferFrames; ++k) {
        const double w = 2 * std::numbers::pi * p.hertz * (start + k) / p.rate;
        const double x = 0.5 * std::sin(w) + 0.5e-5 * std::sin(2 * w + 1) +
                         0.5e-6 * std::sin(3 * w + 2) + 0.5e-7 * std::sin(5 * w);
        const double loud = p.hertz < 100 ? 0.005 * std::sin(2 * w + 1) : 0;  // -40 dBc
        noise = noise * 1664525u + 1013904223u;
        const double dither = static_cast<double>(noise >> 8) / 16777216.0 - 0.5;
        frames[2 * static_cast<std::size_t>(k)] =
            static_cast<float>(std::round((x + loud) / step + dither) * step);
      }
      tap.framesDelivered(static_cast<uint64_t>(start), std::span<const float>(frames));
    }
    state->WaveFormat.samplesPerSec = p.rate;
    state->FreqText.assign(p.hertz < 100 ? "20.00" : "1000.0");
    feed.afterCycle(*state);
    // A long analysis makes the next wait nine times its time: redraw until it has drawn.
    const uint64_t before = spectrum.drawnSequence();
    for (int tries = 0; tries < 300 && spectrum.drawnSequence() == before; ++tries) {
      spectrum.redraw();
      if (spectrum.drawnSequence() == before) QThread::msleep(10);
    }
    ASSERT_NE(spectrum.drawnSequence(), before) << p.file;
    const QStringList markers = spectrum.plot().harmonicMarkers();
    ASSERT_FALSE(markers.isEmpty()) << p.file;
    // "H2 -100.0 dBc"
    const QStringList words = markers.front().split(QLatin1Char(' '));
    ASSERT_EQ(words.size(), 3) << markers.front().toStdString();
    EXPECT_EQ(words[0], QStringLiteral("H2"));
    EXPECT_NEAR(words[1].toDouble(), p.secondDbc, 0.3) << p.file;
    if (!folder.isEmpty()) {
      QApplication::processEvents();
      EXPECT_TRUE(spectrum.grab().save(QString::fromUtf8(folder) + "/" + p.file));
    }
  }
}

// While the high-resolution counter is on, the trend's frequency is its reading: none here,
// as it has heard no frames, whatever the counter's readout says.
TEST_F(AnalysisWindowsTest, TrendTakesTheHighResolutionReadingWhileItIsOn) {
  auto hires = std::make_unique<HighResolutionCounter>();
  feed.setHighResolution(hires.get());
  TrendRing& trend = feed.trend();
  cycles(2);
  hires->setOn(true);
  cycles(3);
  const TrendStep s = trend.summary(10);
  EXPECT_EQ(s.hertz.count, 2);
  EXPECT_EQ(s.volts.count, 5);
}

TEST(PlotPicture, WritesSvgAndRefusesOtherNames) {
  TrendPlot plot;
  plot.resize(640, 400);
  TempFolder folder;
  QString error;
  const QString svg = QString::fromStdString(folder.file("plot.svg"));
  ASSERT_TRUE(savePlotPicture(plot, svg, error)) << error.toStdString();
  QFile file(svg);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("<svg"));
  EXPECT_FALSE(savePlotPicture(plot, QString::fromStdString(folder.file("plot.jpg")), error));
  EXPECT_TRUE(error.contains(QStringLiteral(".png or .svg")));
}

}  // namespace

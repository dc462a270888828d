#include "app/measure/measure_pictures.h"

#include <QString>
#include <algorithm>
#include <memory>

#include "core/instrument_state.h"
#include "ui/charts/bode_plot.h"
#include "ui/charts/magnitude_spectrum_plot.h"
#include "ui/charts/plot_picture.h"
#include "ui/charts/trend_plot.h"
#include "voltmeter/magnitude_spectrum_scale.h"

namespace {

bool save(QWidget& plot, const std::string& path, std::string& error) {
  plot.resize(kPictureWidth, kPictureHeight);
  QString problem;
  if (savePlotPicture(plot, QString::fromStdString(path), problem)) return true;
  error = problem.toStdString();
  return false;
}

bool writePlot(const MeasureOptions& options, const CycleAnalysis& analysis, std::string& error) {
  TrendPlot plot;
  plot.setWindowTitle(QStringLiteral("Frequency and level"));
  plot.setLevelType(options.level == LevelType::Rms       ? QStringLiteral("RMS")
                    : options.level == LevelType::Average ? QStringLiteral("AVE")
                                                          : QStringLiteral("pk-pk"));
  plot.resize(kPictureWidth, kPictureHeight);
  // The whole input (the last 24 hours of a longer one).
  const double span = std::clamp(analysis.seconds(), 1.0, TrendRing::kHistorySeconds);
  plot.draw(analysis.trend(), span);
  return save(plot, options.plotPath, error);
}

bool writeSpectrum(const MeasureOptions& options, const CycleAnalysis& analysis,
                   std::string& error) {
  // Only the calibration of the record counts here: dBV with --cal, dBFS without.
  auto state = std::make_unique<InstrumentState>();
  if (options.calReference) {
    state->CalOn = 1;
    state->CalReference = *options.calReference;
  }
  MagnitudeSpectrumPlot plot;
  plot.setWindowTitle(QStringLiteral("Average spectrum"));
  plot.resize(kPictureWidth, kPictureHeight);
  SpectrumFrame frame;
  frame.spectrum = analysis.averageSpectrum();
  frame.sampleRate = analysis.spectrumRate();
  frame.scale = spectrumScale(*state);
  frame.figures = analysis.averageFigures(*state);
  frame.reading = analysis.averageReading();
  frame.counterReading = QStringLiteral("Peak");
  plot.draw(frame);
  return save(plot, options.spectrumPath, error);
}

}  // namespace

bool writeMeasurePictures(const MeasureOptions& options, const CycleAnalysis& analysis,
                          std::string& error) {
  if (!options.plotPath.empty() && !writePlot(options, analysis, error)) return false;
  if (!options.spectrumPath.empty() && !writeSpectrum(options, analysis, error)) return false;
  return true;
}

bool writeResponsePicture(const ResponseTable& table, const std::string& path, std::string& error) {
  BodePlot plot;
  plot.setWindowTitle(QStringLiteral("Frequency response"));
  plot.resize(kPictureWidth, kPictureHeight);
  plot.draw(table);
  return save(plot, path, error);
}

#include "ui/trend_window.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "datalog/trend_csv.h"
#include "ui/charts/plot_picture.h"

namespace {

struct Span {
  const char* name;
  double seconds;
};
constexpr Span kSpans[] = {{"10 s", 10},  {"1 min", 60},     {"10 min", 600},
                           {"1 h", 3600}, {"6 h", 6 * 3600}, {"24 h", 24 * 3600}};

}  // namespace

QString withSuffix(const QString& path, const QString& suffix) {
  if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty()) return path;
  return path + QLatin1Char('.') + suffix;
}

TrendWindow::TrendWindow(MeasurementFeed& feed, QWidget* parent)
    : QWidget(parent, Qt::Window), feed_(feed), plot_(new TrendPlot), span_(new QComboBox) {
  setObjectName(QStringLiteral("TrendWindow"));
  setWindowTitle(QStringLiteral("Trend"));
  for (const Span& s : kSpans) span_->addItem(QLatin1String(s.name), s.seconds);
  span_->setObjectName(QStringLiteral("TrendSpan"));
  auto* csv = new QPushButton(QStringLiteral("Export CSV…"));
  auto* png = new QPushButton(QStringLiteral("Export PNG…"));
  auto* controls = new QHBoxLayout;
  controls->addWidget(span_);
  controls->addStretch(1);
  controls->addWidget(csv);
  controls->addWidget(png);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(plot_, 1);
  layout->addLayout(controls);
  connect(csv, &QPushButton::clicked, this, &TrendWindow::askAndExportCsv);
  connect(png, &QPushButton::clicked, this, &TrendWindow::askAndExportPicture);
  connect(span_, &QComboBox::currentIndexChanged, this, &TrendWindow::redraw);
  feed_.trend();  // recording starts now
  timer_.setInterval(kRedrawMilliseconds);
  connect(&timer_, &QTimer::timeout, this, &TrendWindow::redraw);
  timer_.start();
  resize(860, 520);
}

double TrendWindow::spanSeconds() const {
  return span_->currentData().toDouble();
}

void TrendWindow::redraw() {
  if (feed_.trendSequence() == drawn_ && spanSeconds() == drawnSpan_) return;
  drawn_ = feed_.trendSequence();
  drawnSpan_ = spanSeconds();
  const std::string_view type = feed_.trendLevelType();
  plot_->setLevelType(QString::fromLatin1(type.data(), static_cast<qsizetype>(type.size())));
  plot_->draw(feed_.trend(), drawnSpan_);
}

bool TrendWindow::exportCsv(const QString& name, QString& error) {
  const QString path = withSuffix(name, QStringLiteral("csv"));
  std::FILE* out = std::fopen(path.toLocal8Bit().constData(), "w");
  if (out == nullptr) {
    error = QStringLiteral("Cannot write %1").arg(path);
    return false;
  }
  const bool written =
      writeTrendCsv(feed_.trend(), spanSeconds(), out, feed_.trendWallClockStart());
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    error = QStringLiteral("The readings could not all be written to %1").arg(path);
    return false;
  }
  return true;
}

bool TrendWindow::exportPicture(const QString& name, QString& error) {
  return savePlotPicture(*plot_, withSuffix(name, QStringLiteral("png")), error);
}

void TrendWindow::askAndExportCsv() {
  const QString path =
      withSuffix(QFileDialog::getSaveFileName(this, QStringLiteral("Export readings"), QString(),
                                              QStringLiteral("CSV (*.csv)")),
                 QStringLiteral("csv"));
  if (path.isEmpty()) return;
  QString error;
  if (!exportCsv(path, error)) QMessageBox::warning(this, windowTitle(), error);
}

void TrendWindow::askAndExportPicture() {
  const QString path =
      withSuffix(QFileDialog::getSaveFileName(this, QStringLiteral("Export picture"), QString(),
                                              QStringLiteral("PNG (*.png)")),
                 QStringLiteral("png"));
  if (path.isEmpty()) return;
  QString error;
  if (!exportPicture(path, error)) QMessageBox::warning(this, windowTitle(), error);
}

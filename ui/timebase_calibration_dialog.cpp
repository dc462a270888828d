#include "ui/timebase_calibration_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "counter/timebase_correction.h"

namespace {

constexpr int kRefreshMs = 250;

QString hertzText(double hertz) {
  return QString::number(hertz, 'f', 4) + QStringLiteral(" Hz");
}

QString ppmText(double ppm) {
  return (ppm >= 0 ? QStringLiteral("+") : QString()) + QString::number(ppm, 'f', 2) +
         QStringLiteral(" ppm");
}

}  // namespace

TimebaseCalibrationDialog::TimebaseCalibrationDialog(TimebaseCalibrationTarget target,
                                                     QWidget* parent)
    : QDialog(parent),
      target_(std::move(target)),
      device_(new QLabel(this)),
      reading_(new QLabel(this)),
      stored_(new QLabel(this)),
      trueFrequency_(new QLineEdit(this)),
      status_(new QLabel(this)),
      refresher_(new QTimer(this)) {
  setWindowTitle(QStringLiteral("Timebase calibration"));
  setObjectName(QStringLiteral("TimebaseCalibration"));
  trueFrequency_->setObjectName(QStringLiteral("TrueFrequency"));
  trueFrequency_->setPlaceholderText(QStringLiteral("e.g. 1000.000"));
  status_->setObjectName(QStringLiteral("Status"));
  status_->setWordWrap(true);
  // Room for a message of up to three lines from the start, so that one appearing moves
  // nothing; the dialog's width stays what the explanation above needs.
  status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  status_->setMinimumHeight(3 * status_->fontMetrics().lineSpacing());
  setMinimumWidth(fontMetrics().averageCharWidth() * 60);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Input device:"), device_);
  form->addRow(QStringLiteral("Present reading:"), reading_);
  form->addRow(QStringLiteral("Stored clock error:"), stored_);
  form->addRow(QStringLiteral("True frequency (Hz):"), trueFrequency_);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* calibrate =
      buttons->addButton(QStringLiteral("Calibrate"), QDialogButtonBox::ActionRole);
  calibrate->setObjectName(QStringLiteral("Calibrate"));
  QPushButton* reset = buttons->addButton(QStringLiteral("Reset"), QDialogButtonBox::ResetRole);
  reset->setObjectName(QStringLiteral("Reset"));
  buttons->addButton(QDialogButtonBox::Close);
  connect(calibrate, &QPushButton::clicked, this, &TimebaseCalibrationDialog::calibrate);
  connect(reset, &QPushButton::clicked, this, &TimebaseCalibrationDialog::resetCorrection);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(trueFrequency_, &QLineEdit::returnPressed, this, &TimebaseCalibrationDialog::calibrate);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(
      QStringLiteral("Feed a signal whose frequency you trust, let the gate fill, then enter "
                     "its true frequency. High-resolution readings on this input are corrected "
                     "by the clock error from then on."),
      this));
  layout->itemAt(0)->widget()->setProperty("wordWrap", true);
  layout->addLayout(form);
  layout->addWidget(status_);
  layout->addWidget(buttons);

  connect(refresher_, &QTimer::timeout, this, &TimebaseCalibrationDialog::refresh);
  refresher_->start(kRefreshMs);
  refresh();
}

void TimebaseCalibrationDialog::refresh() {
  device_->setText(QString::fromStdString(target_.deviceName()));
  const auto hertz = target_.uncorrectedHertz();
  const double ppm = target_.storedPpm();
  if (!target_.highResolutionOn()) {
    reading_->setText(QStringLiteral("high resolution is off"));
  } else if (hertz) {
    reading_->setText(hertzText(correctedForClock(*hertz, ppm)));
  } else {
    reading_->setText(QStringLiteral("no tone (----)"));
  }
  stored_->setText(ppm == 0 ? QStringLiteral("none") : ppmText(ppm));
}

void TimebaseCalibrationDialog::say(const QString& text) {
  status_->setText(text);
  refresh();
}

void TimebaseCalibrationDialog::calibrate() {
  if (!target_.highResolutionOn()) {
    say(
        QStringLiteral("Turn on High-resolution frequency first: the calibration needs its "
                       "reading."));
    return;
  }
  const QString entry = trueFrequency_->text().trimmed();
  bool number = false;
  const double trueHertz = QLocale::c().toDouble(entry, &number);
  if (!number || !std::isfinite(trueHertz) || trueHertz <= 0) {
    say(
        QStringLiteral("Enter the true frequency in hertz, a number above 0 (\".\" as the "
                       "decimal point)."));
    return;
  }
  const auto measured = target_.uncorrectedHertz();
  if (!measured) {
    say(
        QStringLiteral("No tone is being measured: start capture with a steady reference tone "
                       "on the selected channel and wait for a reading."));
    return;
  }
  const auto ppm = clockErrorPpm(*measured, trueHertz);
  if (!ppm) {
    const double off = (trueHertz / *measured - 1) * 1e6;
    say(QStringLiteral("Refused: the input reads %1, which is %2 from %3: more than a sound "
                       "card's clock is off (1000 ppm). Check the reference and the "
                       "frequency entered.")
            .arg(hertzText(*measured), ppmText(off), hertzText(trueHertz)));
    return;
  }
  if (!target_.store(*ppm)) {
    say(QStringLiteral("The clock error could not be stored for this device."));
    return;
  }
  say(QStringLiteral("Stored: clock error %1.").arg(ppmText(*ppm)));
}

void TimebaseCalibrationDialog::resetCorrection() {
  target_.reset();
  say(QStringLiteral("The clock error is reset: readings are no longer corrected."));
}

QString TimebaseCalibrationDialog::status() const {
  return status_->text();
}
QString TimebaseCalibrationDialog::storedText() const {
  return stored_->text();
}
QString TimebaseCalibrationDialog::readingText() const {
  return reading_->text();
}

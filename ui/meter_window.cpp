#include "ui/meter_window.h"

#include <QComboBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "voltmeter/magnitude_spectrum_scale.h"

namespace {

constexpr int kRefreshMs = 200;
constexpr double kSampleUnits = 32768;

// `value` with the decimals down to the first significant digit of `uncertainty` (within 0..6).
QString withUncertainty(double value, double uncertainty) {
  int decimals = 6;
  if (uncertainty > 0) {
    decimals = std::clamp(-static_cast<int>(std::floor(std::log10(uncertainty))), 0, 6);
  }
  return QStringLiteral("%1 ± %2")
      .arg(value, 0, 'f', decimals)
      .arg(std::max(uncertainty, std::pow(10.0, -decimals)), 0, 'f', decimals);
}

QString volts(std::optional<double> value) {
  return value ? QString::number(*value, 'f', 4) + QStringLiteral(" V") : QStringLiteral("----");
}

}  // namespace

MeterWindow::MeterWindow(Kind kind, RemoteMeters& meters, const ReadingCount& readings,
                         const InstrumentState& state)
    : kind_(kind), meters_(meters), readings_(readings), state_(state), text_(new QLabel(this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(kind == Kind::GainPhase ? QStringLiteral("Gain and phase")
                                         : QStringLiteral("Intermodulation"));
  auto* layout = new QVBoxLayout(this);
  if (kind == Kind::Intermodulation) {
    auto* choice = new QComboBox(this);
    choice->addItems({QStringLiteral("SMPTE / DIN: 60 Hz + 7 kHz, 4:1"),
                      QStringLiteral("CCIF: 19 + 20 kHz, 1:1")});
    connect(choice, &QComboBox::currentIndexChanged, this, [this](int index) {
      standard_ = index == 1 ? ImdStandard::Ccif : ImdStandard::Smpte;
      refresh();
    });
    layout->addWidget(choice);
  }
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  text_->setMinimumWidth(320);
  layout->addWidget(text_);
  connect(&timer_, &QTimer::timeout, this, &MeterWindow::refresh);
  timer_.start(kRefreshMs);
  refresh();
}

void MeterWindow::refresh() {
  text_->setText(kind_ == Kind::GainPhase ? gainPhaseText() : imdText());
}

QString MeterWindow::gainPhaseText() {
  const GainPhaseReading& g = meters_.gainPhase(readings_.completed);
  if (!g.present()) {
    return QStringLiteral("No reading: %1")
        .arg(QString::fromUtf8(gainPhaseProblemText(g.problem).data(),
                               static_cast<int>(gainPhaseProblemText(g.problem).size())));
  }
  return QStringLiteral("At %1 Hz\nLeft   %2\nRight  %3\nGain   %4 dB\nPhase  %5°")
      .arg(g.hertz, 0, 'f', 2)
      .arg(volts(levelVolts(g.leftRms * kSampleUnits, state_)))
      .arg(volts(levelVolts(g.rightRms * kSampleUnits, state_)))
      .arg(withUncertainty(g.gainDb, g.gainUncertaintyDb))
      .arg(withUncertainty(g.phaseDegrees, g.phaseUncertaintyDegrees));
}

QString MeterWindow::imdText() {
  const ImdReading& r = meters_.intermodulation(readings_.completed, standard_);
  if (!r.present()) {
    const std::string_view why = imdProblemText(r.problem, imdSettings(standard_));
    return QStringLiteral("No reading: %1")
        .arg(QString::fromUtf8(why.data(), static_cast<int>(why.size())));
  }
  return QStringLiteral("IMD  %1 %   %2 dB\n2nd order  %3 dB\n3rd order  %4 dB")
      .arg(r.percent(), 0, 'f', 5)
      .arg(r.db(), 0, 'f', 2)
      .arg(20 * std::log10(r.secondOrder), 0, 'f', 2)
      .arg(20 * std::log10(r.thirdOrder), 0, 'f', 2);
}

MeterWindows::~MeterWindows() {
  delete gainPhase_.data();
  delete intermodulation_.data();
}

MeterWindow* MeterWindows::open(MeterWindow::Kind kind) {
  QPointer<MeterWindow>& slot =
      kind == MeterWindow::Kind::GainPhase ? gainPhase_ : intermodulation_;
  if (slot.isNull()) slot = new MeterWindow(kind, meters_, readings_, state_);
  slot->show();
  slot->raise();
  return slot.data();
}

void MeterWindows::addToMenu(PanelMenu& menu) {
  menu.addAction(QStringLiteral("Gain and phase…"), [this] { open(MeterWindow::Kind::GainPhase); });
  menu.addAction(QStringLiteral("Intermodulation…"),
                 [this] { open(MeterWindow::Kind::Intermodulation); });
}

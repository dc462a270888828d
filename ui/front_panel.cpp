#include "ui/front_panel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <array>
#include <optional>

#include "audio/panel_key.h"
#include "audio/panel_key_table.h"
#include "core/program_steps.h"
#include "datalog/data_log.h"
#include "ui/display_table.h"
#include "ui/drag_strip.h"
#include "ui/fitting_label.h"
#include "ui/hot_spot.h"
#include "ui/panel_geometry.h"

// The faceplate picture and the icon are compiled into the ui library (ui/faceplate.qrc).
static void initFaceplateResource() {
  Q_INIT_RESOURCE(faceplate);
}

namespace {

// Point sizes of the panel's fonts as pixels at 96 dots per inch, so that the layout is the
// same whatever the screen's resolution.
constexpr int kPixels8_25pt = 11;
constexpr int kPixels9_75pt = 13;
constexpr int kPixels12pt = 16;
constexpr int kPixels24pt = 32;

const QColor kAmber(255, 192, 128);
const QColor kLight(255, 224, 192);
const QColor kXKeyBack(236, 232, 227);

QFont panelFont(const char* family, int pixelSize, bool bold) {
  QFont font(QString::fromLatin1(family));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

QFont defaultFont() {
  return panelFont("MS Sans Serif", kPixels8_25pt, false);
}

QFont fontOf(FontKind kind) {
  switch (kind) {
    case FontKind::Default:
      return defaultFont();
    case FontKind::Readout:
      return panelFont("Arial", kPixels24pt, false);
    case FontKind::UnitCaption:
      return panelFont("MS Sans Serif", kPixels12pt, true);
  }
  return defaultFont();
}

QString qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void paint(QWidget* widget, QColor text, QColor back) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Window, back);
  palette.setColor(QPalette::Base, back);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

}  // namespace

void TavikCounter::installFontSubstitutes() {
  QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

TavikCounter::TavikCounter(InstrumentState& state, QtWindowServices& services,
                           CaptureControl* capture, std::string settingsPath, QWidget* parent)
    : QWidget(parent), state_(state), services_(services), capture_(capture) {
  initFaceplateResource();
  // EXIT saves the settings where they were loaded from; a path too long for the record
  // leaves it empty, and EXIT saves nothing.
  state_.SettingsPath.assign(settingsPath);
  installFontSubstitutes();

  setObjectName(QStringLiteral("TavikCounter"));
  // A frameless tool window stays out of the taskbar; it still counts as a window whose closing
  // can end the program.
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_QuitOnClose, true);
  setWindowTitle(QStringLiteral("Tavik Counter"));
  setWindowIcon(QIcon(QStringLiteral(":/icon.png")));
  setFixedSize(kPanelWidth, kPanelHeight);
  setFont(defaultFont());
  paint(this, Qt::black, Qt::black);
  faceplate_.load(QStringLiteral(":/faceplate.jpg"));

  buildDisplay();
  buildEditBoxes();
  buildKeys();
  services_.setMainWindow(this);
  services_.setHelpWindowOpener([this] { emit helpRequested(); });

  timer1_.setObjectName(QStringLiteral("Timer1"));
  timer1_.setParent(this);
  timer1_.setInterval(1000);
  connect(&timer1_, &QTimer::timeout, this, [this] {
    if (!services_.programEnded()) logTimerTick(state_);
  });
  timer1_.start();
}

void TavikCounter::buildDisplay() {
  for (const DisplayPlace& place : kDisplayTable) {
    // The frequency display shows long high-resolution readings too: its font fits the text.
    auto* label = place.controlName == "Label36" ? new FittingLabel(this) : new QLabel(this);
    label->setObjectName(qs(place.controlName));
    label->setGeometry(place.x, place.y, place.width, place.height);
    label->setTextFormat(Qt::PlainText);
    label->setFont(fontOf(place.font));
    label->setAlignment(place.alignment);
    label->setText(qs(place.text));
    paint(label, place.amber ? kAmber : kLight, Qt::black);
    label->setVisible(place.visible);
    if (const auto element = panelElementNamed(place.controlName)) {
      services_.addLabel(*element, label);
    }
  }
}

void TavikCounter::buildEditBoxes() {
  // Text2 (AVE COUNT) comes first in the tab order, then Text3 (trig level).
  QLineEdit* previous = nullptr;
  for (const EditBoxPlace& box : kEditBoxTable) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(qs(panelElementName(box.element)));
    edit->setGeometry(box.x, box.y, box.width, box.height);
    edit->setFrame(false);
    edit->setTextMargins(0, 0, 0, 0);
    edit->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    edit->setFont(defaultFont());
    edit->setText(qs(box.text));
    paint(edit, kLight, Qt::black);
    services_.addEditBox(box.element, edit);
    if (previous != nullptr) setTabOrder(previous, edit);
    previous = edit;
  }
}

void TavikCounter::buildKeys() {
  for (const PanelKeyRow& row : kPanelKeyTable) {
    auto* spot = new HotSpot(this);
    spot->setObjectName(qs(row.controlName));
    spot->setGeometry(row.x, row.y, row.width, row.height);
    connect(spot, &HotSpot::clicked, this,
            [this, key = row.key] { pressPanelKey(key, state_, services_, capture_); });
  }

  // EXIT is no key drawn on the faceplate: the panel shows its "X" on the metal.
  auto* exitKey = findChild<HotSpot*>(qs(panelKeyRow(PanelKey::Exit).controlName));
  exitKey->setFont(panelFont("MS Sans Serif", kPixels9_75pt, true));
  exitKey->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  exitKey->setText(qs(panelKeyRow(PanelKey::Exit).legend));
  paint(exitKey, QApplication::palette().color(QPalette::ButtonText), kXKeyBack);

  auto* strip = new DragStrip(state_, this);
  strip->setObjectName(QStringLiteral("Label35"));
  strip->setGeometry(kTitleStripX, kTitleStripY, kTitleStripWidth, kTitleStripHeight);
}

void TavikCounter::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  painter.drawPixmap(0, 0, faceplate_);
}

void TavikCounter::closeEvent(QCloseEvent* event) {
  if (!services_.programEnded()) {
    onMainWindowClosing(state_, services_, [this] {
      if (capture_ != nullptr) capture_->stopCapture();
    });
  }
  event->accept();
}

void TavikCounter::contextMenuEvent(QContextMenuEvent* event) {
  if (services_.programEnded() || !menu_.open(event->globalPos())) event->ignore();
}

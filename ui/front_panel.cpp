#include "ui/front_panel.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QShortcut>
#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "audio/panel_key.h"
#include "audio/panel_key_table.h"
#include "core/program_steps.h"
#include "datalog/data_log.h"
#include "ui/display_table.h"
#include "ui/drag_strip.h"
#include "ui/fitting_label.h"
#include "ui/hot_spot.h"
#include "ui/key_descriptions.h"
#include "ui/panel_geometry.h"
#include "ui/readout_words.h"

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

// The keys in the faceplate's reading order, row by row from the top, left to right in a row,
// then the X: a key belongs to the row of its centre, rows kRowPitch pixels apart.
std::vector<const PanelKeyRow*> keysInReadingOrder() {
  constexpr int kRowPitch = 32;
  std::vector<const PanelKeyRow*> rows;
  for (const PanelKeyRow& row : kPanelKeyTable) {
    if (row.drawn) rows.push_back(&row);
  }
  const auto place = [](const PanelKeyRow* row) {
    return std::pair((row->y + row->height / 2) / kRowPitch, row->x);
  };
  std::sort(rows.begin(), rows.end(),
            [&](const PanelKeyRow* a, const PanelKeyRow* b) { return place(a) < place(b); });
  rows.push_back(&panelKeyRow(PanelKey::Exit));
  return rows;
}

// A key's tooltip: its name, what it does and its shortcut.
QString keyToolTip(const KeyDescription& key) {
  QString tip = qs(key.name) + QStringLiteral(": ") + qs(key.does);
  if (!key.shortcut.empty()) tip += QStringLiteral(" (") + qs(key.shortcut) + QStringLiteral(")");
  return tip;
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
  // Drawn at twice the resolution for a screen at twice the scale (or more).
  faceplate2x_.load(QStringLiteral(":/faceplate@2x.jpg"));
  faceplate2x_.setDevicePixelRatio(2);

  buildDisplay();
  buildEditBoxes();
  buildKeys();
  buildShortcuts();
  describeReadouts();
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
    const bool trigLevel = box.element == kTrigLevelBox;
    edit->setAccessibleName(trigLevel ? QStringLiteral("Trig level") : QStringLiteral("Ave count"));
    edit->setAccessibleDescription(
        trigLevel ? QStringLiteral("Trigger level of pulse counting, percent, 1 to 100")
                  : QStringLiteral("Readings averaged by Ave and Smooth, 1 to 1000"));
    edit->setToolTip(edit->accessibleDescription());
    services_.addEditBox(box.element, edit);
  }
}

void TavikCounter::buildKeys() {
  HotSpot::installAccessibility();
  for (const PanelKeyRow& row : kPanelKeyTable) {
    auto* spot = new HotSpot(this);
    spot->setObjectName(qs(row.controlName));
    spot->setGeometry(row.x, row.y, row.width, row.height);
    const KeyDescription& description = keyDescription(row.key);
    spot->setAccessibleName(qs(description.name));
    spot->setAccessibleDescription(keyToolTip(description));
    spot->setToolTip(keyToolTip(description));
    connect(spot, &HotSpot::clicked, this,
            [this, key = row.key] { pressPanelKey(key, state_, services_, capture_); });
  }

  // Tab walks the boxes of the display (AVE COUNT first), then the keys as they are read; the
  // focus starts on START, so that a stray key press never empties a box.
  QWidget* previous = elementWidget(kAveCountBox);
  setTabOrder(previous, elementWidget(kTrigLevelBox));
  previous = elementWidget(kTrigLevelBox);
  for (const PanelKeyRow* row : keysInReadingOrder()) {
    QWidget* key = findChild<HotSpot*>(qs(row->controlName));
    setTabOrder(previous, key);
    previous = key;
  }
  findChild<HotSpot*>(qs(panelKeyRow(PanelKey::Start).controlName))->setFocus();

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

void TavikCounter::buildShortcuts() {
  for (const KeyDescription& description : kKeyDescriptions) {
    if (description.shortcut.empty()) continue;
    auto* key = findChild<HotSpot*>(qs(panelKeyRow(description.key).controlName));
    auto* shortcut = new QShortcut(QKeySequence(qs(description.shortcut)), this);
    connect(shortcut, &QShortcut::activated, key, &HotSpot::press);
  }
  // An edit box with the focus keeps Ctrl+C for its own text.
  auto* copy = new QShortcut(QKeySequence::Copy, this);
  connect(copy, &QShortcut::activated, this,
          [this] { QApplication::clipboard()->setText(readingsText()); });
}

QWidget* TavikCounter::elementWidget(PanelElement element) const {
  return findChild<QWidget*>(qs(panelElementName(element)));
}

QString TavikCounter::labelText(PanelElement element) const {
  const auto* label = findChild<QLabel*>(qs(panelElementName(element)));
  return label != nullptr ? label->text() : QString();
}

QString TavikCounter::readingsText() const {
  return QString::fromStdString(readingsAsText(
      labelText(kFrequencyDisplay).toStdString(), labelText(kFrequencyUnit).toStdString(),
      labelText(kLevelDisplay).toStdString(), labelText(kLevelUnit).toStdString(),
      labelText(kLevelTypeCaption).toStdString()));
}

// The two readouts say their reading with its unit to a screen reader, and their tooltips name
// the input they measure.
void TavikCounter::describeReadouts() {
  auto* frequency = elementWidget(kFrequencyDisplay);
  auto* level = elementWidget(kLevelDisplay);
  frequency->setAccessibleDescription(QStringLiteral("The counter's frequency or period reading"));
  level->setAccessibleDescription(QStringLiteral("The voltmeter's level reading"));
  const auto describe = [this, frequency, level] {
    frequency->setAccessibleName(QString::fromStdString(spokenFrequency(
        labelText(kFrequencyDisplay).toStdString(), labelText(kFrequencyUnit).toStdString())));
    level->setAccessibleName(QString::fromStdString(
        spokenLevel(labelText(kLevelDisplay).toStdString(), labelText(kLevelUnit).toStdString(),
                    labelText(kLevelTypeCaption).toStdString())));
  };
  describe();
  services_.setTextListener([describe](PanelElement element) {
    if (element == kFrequencyDisplay || element == kFrequencyUnit || element == kLevelDisplay ||
        element == kLevelUnit || element == kLevelTypeCaption) {
      describe();
    }
  });
  frequency->installEventFilter(this);
  level->installEventFilter(this);
}

void TavikCounter::setInputNamer(std::function<std::string()> inputName) {
  inputName_ = std::move(inputName);
}

bool TavikCounter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
    const std::string name = inputName_ ? inputName_() : std::string();
    auto* readout = static_cast<QWidget*>(watched);
    readout->setToolTip(readout->accessibleDescription() + QStringLiteral("\nInput: ") +
                        (name.empty() ? QStringLiteral("none chosen") : qs(name)));
  }
  return QWidget::eventFilter(watched, event);
}

void TavikCounter::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  const bool sharp = devicePixelRatioF() > 1.0 && !faceplate2x_.isNull();
  painter.drawPixmap(0, 0, sharp ? faceplate2x_ : faceplate_);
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

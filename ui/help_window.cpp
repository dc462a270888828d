#include "ui/help_window.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <string_view>

#include "audio/device_list.h"
#include "ui/help_text.h"
#include "ui/window_placement.h"

namespace {

constexpr int kClientWidth = 509;
constexpr int kClientHeight = 376;
// "MS Sans Serif" 8.25 pt at 96 dots per inch.
constexpr int kDefaultFontPixels = 11;
// The smallest instruction text tried: still readable when no larger size fits.
constexpr int kSmallestFontPixels = 6;

constexpr std::string_view kInstruction =
    "Double-click on the recording device of your choice. The program will remeber this device "
    "as it's default the next time you launch the application.";

// Whether the label's whole text, wrapped at word boundaries, fits inside its rectangle.
bool textFits(const QLabel& label) {
  const QRect room = label.contentsRect();
  const QRect needed = QFontMetrics(label.font())
                           .boundingRect(room, Qt::TextWordWrap | label.alignment(), label.text());
  return room.contains(needed);
}

// The window's font is measured on the machine it runs on (the substitute for "MS Sans Serif"
// may be wider): the instruction keeps that font if its text fits, otherwise the largest pixel
// size that fits.
void fitTextToLabel(QLabel& label) {
  QFont font = label.font();
  for (int pixels = font.pixelSize(); pixels > kSmallestFontPixels && !textFits(label); --pixels) {
    font.setPixelSize(pixels - 1);
    label.setFont(font);
  }
}

// The device list's selection handler runs for a real choice only: a click, a double-click, an
// arrow key or Enter on an entry. The current row that the list takes by itself when the
// keyboard focus enters it with no entry selected chooses nothing.
void connectDeviceChoice(QListWidget& list, InstrumentState& state) {
  QObject::connect(&list, &QListWidget::itemSelectionChanged, &list, [&list, &state] {
    const QList<QListWidgetItem*> chosen = list.selectedItems();
    if (!chosen.isEmpty()) onDeviceListClick(state, list.row(chosen.front()));
  });
  QObject::connect(&list, &QListWidget::itemActivated, &list,
                   [](QListWidgetItem* item) { item->setSelected(true); });
}

}  // namespace

Helpnow::Helpnow(AudioInput& input, InstrumentState& state, QtWindowServices& services)
    : QWidget(nullptr, Qt::Window),
      list1_(new QListWidget(this)),
      label1_(new QLabel(this)),
      text1_(new QPlainTextEdit(this)) {
  setObjectName(QStringLiteral("Helpnow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Configure and Help for the QX-7150"));
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(kDefaultFontPixels);
  setFont(font);
  resize(kClientWidth, kClientHeight);

  // Placed by hand, without a layout: resizing moves and stretches nothing.
  list1_->setObjectName(QStringLiteral("List1"));
  list1_->setGeometry(8, 8, 241, 56);
  list1_->setSelectionMode(QAbstractItemView::SingleSelection);
  list1_->setSortingEnabled(false);

  label1_->setObjectName(QStringLiteral("Label1"));
  label1_->setGeometry(256, 16, 241, 49);
  label1_->setWordWrap(true);
  label1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label1_->setText(QString::fromUtf8(kInstruction.data(), kInstruction.size()));
  fitTextToLabel(*label1_);

  text1_->setObjectName(QStringLiteral("Text1"));
  text1_->setGeometry(0, 72, 505, 297);
  text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text1_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  text1_->setTabChangesFocus(true);  // Tab moves on to the list; it types no tab character
  QPalette colours = text1_->palette();
  colours.setColor(QPalette::Base, Qt::black);
  colours.setColor(QPalette::Text, QColor(255, 224, 192));
  text1_->setPalette(colours);

  // Tab order: the help text first, then the list; the label takes no focus.
  setTabOrder(text1_, list1_);
  text1_->setFocus();

  load(input, state, services);
}

void Helpnow::load(AudioInput& input, InstrumentState& state, QtWindowServices& services) {
  // List1_Click: the mouse, the keyboard and the preselection all choose the device.
  services.setDeviceList(list1_, [&state](int index) { onDeviceListClick(state, index); });
  connectDeviceChoice(*list1_, state);
  fillDeviceList(input, state, services);

  // The text box keeps its own line breaks for the CR LF that join the help text's lines.
  const QString text =
      QString::fromStdString(helpText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text1_->setPlainText(text);
}

HelpWindowOpener::HelpWindowOpener(AudioInput& input, InstrumentState& state,
                                   QtWindowServices& services)
    : input_(input), state_(state), services_(services) {}

HelpWindowOpener::~HelpWindowOpener() {
  delete window_.data();
}

void HelpWindowOpener::open() {
  if (window_.isNull()) {
    window_ = new Helpnow(input_, state_, services_);
    // Beside the panel, wholly on its screen.
    placeWindow(*window_);
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
}

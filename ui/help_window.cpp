#include "ui/help_window.h"

#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <string_view>

#include "audio/device_list.h"
#include "ui/help_text.h"

namespace {

constexpr int kClientWidth = 509;
constexpr int kClientHeight = 376;
// "MS Sans Serif" 8.25 pt at 96 dots per inch.
constexpr int kDefaultFontPixels = 11;

constexpr std::string_view kInstruction =
    "Double-click on the recording device of your choice. The program will remeber this device "
    "as it's default the next time you launch the application.";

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

  text1_->setObjectName(QStringLiteral("Text1"));
  text1_->setGeometry(0, 72, 505, 297);
  text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text1_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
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
  connect(list1_, &QListWidget::currentRowChanged, this,
          [&state](int row) { onDeviceListClick(state, row); });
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
  if (window_.isNull()) window_ = new Helpnow(input_, state_, services_);
  window_->show();
  window_->raise();
  window_->activateWindow();
}

#include "ui/panel_remote.h"

#include <cstdio>
#include <string>

#include "core/added_settings.h"
#include "ui/panel_menu.h"

namespace {

// The remote control's settings in the added functions' file.
constexpr AddedBool kRemoteOn{"remote.on", false};
constexpr AddedInt kRemotePort{"remote.port", kScpiPort, 1, 65535};

// The indicator's place in the display window: on the row of the boxes, between the trig
// level's caption and the high-resolution indicator, clear of the window's rounded corners.
constexpr int kIndicatorX = 176, kIndicatorY = 82, kIndicatorWidth = 30, kIndicatorHeight = 17;

}  // namespace

PanelRemote::PanelRemote(RemoteInstrument instrument, QWidget& display)
    : QObject(&display),
      instrument_(instrument),
      server_(instrument, this),
      indicator_(new QLabel(&display)) {
  indicator_->setObjectName(QStringLiteral("RemoteIndicator"));
  indicator_->setText(QStringLiteral("Rmt"));
  indicator_->setGeometry(kIndicatorX, kIndicatorY, kIndicatorWidth, kIndicatorHeight);
  QPalette palette = indicator_->palette();
  palette.setColor(QPalette::WindowText, QColor(224, 224, 224));
  palette.setColor(QPalette::Window, Qt::black);
  indicator_->setPalette(palette);
  indicator_->setAutoFillBackground(true);
  indicator_->hide();
  connect(&server_, &ScpiServer::clientCountChanged, indicator_,
          [this](int clients) { indicator_->setVisible(clients > 0); });
}

bool PanelRemote::start(const ListenAddress& address, QString& error) {
  if (server_.isListening()) server_.close();
  if (!server_.listen(address, error)) return false;
  if (!isLoopback(address)) {
    std::fprintf(stderr,
                 "tavik-counter: warning: remote control on %s is reachable from other machines, "
                 "and whoever reaches the port controls the instrument\n",
                 address.host.c_str());
  }
  return true;
}

RemoteChoice PanelRemote::savedChoice() const {
  const AddedSettings& added = instrument_.state.Added;
  return {added.get(kRemoteOn), added.get(kRemotePort)};
}

bool PanelRemote::apply(const RemoteChoice& choice, QString& error) {
  AddedSettings& added = instrument_.state.Added;
  added.set(kRemoteOn, choice.on);
  added.set(kRemotePort, choice.port);
  if (!choice.on) {
    stop();
    return true;
  }
  ListenAddress address;
  address.port = static_cast<uint16_t>(added.get(kRemotePort));
  if (serving() && server_.port() == address.port) return true;
  return start(address, error);
}

bool PanelRemote::startFromSettings(QString& error) {
  const RemoteChoice saved = savedChoice();
  return !saved.on || apply(saved, error);
}

void PanelRemote::addToMenu(PanelMenu& menu, QWidget* dialogParent) {
  menu.addAction(QStringLiteral("Remote control\u2026"), [this, dialogParent] {
    const auto choice = askRemoteControl(dialogParent, savedChoice());
    QString error;
    if (choice && !apply(*choice, error)) {
      instrument_.panel.messageBox(error.toStdString(), MessageIcon::Warning, "Remote control");
    }
  });
}

void PanelRemote::stop() {
  server_.close();
  indicator_->hide();
}

std::optional<ListenAddress> remoteAddressArgument(const QStringList& arguments, QString& error) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    QString value;
    if (arguments[i] == QLatin1String("--remote")) {
      if (i + 1 >= arguments.size()) {
        error = QStringLiteral("--remote needs [ADDRESS:]PORT");
        return std::nullopt;
      }
      value = arguments[i + 1];
    } else if (arguments[i].startsWith(QLatin1String("--remote="))) {
      value = arguments[i].mid(9);
    } else {
      continue;
    }
    std::string why;
    const auto address = parseListenAddress(value.toStdString(), why);
    if (!address)
      error = QStringLiteral("bad address for --remote: %1").arg(QString::fromStdString(why));
    return address;
  }
  return std::nullopt;
}

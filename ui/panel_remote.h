#pragma once

#include <QLabel>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "remote/listen_address.h"
#include "remote/qt/scpi_server.h"
#include "remote/remote_instrument.h"
#include "ui/remote_dialog.h"

class PanelMenu;

// The panel's remote control: the SCPI server over the panel's own record, window services and
// capture, so that a command presses the keys the operator presses and the panel shows what a
// client set, and the "Rmt" indicator in the display while a client is connected. Off until
// started (--remote, or the context menu).
class PanelRemote : public QObject {
  Q_OBJECT

 public:
  // `display`: the panel, which holds the indicator.
  PanelRemote(RemoteInstrument instrument, QWidget& display);

  // Starts serving; false with `error` set to one line when the address cannot be used.
  bool start(const ListenAddress& address, QString& error);
  void stop();
  bool serving() const { return server_.isListening(); }
  quint16 port() const { return server_.port(); }

  // The operator's choice from "Remote control…": kept in the added settings (remote.on,
  // remote.port) and applied at once, on the loopback address. False with `error` set when
  // the server cannot listen; the choice is kept all the same.
  bool apply(const RemoteChoice& choice, QString& error);
  RemoteChoice savedChoice() const;
  // "Remote control…" in the context menu; a failure to listen is told in a message box.
  void addToMenu(PanelMenu& menu, QWidget* dialogParent);
  // At startup: serves when the added settings have it on (false with `error` when it cannot).
  bool startFromSettings(QString& error);

  // The context menu's high-resolution settings, for the commands that change them.
  void setHighResolution(HighResolutionSetting* setting) { server_.setHighResolution(setting); }

  // After each measurement cycle (countedCycle's afterReading).
  void readingCompleted() { server_.readingCompleted(); }

 private:
  RemoteInstrument instrument_;
  ScpiServer server_;
  QLabel* indicator_;
};

// The address of `--remote [ADDRESS:]PORT` among the program's arguments; empty when the option
// is not given. `error` is set (and the result empty) when it is given wrongly.
std::optional<ListenAddress> remoteAddressArgument(const QStringList& arguments, QString& error);

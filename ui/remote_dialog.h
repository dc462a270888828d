#pragma once

#include <optional>

class QWidget;

// What the operator chooses for the remote control from the context menu.
struct RemoteChoice {
  bool on = false;
  int port = 5025;
};

// "Remote control…": a small modal dialog with the on/off box and the port. Empty on Cancel.
// The panel's remote control listens on the loopback address only; a client on another
// machine needs --remote ADDRESS:PORT on the command line.
std::optional<RemoteChoice> askRemoteControl(QWidget* parent, RemoteChoice current);

#include "ui/remote_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/window_placement.h"

std::optional<RemoteChoice> askRemoteControl(QWidget* parent, RemoteChoice current) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("RemoteDialog"));
  dialog.setWindowTitle(QStringLiteral("Remote control"));
  auto* on = new QCheckBox(QStringLiteral("Serve SCPI remote control"), &dialog);
  on->setObjectName(QStringLiteral("RemoteOn"));
  on->setChecked(current.on);
  auto* port = new QSpinBox(&dialog);
  port->setObjectName(QStringLiteral("RemotePort"));
  port->setRange(1, 65535);
  port->setValue(current.port);
  auto* note = new QLabel(
      QStringLiteral("Listens on 127.0.0.1: only programs on this computer can connect."), &dialog);
  note->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

  auto* form = new QFormLayout;
  form->addRow(on);
  form->addRow(QStringLiteral("TCP port:"), port);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(form);
  layout->addWidget(note);
  layout->addWidget(buttons);
  dialog.adjustSize();
  placeWindow(dialog);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return RemoteChoice{on->isChecked(), port->value()};
}

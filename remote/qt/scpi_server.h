#pragma once

#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTimer>
#include <memory>
#include <vector>

#include "remote/listen_address.h"
#include "remote/remote_instrument.h"
#include "remote/scpi_line_splitter.h"
#include "remote/scpi_session.h"

class QTcpSocket;

// The remote control's server: SCPI over raw TCP, a line in and a line out, on the event loop.
// It never blocks: a socket is read when it has bytes and its client is not waiting for a
// reading, and a waiting query is answered from readingCompleted(). Limits: kMaxClients at
// once (one more is refused), lines of ScpiLineSplitter::kMaxLine bytes (longer ones give
// -363), kMaxUnsentAnswers bytes of answers a client has not taken (then it is disconnected).
class ScpiServer : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxClients = 16;
  static constexpr qint64 kMaxUnsentAnswers = 64 * 1024;

  explicit ScpiServer(RemoteInstrument instrument, QObject* parent = nullptr);
  ~ScpiServer() override;

  // Starts listening; false with `error` set to one line when the address cannot be used.
  bool listen(const ListenAddress& address, QString& error);
  void close();
  bool isListening() const { return server_.isListening(); }
  quint16 port() const { return server_.serverPort(); }
  int clientCount() const { return static_cast<int>(clients_.size()); }

  // The high-resolution frequency's settings the commands reach (none: they answer -241).
  void setHighResolution(HighResolutionSetting* setting) { instrument_.highResolution = setting; }

  // After each measurement cycle: waiting queries answer, acquisitions take the reading.
  void readingCompleted();

  // A client that sends nothing for longer than this is disconnected (0: never), unless it
  // waits for an answer.
  static constexpr int kDefaultIdleSeconds = 300;
  void setIdleSeconds(int seconds) { idleSeconds_ = seconds; }

 signals:
  // The number of connected clients changed (the panel's "Rmt" indicator).
  void clientCountChanged(int clients);

 private:
  struct Client;

  void acceptClients();
  void serve(Client& client);
  void takeTurn(Client& client);
  Client* find(QTcpSocket* socket);
  bool runPending(Client& client);
  void send(Client& client);
  void drop(QTcpSocket* socket);
  void updateWaiting();
  void closeIdleClients();

  RemoteInstrument instrument_;
  std::unique_ptr<RemoteDistortion> distortion_ = std::make_unique<RemoteDistortion>();
  std::unique_ptr<RemoteFlutterNoise> meters_ = std::make_unique<RemoteFlutterNoise>();
  QTcpServer server_;
  std::vector<std::unique_ptr<Client>> clients_;
  QTimer watch_;  // answers waiting queries whose capture stopped, closes idle clients
  int idleSeconds_ = kDefaultIdleSeconds;
};

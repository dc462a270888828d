#include "remote/qt/scpi_server.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <algorithm>

#include "remote/scpi_commands.h"
#include "remote/scpi_error.h"

namespace {

// Bytes taken from one client in one turn of the event loop, so that a client that sends a
// flood does not hold up the others.
constexpr qint64 kBytesPerTurn = 64 * 1024;
// Bytes a socket keeps from the network before the client has to wait (TCP holds the rest).
constexpr qint64 kSocketReadBuffer = 64 * 1024;
// How often a waiting query looks whether capture still runs.
constexpr int kWatchMilliseconds = 200;

QHostAddress hostAddress(const std::string& host) {
  if (host == "localhost") return QHostAddress(QHostAddress::LocalHost);
  return QHostAddress(QString::fromStdString(host));
}

}  // namespace

struct ScpiServer::Client {
  Client(QTcpSocket* s, RemoteInstrument& instrument)
      : socket(s), session(instrumentCommands(), instrument) {
    silence.start();
  }
  QTcpSocket* socket;
  ScpiSession session;
  ScpiLineSplitter splitter;
  QElapsedTimer silence;  // since the client last sent anything
  bool turnQueued = false;
  // A command may reach a yield point of the panel, where events run: a second turn for the
  // same client then only asks for another round, and a disconnection waits for the turn's end.
  bool inTurn = false;
  bool again = false;
  bool gone = false;
};

ScpiServer::ScpiServer(RemoteInstrument instrument, QObject* parent)
    : QObject(parent), instrument_(instrument) {
  instrument_.distortion = distortion_.get();
  instrument_.flutterNoise = meters_.get();
  connect(&server_, &QTcpServer::newConnection, this, &ScpiServer::acceptClients);
  watch_.setInterval(kWatchMilliseconds);
  connect(&watch_, &QTimer::timeout, this, [this] {
    updateWaiting();
    closeIdleClients();
  });
}

ScpiServer::~ScpiServer() {
  close();
}

bool ScpiServer::listen(const ListenAddress& address, QString& error) {
  const QHostAddress host = hostAddress(address.host);
  if (host.isNull()) {
    error =
        QStringLiteral("not an address to listen on: %1").arg(QString::fromStdString(address.host));
    return false;
  }
  if (!server_.listen(host, address.port)) {
    error = QStringLiteral("cannot listen on %1 port %2: %3")
                .arg(QString::fromStdString(address.host))
                .arg(address.port)
                .arg(server_.errorString());
    return false;
  }
  watch_.start();
  return true;
}

void ScpiServer::close() {
  watch_.stop();
  server_.close();
  const bool hadClients = !clients_.empty();
  // A client in the middle of its turn (closed from a yield point of its command) is removed
  // when the turn ends.
  for (auto& client : clients_) {
    client->socket->disconnect(this);
    client->socket->abort();
    if (client->inTurn) {
      client->gone = true;
    } else {
      client->socket->deleteLater();
    }
  }
  std::erase_if(clients_, [](const auto& c) { return !c->inTurn; });
  if (hadClients) emit clientCountChanged(0);
}

void ScpiServer::acceptClients() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    if (clientCount() >= kMaxClients) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    socket->setReadBufferSize(kSocketReadBuffer);
    clients_.push_back(std::make_unique<Client>(socket, instrument_));
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
      if (Client* client = find(socket)) {
        client->silence.restart();
        serve(*client);
      }
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
    emit clientCountChanged(clientCount());
  }
}

// Runs the client's complete lines, then reads more, until it waits for a reading, has nothing
// more to give or has had its share of this turn.
void ScpiServer::serve(Client& client) {
  if (client.inTurn) {
    client.again = true;
    return;
  }
  client.inTurn = true;
  do {
    client.again = false;
    client.session.update();
    takeTurn(client);
  } while (client.again && !client.gone);
  client.inTurn = false;
  if (client.gone) drop(client.socket);
}

void ScpiServer::takeTurn(Client& client) {
  QTcpSocket* socket = client.socket;
  qint64 taken = 0;
  char chunk[4096];
  while (runPending(client) && !client.gone) {
    if (socket->bytesAvailable() <= 0) break;
    if (taken >= kBytesPerTurn) {
      // The rest in a later turn: no new readyRead comes for bytes already buffered.
      if (!client.turnQueued) {
        client.turnQueued = true;
        QTimer::singleShot(0, this, [this, socket] {
          if (Client* c = find(socket)) {
            c->turnQueued = false;
            serve(*c);
          }
        });
      }
      break;
    }
    const qint64 got = socket->read(chunk, sizeof chunk);
    if (got <= 0) break;
    taken += got;
    client.splitter.append(std::string_view(chunk, static_cast<std::size_t>(got)));
  }
  if (!client.gone) send(client);
}

// Runs the lines already received; false while a query waits for a reading.
bool ScpiServer::runPending(Client& client) {
  ScpiLineSplitter::Piece piece;
  while (!client.session.waiting()) {
    if (!client.splitter.next(piece)) return true;
    if (piece.overrun) {
      client.session.status().reportError(scpi_error::kInputBufferOverrun);
    } else {
      client.session.receive(piece.line);
    }
  }
  return false;
}

void ScpiServer::send(Client& client) {
  std::string& output = client.session.output();
  if (output.empty()) return;
  QTcpSocket* socket = client.socket;
  socket->write(output.data(), static_cast<qint64>(output.size()));
  output.clear();
  // A client that does not read its answers is not kept waiting on for ever.
  if (socket->bytesToWrite() > kMaxUnsentAnswers) socket->abort();
}

ScpiServer::Client* ScpiServer::find(QTcpSocket* socket) {
  const auto it = std::find_if(clients_.begin(), clients_.end(),
                               [socket](const auto& c) { return c->socket == socket; });
  return it == clients_.end() ? nullptr : it->get();
}

void ScpiServer::drop(QTcpSocket* socket) {
  Client* client = find(socket);
  if (client == nullptr) return;
  if (client->inTurn) {
    client->gone = true;  // removed when its turn ends
    return;
  }
  std::erase_if(clients_, [client](const auto& c) { return c.get() == client; });
  socket->disconnect(this);
  socket->deleteLater();
  emit clientCountChanged(clientCount());
}

void ScpiServer::readingCompleted() {
  updateWaiting();
}

void ScpiServer::updateWaiting() {
  // A turn may drop a client: walk over the sockets, not the list.
  std::vector<QTcpSocket*> waiting;
  for (const auto& client : clients_) {
    if (client->session.busy()) waiting.push_back(client->socket);
  }
  for (QTcpSocket* socket : waiting) {
    if (Client* client = find(socket)) serve(*client);
  }
}

// A client that holds a connection without a word frees it for others; one whose query waits
// for a reading is not silent.
void ScpiServer::closeIdleClients() {
  if (idleSeconds_ <= 0) return;
  const qint64 limit = static_cast<qint64>(idleSeconds_) * 1000;
  std::vector<QTcpSocket*> idle;
  for (const auto& client : clients_) {
    if (!client->inTurn && !client->session.busy() && client->silence.elapsed() > limit) {
      idle.push_back(client->socket);
    }
  }
  for (QTcpSocket* socket : idle) socket->abort();
}

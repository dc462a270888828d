// The remote control's server on the event loop: a client that holds its connection without a
// word is closed after the idle time, one that talks or waits for a reading is not.

#include "remote/qt/scpi_server.h"

#include <gtest/gtest.h>

#include <QTcpSocket>
#include <QTest>
#include <functional>
#include <memory>

#include "support/fake_audio_input.h"
#include "support/fake_window_services.h"
#include "support/recording_capture.h"

namespace {

bool waitUntil(const std::function<bool()>& holds, int milliseconds) {
  for (int waited = 0; waited < milliseconds && !holds(); waited += 10) QTest::qWait(10);
  return holds();
}

TEST(ScpiServer, ClosesAClientSilentForTheIdleTime) {
  auto state = std::make_unique<InstrumentState>();
  state->LevelPkpk = 1;
  FakeWindowServices panel;
  RecordingCapture capture(*state);
  FakeAudioInput input;
  input.devices = {std::string("Line In")};
  ReadingCount readings;
  ScpiServer server(RemoteInstrument{*state, panel, capture, input, readings});
  server.setIdleSeconds(1);
  QString error;
  ASSERT_TRUE(server.listen({"127.0.0.1", 0}, error)) << error.toStdString();

  QTcpSocket silent;
  QTcpSocket talking;
  QTcpSocket waiting;
  for (QTcpSocket* client : {&silent, &talking, &waiting}) {
    client->connectToHost(QStringLiteral("127.0.0.1"), server.port());
    ASSERT_TRUE(client->waitForConnected(5000));
  }
  ASSERT_TRUE(waitUntil([&] { return server.clientCount() == 3; }, 5000));
  waiting.write("MEAS:FREQ?\n");  // no reading ever completes
  // The talking client sends a line every 0.3 s for 2 s; the silent one is closed meanwhile.
  for (int i = 0; i < 7; ++i) {
    talking.write("*OPC?\n");
    ASSERT_TRUE(waitUntil([&] { return talking.canReadLine(); }, 2000));
    EXPECT_EQ(talking.readLine(), QByteArray("1\n"));
    QTest::qWait(300);
  }
  EXPECT_EQ(silent.state(), QAbstractSocket::UnconnectedState);
  EXPECT_EQ(talking.state(), QAbstractSocket::ConnectedState);
  EXPECT_EQ(waiting.state(), QAbstractSocket::ConnectedState);
  EXPECT_EQ(server.clientCount(), 2);
}

}  // namespace

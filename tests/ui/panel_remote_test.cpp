// The panel's remote control: a client's command changes what the panel shows, and the "Rmt"
// indicator shows while a client is connected.

#include "ui/panel_remote.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QLineEdit>
#include <QTcpSocket>
#include <functional>

#include "audio/high_resolution_settings.h"
#include "core/added_settings.h"
#include "support/fake_audio_input.h"
#include "ui/high_resolution_controls.h"
#include "ui/panel_fixture.h"
#include "ui/panel_geometry.h"

namespace {

// Polls up to 500 times with 10 ms waits, about five seconds in all, and each qWait runs the event
// loop so the sockets and the server get their turn. The condition is checked once more at the
// end, so one that becomes true during the last wait still counts.
bool waitUntil(const std::function<bool()>& holds) {
  for (int i = 0; i < 500 && !holds(); ++i) QTest::qWait(10);
  return holds();
}

class PanelRemoteTest : public PanelTest {
 protected:
  PanelRemoteTest()
      : remote(RemoteInstrument{*state, services, capture, input, readings}, *panel) {}

  // Members are built in declaration order, so input and readings must stay above remote, which is
  // handed them in the constructor.
  FakeAudioInput input;
  ReadingCount readings;
  PanelRemote remote;
};

TEST_F(PanelRemoteTest, ACommandChangesThePanelAndRmtShowsWhileAClientIsConnected) {
  showPanel();
  QString error;
  // Port 0 lets the system pick a free port, and remote.port() then reports it; on failure the
  // reason is left in error.
  ASSERT_TRUE(remote.start({"127.0.0.1", 0}, error)) << error.toStdString();
  QLabel* indicator = child<QLabel>("RemoteIndicator");
  ASSERT_NE(indicator, nullptr);
  EXPECT_FALSE(indicator->isVisible());

  QTcpSocket client;
  client.connectToHost(QStringLiteral("127.0.0.1"), remote.port());
  // The connection is made asynchronously, so the test waits for the server to notice the client
  // and show the indicator.
  ASSERT_TRUE(waitUntil([&] { return indicator->isVisible(); }));
  EXPECT_EQ(indicator->text(), QStringLiteral("Rmt"));
  // Wholly on the display's black glass, clear of its rounded corners and of its other texts.
  const QRect glass(kDisplayLeft + 7, kDisplayTop, kDisplayRight - kDisplayLeft - 14,
                    kDisplayBottom - kDisplayTop);
  // The glass rectangle is inset 7 px at each side, so its width is the display's minus 14, which
  // keeps the indicator off the rounded corners.
  EXPECT_TRUE(glass.contains(indicator->geometry()));
  // At least as wide as its text, so "Rmt" is not cut off.
  EXPECT_GE(indicator->width(), indicator->fontMetrics().horizontalAdvance(indicator->text()));
  for (const QLabel* other : panel->findChildren<QLabel*>()) {
    // Only visible labels that reach onto the glass are compared; hidden labels and those
    // elsewhere on the faceplate may overlap the indicator's area.
    if (other != indicator && other->isVisible() && glass.intersects(other->geometry())) {
      EXPECT_FALSE(other->geometry().intersects(indicator->geometry()))
          << other->objectName().toStdString();
    }
  }

  // Four commands on one line, separated by ';' with a leading ':' that starts each from the root.
  // They set the right channel, RMS detection, dBV and an average count of 12, which the panel
  // shows in Label4, Label7, Label23 and Text2.
  client.write("ROUT:CHAN RIGH;:VOLT:AC:DET RMS;:UNIT:VOLT DBV;:FREQ:AVER:COUN 12\n");
  auto* channel = child<QLabel>("Label4");
  // Only the channel is waited for, so the next three checks rely on the rest of the line having
  // been applied by the time the channel label changes.
  ASSERT_TRUE(waitUntil([&] { return channel->text() == QStringLiteral("Right"); }));
  EXPECT_EQ(child<QLabel>("Label7")->text(), QStringLiteral("RMS"));
  EXPECT_EQ(child<QLabel>("Label23")->text(), QStringLiteral("dBV"));
  EXPECT_EQ(child<QLineEdit>("Text2")->text(), QStringLiteral("12"));

  client.write("ROUT:CHAN?\n");
  ASSERT_TRUE(waitUntil([&] { return client.canReadLine(); }));
  // The query answers in the short form, ending with a newline.
  EXPECT_EQ(client.readLine(), QByteArray("RIGH\n"));

  client.disconnectFromHost();
  EXPECT_TRUE(waitUntil([&] { return !indicator->isVisible(); }));
}

// High resolution set by a client is the context menu's: its entries, the indicator and the
// added settings follow.
TEST_F(PanelRemoteTest, HighResolutionCommandsChangeTheMenusSettings) {
  HighResolutionCounter counter;
  HighResolutionControls controls(*panel, counter, *state, services, input);
  controls.applySettings();
  // Links the remote's high-resolution commands to these controls, after applySettings has set
  // them up from the state.
  remote.setHighResolution(&controls);
  showPanel();
  QString error;
  ASSERT_TRUE(remote.start({"127.0.0.1", 0}, error)) << error.toStdString();
  QTcpSocket client;
  client.connectToHost(QStringLiteral("127.0.0.1"), remote.port());
  client.write("FREQ:RES:HIGH ON;:FREQ:GATE:TIME 10;:FREQ:RES:HIGH?\n");
  ASSERT_TRUE(waitUntil([&] { return client.canReadLine(); }));
  // The query comes last on the line, so its answer "1" reflects the ON set before it.
  EXPECT_EQ(client.readLine(), QByteArray("1\n"));
  EXPECT_TRUE(controls.onOffEntry()->isChecked());
  EXPECT_EQ(controls.gateEntries()->checkedAction()->text(), "10 s");
  EXPECT_TRUE(controls.indicator()->isVisibleTo(panel.get()));
  EXPECT_EQ(controls.indicator()->text(), "HiRes 10s");
  EXPECT_TRUE(state->Added.get(kHighResolutionOn));

  // *RST turns high resolution off again, and the menu entry and indicator follow.
  client.write("*RST;:FREQ:RES:HIGH?\n");
  ASSERT_TRUE(waitUntil([&] { return client.canReadLine(); }));
  EXPECT_EQ(client.readLine(), QByteArray("0\n"));
  EXPECT_FALSE(controls.onOffEntry()->isChecked());
  EXPECT_FALSE(controls.indicator()->isVisibleTo(panel.get()));
}

TEST_F(PanelRemoteTest, StoppedTheServerRefusesClients) {
  QString error;
  ASSERT_TRUE(remote.start({"127.0.0.1", 0}, error));
  // The port is read before stop, so the client can try the same port afterwards.
  const quint16 port = remote.port();
  remote.stop();
  EXPECT_FALSE(remote.serving());
  QTcpSocket client;
  client.connectToHost(QStringLiteral("127.0.0.1"), port);
  EXPECT_FALSE(client.waitForConnected(1000));
}

TEST(RemoteArgument, ReadsTheAddressOrTellsWhatIsWrong) {
  QString error;
  EXPECT_FALSE(remoteAddressArgument({"tavik-counter"}, error));
  // An empty error tells "no --remote given" apart from a malformed one.
  EXPECT_TRUE(error.isEmpty());
  const auto address = remoteAddressArgument({"tavik-counter", "--remote", "6000"}, error);
  ASSERT_TRUE(address);
  EXPECT_EQ(address->host, "127.0.0.1");
  EXPECT_EQ(address->port, 6000);
  EXPECT_EQ(remoteAddressArgument({"tavik-counter", "--remote=0.0.0.0:5025"}, error)->host,
            "0.0.0.0");
  EXPECT_FALSE(remoteAddressArgument({"tavik-counter", "--remote"}, error));
  EXPECT_FALSE(error.isEmpty());
  // Cleared so the next check sees only its own message.
  error.clear();
  EXPECT_FALSE(remoteAddressArgument({"tavik-counter", "--remote", "far.away:1"}, error));
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace

namespace {

TEST_F(PanelRemoteTest, TheMenusChoiceIsKeptInTheAddedSettingsAndApplied) {
  remote.addToMenu(panel->menu(), panel.get());
  bool listed = false;
  for (QAction* action : panel->menu().menu()->actions()) {
    listed |= action->text() == QStringLiteral("Remote control\u2026");
  }
  EXPECT_TRUE(listed);

  QString error;
  EXPECT_FALSE(remote.savedChoice().on);  // off until the operator turns it on
  ASSERT_TRUE(remote.startFromSettings(error));
  // With the saved choice off, starting from settings succeeds but serves nothing.
  EXPECT_FALSE(remote.serving());

  // A free port for the test: let the system pick one, then use it.
  ASSERT_TRUE(remote.start({"127.0.0.1", 0}, error));
  const int port = remote.port();
  remote.stop();
  // Turning it on starts the server on that port and writes remote.on and remote.port into the
  // added settings.
  ASSERT_TRUE(remote.apply({true, port}, error)) << error.toStdString();
  EXPECT_TRUE(remote.serving());
  EXPECT_EQ(remote.port(), port);
  EXPECT_EQ(state->Added.get(AddedBool{"remote.on", false}), true);
  EXPECT_EQ(state->Added.get(AddedInt{"remote.port", 5025, 1, 65535}), port);

  // Turning it off stops the server but keeps the port in the saved choice.
  ASSERT_TRUE(remote.apply({false, port}, error));
  EXPECT_FALSE(remote.serving());
  EXPECT_FALSE(remote.savedChoice().on);
  EXPECT_EQ(remote.savedChoice().port, port);
}

}  // namespace

namespace {

// A mode command restarts capture through a yield point, where the panel runs pending events:
// the client's own departure and its next lines arrive there, in the middle of its command.
TEST_F(PanelRemoteTest, AClientThatLeavesWhileItsCommandYieldsIsRemovedAfterTheCommand) {
  showPanel();
  QString error;
  ASSERT_TRUE(remote.start({"127.0.0.1", 0}, error));
  QLabel* indicator = child<QLabel>("RemoteIndicator");
  // Each of five rounds sends three lines and disconnects at once, so the departure reaches the
  // server while a command is still running.
  for (int round = 0; round < 5; ++round) {
    QTcpSocket client;
    client.connectToHost(QStringLiteral("127.0.0.1"), remote.port());
    ASSERT_TRUE(waitUntil([&] { return indicator->isVisible(); }));
    client.write("FREQ:MODE LF\nFREQ:MODE FFT;MODE?\n*IDN?\n");
    client.disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return !indicator->isVisible(); }));
  }
  // After every round the mode shown is FFT, from the last mode command of the round.
  EXPECT_EQ(child<QLabel>("Label5")->text(), QStringLiteral("FFT"));
}

}  // namespace

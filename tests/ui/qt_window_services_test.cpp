// The window services over Qt, apart from the panel: the device list, yield, the end of the
// program, and the program ending with its last window.

#include "ui/qt_window_services.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include "core/instrument_state.h"
#include "ui/front_panel.h"

TEST(QtWindowServices, SelectingADeviceRunsTheListsHandlerOnce) {
  QtWindowServices services;
  QListWidget list;
  std::vector<int> selected;
  const auto handler = [&selected](int index) { selected.push_back(index); };
  // The help window also runs the handler when the operator picks an entry.
  QObject::connect(&list, &QListWidget::currentRowChanged, handler);
  services.setDeviceList(&list, handler);

  services.clearList(PanelElement::List1);
  services.addListEntry(PanelElement::List1, "Microphone");
  services.addListEntry(PanelElement::List1, "Line In");
  services.addListEntry(PanelElement::List1, "Monitor of Speakers");
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.item(1)->text(), "Line In");
  services.selectListEntry(PanelElement::List1, 1);
  EXPECT_EQ(selected, std::vector<int>{1});
  EXPECT_EQ(list.currentRow(), 1);

  services.clearList(PanelElement::List1);
  EXPECT_EQ(list.count(), 0);
}

TEST(QtWindowServices, ListOperationsWithoutTheHelpWindowDoNothing) {
  QtWindowServices services;
  auto list = std::make_unique<QListWidget>();
  int calls = 0;
  services.setDeviceList(list.get(), [&calls](int) { ++calls; });
  list.reset();  // the help window closed and took its list with it
  services.addListEntry(PanelElement::List1, "Microphone");
  services.selectListEntry(PanelElement::List1, 0);
  EXPECT_EQ(calls, 0);
}

TEST(QtWindowServices, YieldHandlesPendingEventsUntilTheProgramEnds) {
  QtWindowServices services;
  QObject context;  // drops a call still pending when the test ends
  int handled = 0;
  QTimer::singleShot(0, &context, [&handled] { ++handled; });
  EXPECT_TRUE(services.yield());
  EXPECT_EQ(handled, 1);

  QWidget window;
  window.show();
  services.endProgram();
  EXPECT_TRUE(services.programEnded());
  EXPECT_FALSE(window.isVisible());
  QTimer::singleShot(0, &context, [&handled] { ++handled; });
  EXPECT_FALSE(services.yield());
  EXPECT_EQ(handled, 1);
}

namespace {

// Runs the event loop until the program ends by itself, or gives up after five seconds
// (result 1).
int runEventLoop() {
  QTimer giveUp;
  giveUp.setSingleShot(true);
  QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  giveUp.start(5000);
  return QApplication::exec();
}

}  // namespace

// RECALL of a file no program can open (no opener on the PATH) says so in a message box.
TEST(QtWindowServices, AFileNoProgramOpensIsToldInAMessageBox) {
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", "");
  QtWindowServices services;
  QString told;
  // The box comes once the search for a program has failed: look for it until it is there.
  QTimer look;
  look.setInterval(10);
  QObject::connect(&look, &QTimer::timeout, [&told, &look] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      told = box->windowTitle() + ": " + box->text();
      look.stop();
      box->accept();
    }
  });
  look.start();
  services.openInAssociatedProgram("/no/such/folder/log.txt");
  look.stop();
  qputenv("PATH", path);
  EXPECT_EQ(told,
            "Recall: No program could be found to open /no/such/folder/log.txt. Open it with a "
            "text editor.");
}

TEST(ProgramEnd, ClosingThePanelEndsTheProgramWhenNoOtherWindowIsOpen) {
  auto state = std::make_unique<InstrumentState>();
  QtWindowServices services;
  QTemporaryDir folder;
  TavikCounter panel(*state, services, nullptr, folder.filePath("s.ini").toStdString());
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  QTimer::singleShot(0, &panel, [&panel] { panel.close(); });
  EXPECT_EQ(runEventLoop(), 0);
}

TEST(ProgramEnd, AnOpenHelpWindowKeepsTheProgramRunningUntilItCloses) {
  auto state = std::make_unique<InstrumentState>();
  QtWindowServices services;
  QTemporaryDir folder;
  TavikCounter panel(*state, services, nullptr, folder.filePath("s.ini").toStdString());
  QWidget help;  // an ordinary top-level window, as the help window is
  panel.show();
  help.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  bool runningAfterPanelClosed = false;
  QTimer::singleShot(0, &panel, [&panel] { panel.close(); });
  QTimer::singleShot(300, &help, [&] {
    runningAfterPanelClosed = !panel.isVisible() && help.isVisible();
    help.close();
  });
  EXPECT_EQ(runEventLoop(), 0);
  EXPECT_TRUE(runningAfterPanelClosed);
}

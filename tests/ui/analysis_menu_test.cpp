// The spectrum and trend windows open from the panel's context menu, one of each at a time.

#include <QAction>
#include <QApplication>
#include <QMenu>

#include "tests/ui/panel_fixture.h"
#include "ui/analysis_windows.h"

namespace {

class AnalysisMenuTest : public PanelTest {
 protected:
  AnalysisMenuTest() {
    addAnalysisMenuEntries(panel->menu(), windows);
    windows.closeWithPanel(*panel);
  }
  ~AnalysisMenuTest() override {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  }

  // Right-clicks a readout and picks the entry named `text`.
  void pick(const QString& text) {
    QWidget* readout = child("Label36");
    QTest::mouseClick(panel->windowHandle(), Qt::RightButton, {},
                      readout->mapTo(panel.get(), readout->rect().center()));
    QMenu* menu = panel->menu().menu();
    ASSERT_EQ(QApplication::activePopupWidget(), menu);
    for (QAction* entry : menu->actions()) {
      if (entry->text() == text) {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        return;
      }
    }
    FAIL() << "no entry " << text.toStdString();
  }

  MeasurementFeed feed;
  AnalysisWindows windows{feed, *state};
};

TEST_F(AnalysisMenuTest, EntriesOpenOneWindowOfEach) {
  showPanel();
  ASSERT_NO_FATAL_FAILURE(pick(QStringLiteral("Spectrum…")));
  MagnitudeSpectrumWindow* spectrum = windows.spectrumWindow();
  ASSERT_NE(spectrum, nullptr);
  EXPECT_TRUE(spectrum->isVisible());
  ASSERT_NO_FATAL_FAILURE(pick(QStringLiteral("Spectrum…")));
  EXPECT_EQ(windows.spectrumWindow(), spectrum);

  ASSERT_NO_FATAL_FAILURE(pick(QStringLiteral("Trend…")));
  TrendWindow* trend = windows.trendWindow();
  ASSERT_NE(trend, nullptr);
  EXPECT_TRUE(feed.recordingTrend());
  ASSERT_NO_FATAL_FAILURE(pick(QStringLiteral("Trend…")));
  EXPECT_EQ(windows.trendWindow(), trend);

  // They go with the panel.
  panel->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(windows.spectrumWindow(), nullptr);
  EXPECT_EQ(windows.trendWindow(), nullptr);
}

}  // namespace

// The panel's context menu: a right-click on the panel opens the entries the instrument's
// functions added; the edit boxes keep their own text menu.

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>

#include "tests/ui/panel_fixture.h"

namespace {

class PanelMenuTest : public PanelTest {
 protected:
  ~PanelMenuTest() override {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  }

  // A right-click as the window system delivers it, at the centre of a child of the panel.
  void rightClick(const char* controlName) {
    QWidget* target = child(controlName);
    QTest::mouseClick(panel->windowHandle(), Qt::RightButton, {},
                      target->mapTo(panel.get(), target->rect().center()));
  }

  QMenu* ownMenu() { return panel->menu().menu(); }
};

TEST_F(PanelMenuTest, ARightClickOnThePanelOpensTheAddedEntries) {
  int spectrumOpened = 0;
  std::vector<bool> highResolution;
  QAction* spectrum = panel->menu().addAction("Spectrum…", [&] { ++spectrumOpened; });
  QAction* hiRes = panel->menu().addCheckable("High-resolution frequency", false,
                                              [&](bool on) { highResolution.push_back(on); });
  showPanel();

  for (const char* place : {"Label36", "Label17", "Label35"}) {  // a readout, a key, the title
    rightClick(place);
    ASSERT_EQ(QApplication::activePopupWidget(), ownMenu()) << place;
    ownMenu()->close();
  }
  EXPECT_EQ(spectrumOpened, 0);
  EXPECT_EQ(state->RightChannel, 0);  // the key under the right-click was not pressed

  rightClick("Label36");
  ASSERT_EQ(QApplication::activePopupWidget(), ownMenu());
  EXPECT_EQ(ownMenu()->actions(), (QList<QAction*>{spectrum, hiRes}));
  QTest::mouseClick(ownMenu(), Qt::LeftButton, {}, ownMenu()->actionGeometry(spectrum).center());
  EXPECT_EQ(spectrumOpened, 1);
  EXPECT_FALSE(ownMenu()->isVisible());

  for (int i = 0; i < 2; ++i) {
    rightClick("Label36");
    QTest::mouseClick(ownMenu(), Qt::LeftButton, {}, ownMenu()->actionGeometry(hiRes).center());
  }
  EXPECT_EQ(highResolution, (std::vector<bool>{true, false}));

  hiRes->setChecked(true);  // changed another way: shown, not called back
  EXPECT_EQ(highResolution, (std::vector<bool>{true, false}));
}

TEST_F(PanelMenuTest, AChoiceOfSeveralChecksTheOnePicked) {
  std::vector<int> picked;
  QActionGroup* gate = panel->menu().addChoices("Gate time", {"0.1 s", "1 s", "10 s"}, 1,
                                                [&](int index) { picked.push_back(index); });
  const QList<QAction*> choices = gate->actions();
  ASSERT_EQ(choices.size(), 3);
  ASSERT_EQ(ownMenu()->actions().size(), 1);
  EXPECT_EQ(ownMenu()->actions().front()->text(), "Gate time");
  EXPECT_EQ(gate->checkedAction(), choices[1]);

  choices[2]->trigger();
  EXPECT_EQ(gate->checkedAction(), choices[2]);
  choices[0]->setChecked(true);  // changed another way
  EXPECT_EQ(gate->checkedAction(), choices[0]);
  EXPECT_EQ(picked, (std::vector<int>{2}));

  QActionGroup* none = panel->menu().addChoices("Other", {"a", "b"}, -1, nullptr);
  EXPECT_EQ(none->checkedAction(), nullptr);
  none->actions()[1]->trigger();  // no handler: nothing to call
  EXPECT_EQ(none->checkedAction(), none->actions()[1]);
}

TEST_F(PanelMenuTest, WithNoEntryARightClickOpensNothing) {
  showPanel();
  rightClick("Label36");
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_FALSE(ownMenu()->isVisible());
}

TEST_F(PanelMenuTest, TheEditBoxesKeepTheirOwnTextMenu) {
  int picked = 0;
  panel->menu().addAction("Spectrum…", [&] { ++picked; });
  showPanel();
  for (const char* box : {"Text2", "Text3"}) {
    rightClick(box);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << box;
    EXPECT_NE(popup, ownMenu()) << box;
    EXPECT_FALSE(ownMenu()->isVisible()) << box;
    popup->close();
  }
  EXPECT_EQ(picked, 0);
}

}  // namespace

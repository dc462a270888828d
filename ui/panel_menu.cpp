#include "ui/panel_menu.h"

#include <QAction>
#include <QActionGroup>
#include <utility>

PanelMenu::PanelMenu(QWidget* panel) : menu_(panel) {
  menu_.setObjectName(QStringLiteral("PanelMenu"));
}

QAction* PanelMenu::addAction(const QString& text, std::function<void()> picked) {
  QAction* action = menu_.addAction(text);
  QObject::connect(action, &QAction::triggered, &menu_, [picked = std::move(picked)] {
    if (picked) picked();
  });
  return action;
}

QAction* PanelMenu::addCheckable(const QString& text, bool checked,
                                 std::function<void(bool)> picked) {
  QAction* action = menu_.addAction(text);
  action->setCheckable(true);
  action->setChecked(checked);
  QObject::connect(action, &QAction::triggered, &menu_, [picked = std::move(picked)](bool on) {
    if (picked) picked(on);
  });
  return action;
}

QActionGroup* PanelMenu::addChoices(const QString& text, const QStringList& choices, int chosen,
                                    std::function<void(int)> picked) {
  QMenu* submenu = menu_.addMenu(text);
  auto* group = new QActionGroup(submenu);
  group->setExclusive(true);
  for (int i = 0; i < choices.size(); ++i) {
    QAction* action = submenu->addAction(choices[i]);
    action->setCheckable(true);
    action->setChecked(i == chosen);
    group->addAction(action);
    QObject::connect(action, &QAction::triggered, &menu_, [picked, i] {
      if (picked) picked(i);
    });
  }
  return group;
}

bool PanelMenu::open(const QPoint& globalPosition) {
  if (menu_.isEmpty()) return false;
  menu_.popup(globalPosition);
  return true;
}

#pragma once

// Shared pieces of the Qt face's tests: the real window on the Qt face,
// controls found by number, user-like choices in the lists.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <vector>

#include "ui/qt/dialog_template.h"
#include "ui/qt/qt_dialog_window.h"
#include "ui/qt/qt_face.h"
#include "ui/qt/tab_control.h"
#include "ui/quorlen_dlg.h"

using ui::WidgetOf;

template <class Widget>
Widget* Control(const QWidget* host, int id) {
  return host ? qobject_cast<Widget*>(ui::FindControl(*host, id)) : nullptr;
}

// The main window on the Qt face, built and shown as the program shows it
// (modal: input outside it and its own windows is blocked), with the COM
// Port page listing `ports`.
class QtWindow {
 public:
  QtWindow(C_Debug_Log& log, std::vector<unsigned> ports) : dialog(face, log) {
    if (!dialog.Create()) qFatal("the main window cannot be built");
    dialog.TabCtrl().ComPage().SetPortEnumerator([ports](std::vector<unsigned>& found) { found = ports; });
    dialog.TabCtrl().ComPage().OnButton_SearchNewPort();
    Main()->setWindowModality(Qt::ApplicationModal);
    Main()->show();
  }
  QDialog* Main() const { return qobject_cast<QDialog*>(WidgetOf(dialog.Window())); }
  QWidget* Com() { return WidgetOf(dialog.TabCtrl().ComPage().Window()); }
  QWidget* Version() { return WidgetOf(dialog.TabCtrl().VersionPage().Window()); }
  QTabBar* Tabs() { return &Control<ui::TabControl>(Main(), CQuorlenDlg::kIdTabCtrl)->TabBar(); }

  ui::QtFace face;
  CQuorlenDlg dialog;
};

// The state message while it is up: the visible message window of the
// application, else null.
inline QDialog* StateMessage() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QLatin1String("dialog130") && w->isVisible()) return qobject_cast<QDialog*>(w);
  }
  return nullptr;
}

// A test's click reaches a widget directly, past what would stop a real one:
// the main window runs modally and is disabled during the wait. This clicks
// Cancel and tells whether the user's click could have got there too (the
// button enabled and its window belonging to the main window, whose modal run
// lets input through to it).
inline bool ClickCancelAsTheUserCan(QDialog& message, QWidget& mainWindow) {
  auto* cancel = Control<QPushButton>(&message, 2);
  if (!cancel) return false;
  QWindow* main = mainWindow.windowHandle();
  bool reachable = cancel->isEnabled() && cancel->isVisible() && main && message.windowHandle() &&
                   main->isAncestorOf(message.windowHandle(), QWindow::IncludeTransients);
  QTest::mouseClick(cancel, Qt::LeftButton);
  return reachable;
}

// Picks the entry with `text` as a user would, so the list reports it.
inline bool Choose(QComboBox* combo, const QString& text) {
  int index = combo ? combo->findText(text) : -1;
  if (index < 0) return false;
  combo->setCurrentIndex(index);
  emit combo->activated(index);
  return true;
}

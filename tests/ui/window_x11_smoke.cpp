// The main window once on the real X11 platform plugin: start, switch tabs,
// close.
#include <QGuiApplication>
#include <QTest>

#include "debuglog/debug_log.h"
#include "platform/message_pump.h"
#include "ui/quorlen_dlg.h"

class WindowX11Smoke : public QObject {
  Q_OBJECT
 private slots:
  void startSwitchTabsClose() {
    QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
    C_Debug_Log log;
    CQuorlenDlg window(log);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTabBar& tabs = window.TabCtrl().TabBar();
    tabs.setCurrentIndex(1);
    QTRY_VERIFY(window.TabCtrl().VersionPage().isVisible());
    tabs.setCurrentIndex(0);
    QTRY_VERIFY(window.TabCtrl().ComPage().isVisible());
    QVERIFY(window.close());
    QVERIFY(!window.isVisible());
    QVERIFY(!platform::HasPumpHook());
  }
};

QTEST_MAIN(WindowX11Smoke)
#include "window_x11_smoke.moc"

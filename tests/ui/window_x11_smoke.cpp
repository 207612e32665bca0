// The main window once on the real X11 platform plugin: start, switch tabs,
// close.
#include <QGuiApplication>
#include <QTest>
#include <QTimer>

#include "debuglog/debug_log.h"
#include "platform/message_pump.h"
#include "window_test_support.h"

class WindowX11Smoke : public QObject {
  Q_OBJECT
 private slots:
  void startSwitchTabsClose() {
    QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
    C_Debug_Log log;
    QtWindow window(log, {});
    QVERIFY(QTest::qWaitForWindowExposed(window.Main()));
    window.Tabs()->setCurrentIndex(1);
    QTRY_VERIFY(window.Version()->isVisible());
    window.Tabs()->setCurrentIndex(0);
    QTRY_VERIFY(window.Com()->isVisible());
    QTimer::singleShot(0, window.Main(), [&] { window.Main()->close(); });
    window.dialog.DoModal();
    QVERIFY(!window.Main()->isVisible());
    QVERIFY(!platform::HasPumpHook());
  }
};

QTEST_MAIN(WindowX11Smoke)
#include "window_x11_smoke.moc"

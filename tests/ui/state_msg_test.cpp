// The state message on the Qt face: a window of its own owned by the window
// it blocks, live while that window is disabled, at the screen's corner,
// Cancel focused and pressed by mouse, Space, Return or Enter; Escape, the
// close box and an Enter that no button takes leave it up.
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <memory>

#include "ui/state_msg.h"
#include "window_test_support.h"

class StateMsgTest : public QObject {
  Q_OBJECT

 private:
  ui::QtFace m_face;
  ui::DialogHandler m_handler;
  std::unique_ptr<ui::DialogWindow> m_blocked;

  QWidget& Blocked() { return *WidgetOf(m_blocked.get()); }
  static QDialog* Dialog(const CStateMsg& message) { return qobject_cast<QDialog*>(WidgetOf(message.Window())); }

 private slots:
  void init() {
    m_blocked = m_face.CreateDialogWindow(CQuorlenDlg::kTemplate, ui::WindowKind::Main, nullptr, m_handler);
    QVERIFY(m_blocked);
  }
  void cleanup() { m_blocked.reset(); }

  void cancelOnlyRaisesTheFlag() {
    CStateMsg message(m_face, m_blocked.get());
    message.m_bShowCancel = true;
    message.ShowMessage("Start Update", "line one\nline two");
    QVERIFY(!Blocked().isEnabled());
    QDialog* window = Dialog(message);
    QVERIFY(window && window->isVisible());
    auto* cancel = Control<QPushButton>(window, 2);
    QVERIFY(cancel && cancel->isVisible());
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(message.m_bCancelled);
    QVERIFY2(window->isVisible(), "Cancel does not close the message");
    message.CloseMessage();
    QVERIFY(message.m_bCancelled);
    QVERIFY(Blocked().isEnabled());
  }

  void closeBoxEnterAndEscapeLeaveItUp() {
    CStateMsg message(m_face, m_blocked.get());
    message.m_bShowCancel = true;
    message.ShowMessage("Start Update", "text");
    QDialog* window = Dialog(message);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    window->close();
    QTest::keyClick(window, Qt::Key_Return);
    QTest::keyClick(window, Qt::Key_Enter);
    QTest::keyClick(window, Qt::Key_Escape);
    auto* cancel = Control<QPushButton>(window, 2);
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Escape);

    QVERIFY(window->isVisible());
    QVERIFY(!message.m_bCancelled);
    QVERIFY(!Blocked().isEnabled());
  }

  // The message comes up live over the window it disables, Cancel focused,
  // and the keys that press a focused button press Cancel.
  void cancelTakesTheFocusAndItsKeys_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
  }
  void cancelTakesTheFocusAndItsKeys() {
    QFETCH(int, key);
    Blocked().show();
    QVERIFY(QTest::qWaitForWindowExposed(&Blocked()));
    CStateMsg message(m_face, m_blocked.get());
    message.m_bShowCancel = true;
    message.ShowMessage("Start Update", "text");
    QDialog* window = Dialog(message);
    QVERIFY2(window->isWindow() && window->parentWidget() == &Blocked(), "a window of its own, owned by the blocked one");
    QVERIFY2(window->isEnabled(), "disabling the blocked window leaves its message live");
    auto* cancel = Control<QPushButton>(window, 2);
    QTRY_COMPARE(QApplication::focusWidget(), cancel);
    QTest::keyClick(cancel, Qt::Key(key));
    QVERIFY(message.m_bCancelled);
    QVERIFY(window->isVisible());
    message.CloseMessage();
  }

  void showsCaptionAndCentredTextAtTheScreenCorner() {
    CStateMsg message(m_face, m_blocked.get());
    message.ShowMessage("Start Update", "first\nsecond");
    QDialog* window = Dialog(message);
    QCOMPARE(window->windowTitle(), QString("Start Update"));
    auto* text = Control<QLabel>(window, 1008);
    QVERIFY(text);
    QCOMPARE(text->text(), QString("first\nsecond"));
    QVERIFY(text->alignment() & Qt::AlignHCenter);
    QVERIFY(text->wordWrap());
    QCOMPARE(window->pos(), QGuiApplication::primaryScreen()->geometry().topLeft());
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QVERIFY2(window->isWindow(), "a window of its own");
    QVERIFY2(!Control<QPushButton>(window, 2)->isVisible(), "without m_bShowCancel there is no Cancel");
  }

  // The blocked window going first takes the message along, and closing it
  // afterwards frees nothing twice.
  void blockedWindowGoingFirstTakesTheMessageAlong() {
    CStateMsg message(m_face, m_blocked.get());
    message.ShowMessage("caption", "text");
    QPointer<QDialog> window = Dialog(message);
    QVERIFY(window);
    m_blocked.reset();
    message.m_pBlockedWnd = nullptr;
    QVERIFY(window.isNull());
    // Every call on the gone window does nothing.
    message.ShowMessage("again", "text");
    QVERIFY(message.Window() && !message.Window()->IsWindowVisible());
    message.CloseMessage();
    QVERIFY(!message.m_bCreated);
  }

  void destructionTakesTheWindowDown() {
    QPointer<QDialog> window;
    {
      CStateMsg message(m_face, m_blocked.get());
      message.ShowMessage("caption", "text");
      window = Dialog(message);
      QVERIFY(window);
    }
    QVERIFY(window.isNull());
    QVERIFY(Blocked().isEnabled());
  }
};

QTEST_MAIN(StateMsgTest)
#include "state_msg_test.moc"

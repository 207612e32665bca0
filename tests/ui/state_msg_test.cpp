// The state message: its Cancel only raises a flag, nothing but the caller
// takes it down, and it disables the window it blocks while it is up.
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "ui/state_msg.h"
#include "window_test_support.h"

class StateMsgTest : public QObject {
  Q_OBJECT

 private:
  QWidget m_blocked;

 private slots:
  void init() { m_blocked.setEnabled(true); }
  void cleanup() { m_blocked.hide(); }

  void cancelOnlyRaisesTheFlag() {
    CStateMsg message(&m_blocked);
    message.m_bShowCancel = true;
    message.ShowMessage("Start Update", "line one\nline two");
    QVERIFY(!m_blocked.isEnabled());
    QDialog* window = message.Dialog();
    QVERIFY(window && window->isVisible());

    auto* cancel = Control<QPushButton>(*window, 2);
    QVERIFY(cancel && cancel->isVisible());
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(message.m_bCancelled);
    QVERIFY2(window->isVisible(), "Cancel does not close the message");
    QVERIFY(cancel->isEnabled());

    message.CloseMessage();
    QVERIFY(message.m_bCancelled);
    QVERIFY(!message.m_bCreated);
    QVERIFY(message.Dialog() == nullptr);
    QVERIFY(m_blocked.isEnabled());
  }

  void closeBoxEnterAndEscapeLeaveItUp() {
    CStateMsg message(&m_blocked);
    message.m_bShowCancel = true;
    message.ShowMessage("Start Update", "text");
    QDialog* window = message.Dialog();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    window->close();
    QTest::keyClick(window, Qt::Key_Return);
    QTest::keyClick(window, Qt::Key_Enter);
    QTest::keyClick(window, Qt::Key_Escape);
    auto* cancel = Control<QPushButton>(*window, 2);
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Escape);

    QVERIFY(window->isVisible());
    QVERIFY(!message.m_bCancelled);
    QVERIFY(!m_blocked.isEnabled());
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
    m_blocked.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_blocked));
    CStateMsg message(&m_blocked);
    message.m_bShowCancel = true;
    message.ShowMessage("Start Update", "text");
    QDialog* window = message.Dialog();
    QVERIFY2(window->isWindow() && window->parentWidget() == &m_blocked, "a window of its own, owned by the blocked one");
    QVERIFY2(window->isEnabled(), "disabling the blocked window leaves its message live");
    auto* cancel = Control<QPushButton>(*window, 2);
    QTRY_COMPARE(QApplication::focusWidget(), cancel);
    QTest::keyClick(cancel, Qt::Key(key));
    QVERIFY(message.m_bCancelled);
    QVERIFY(window->isVisible());
    message.CloseMessage();
    m_blocked.hide();
  }

  void showsCaptionAndCentredTextAtTheScreenCorner() {
    CStateMsg message(&m_blocked);
    message.ShowMessage("Start Update", "first\nsecond");
    QDialog* window = message.Dialog();
    QCOMPARE(window->windowTitle(), QString("Start Update"));
    auto* text = Control<QLabel>(*window, 1008);
    QVERIFY(text);
    QCOMPARE(text->text(), QString("first\nsecond"));
    QVERIFY(text->alignment() & Qt::AlignHCenter);
    QVERIFY(text->wordWrap());
    QCOMPARE(window->pos(), QGuiApplication::primaryScreen()->geometry().topLeft());
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QVERIFY2(window->isWindow(), "a window of its own");
  }

  void secondShowUpdatesTheSameWindow() {
    CStateMsg message(&m_blocked);
    message.m_bShowCancel = true;
    message.ShowMessage("one", "first");
    QDialog* window = message.Dialog();
    QTest::mouseClick(Control<QPushButton>(*window, 2), Qt::LeftButton);
    QVERIFY(message.m_bCancelled);

    message.m_bShowCancel = false;
    message.ShowMessage("two", "second");
    QCOMPARE(message.Dialog(), window);
    QCOMPARE(window->windowTitle(), QString("two"));
    QCOMPARE(Control<QLabel>(*window, 1008)->text(), QString("second"));
    QVERIFY2(!message.m_bCancelled, "every show clears the flag");
    QVERIFY2(!Control<QPushButton>(*window, 2)->isVisible(), "without m_bShowCancel there is no Cancel");

    message.CloseMessage();
    QVERIFY(m_blocked.isEnabled());
    message.ShowMessage("three", "again");
    QVERIFY2(!m_blocked.isEnabled(), "a show after a close blocks again");
  }

  void withoutAnActiveWindowNothingIsBlocked() {
    QVERIFY(QApplication::activeWindow() == nullptr);
    CStateMsg message;
    QVERIFY(message.m_pBlockedWnd == nullptr);
    message.ShowMessage("caption", "text");
    QVERIFY(m_blocked.isEnabled());
    message.CloseMessage();
  }

  // The message is a child of the window it blocks: that window going first
  // takes the message along, and closing it afterwards frees nothing twice.
  void blockedWindowGoingFirstTakesTheMessageAlong() {
    auto* blocked = new QWidget;
    CStateMsg message(blocked);
    message.ShowMessage("caption", "text");
    QPointer<QDialog> window = message.Dialog();
    QVERIFY(window);
    delete blocked;
    QVERIFY(window.isNull());
    QVERIFY(message.Dialog() == nullptr);
    message.CloseMessage();
    QVERIFY(!message.m_bCreated);
  }

  void destructionClosesAndUnblocks() {
    QPointer<QDialog> window;
    {
      CStateMsg message(&m_blocked);
      message.ShowMessage("caption", "text");
      window = message.Dialog();
      QVERIFY(!m_blocked.isEnabled());
    }
    QVERIFY(window.isNull());
    QVERIFY(m_blocked.isEnabled());

    // After CloseMessage the destructor enables once more and destroys nothing.
    {
      CStateMsg message(&m_blocked);
      message.ShowMessage("caption", "text");
      message.CloseMessage();
      m_blocked.setEnabled(false);
    }
    QVERIFY(m_blocked.isEnabled());
  }
};

QTEST_MAIN(StateMsgTest)
#include "state_msg_test.moc"

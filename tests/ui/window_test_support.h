#pragma once

// Shared pieces of the window tests: message boxes recorded instead of
// shown, controls found by number, user-like choices in the lists.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <optional>
#include <vector>

#include "tests/support/simulated_device.h"

#include "ui/dialog_template.h"
#include "ui/message_box.h"

// Records every message box while it lives, with what was on screen then.
class MessageRecorder {
 public:
  struct Entry {
    ui::ShownMessage message;
    bool ownerWindowEnabled = false;
    bool stateMessageUp = false;
    bool busyCursor = false;
  };

  MessageRecorder() {
    ui::SetMessageBoxObserver([this](const ui::ShownMessage& message) {
      Entry entry{message, message.owner && message.owner->window()->isEnabled(), StateMessageUp(),
                  QApplication::overrideCursor() != nullptr};
      entries.push_back(entry);
    });
  }
  ~MessageRecorder() { ui::SetMessageBoxObserver({}); }

  QStringList Texts() const {
    QStringList texts;
    for (const Entry& e : entries) texts << e.message.text;
    return texts;
  }

  static QDialog* StateMessage() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() == QLatin1String("CStateMsg") && w->isVisible()) return qobject_cast<QDialog*>(w);
    }
    return nullptr;
  }
  static bool StateMessageUp() { return StateMessage() != nullptr; }

  std::vector<Entry> entries;
};

template <class Widget>
Widget* Control(const QWidget& host, int id) {
  return qobject_cast<Widget*>(ui::FindControl(host, id));
}

// A test's click reaches a widget directly, past what would stop a real one:
// the main window runs modally and is disabled during the wait. This clicks
// Cancel and tells whether the user's click could have got there too (the
// button enabled and its window belonging to the main window, whose modal run
// lets input through to it).
inline bool ClickCancelAsTheUserCan(QDialog& message, QWidget& mainWindow) {
  auto* cancel = Control<QPushButton>(message, 2);
  if (!cancel) return false;
  QWindow* main = mainWindow.windowHandle();
  bool reachable = cancel->isEnabled() && cancel->isVisible() && main && message.windowHandle() &&
                   main->isAncestorOf(message.windowHandle(), QWindow::IncludeTransients);
  QTest::mouseClick(cancel, Qt::LeftButton);
  return reachable;
}

// Picks the entry with `text` as a user would, so the list reports it.
inline bool Choose(QComboBox* combo, const QString& text) {
  int index = combo->findText(text);
  if (index < 0) return false;
  combo->setCurrentIndex(index);
  emit combo->activated(index);
  return true;
}

inline QStringList Items(const QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

inline QList<int> ItemData(const QComboBox* combo) {
  QList<int> data;
  for (int i = 0; i < combo->count(); ++i) data << combo->itemData(i).toInt();
  return data;
}

// Declared before a test's log: its mirrors then listen on ports the system
// picks, never on 23 and 24 (the log reads the ports when it is created).
struct LogMirrorsOnFreePorts {
  LogMirrorsOnFreePorts() {
    qputenv("VELTRONA_LOG_TEXT_PORT", "0");
    qputenv("VELTRONA_LOG_DATA_PORT", "0");
  }
};

// Controls of the COM Port page, by number.
enum ComPageControl {
  kSearch = 1002,
  kFile = 1003,
  kBrowse = 1004,
  kProgress = 1005,
  kProgram = 1006,
  kDebug = 1007,
  kVersion = 1011,
  kDevice = 1012,
  kPort = 1014,
  kBaud = 1015,
  kDeviceType = 1016,
};

// A fresh simulated bootloader behind COM`port`, replacing the one before.
inline sim::BootloaderSim& StartSimulatedDevice(std::optional<test_support::SimulatedDevice>& device,
                                                sim::SimOptions options, int port) {
  device.reset();
  device.emplace(std::move(options), port);
  if (!device->Ready()) qFatal("the simulated bootloader did not start");
  return device->Sim();
}

inline QString WriteUpdateFile(const QTemporaryDir& dir, const QByteArray& content) {
  QString path = dir.filePath("update.enc");
  QFile file(path);
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  file.write(content);
  return path;
}

// Port, baud rate and file as the user picks them, then "Program"; returns
// once the whole press has been handled. False when a choice is not listed.
inline bool PressProgram(const QWidget& page, int port, const QString& baud, const QString& file) {
  if (!Choose(Control<QComboBox>(page, kPort), QString("COM %1").arg(port))) return false;
  if (!Choose(Control<QComboBox>(page, kBaud), baud)) return false;
  auto* field = Control<QLineEdit>(page, kFile);
  field->clear();
  QTest::keyClicks(field, file);
  QTest::mouseClick(Control<QPushButton>(page, kProgram), Qt::LeftButton);
  return true;
}

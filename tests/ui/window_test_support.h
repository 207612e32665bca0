#pragma once

// Shared pieces of the window tests: message boxes recorded instead of
// shown, controls found by number, user-like choices in the lists.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <vector>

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

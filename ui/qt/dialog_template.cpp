#include "ui/qt/dialog_template.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

#include "ui/qt/dialog_units.h"
#include "ui/qt/tab_control.h"

namespace ui {
namespace {

constexpr char kControlIdProperty[] = "controlId";
// A closed drop-down list is one standard control height; the rest of the
// template's height is the list that drops down.
constexpr int kClosedComboHeightUnits = 12;
// A group box's title starts a little in from the frame's left edge.
constexpr int kGroupBoxTitleIndentUnits = 4;
// A character of the dialog font is 8 dialog units tall.
constexpr int kDialogCharHeightUnits = 8;

QRect ReadRect(const QJsonValue& value) {
  QJsonArray a = value.toArray();
  if (a.size() != 4) return {};
  return QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
}

std::optional<ControlEntry> ReadControl(const QJsonObject& o) {
  ControlEntry c;
  c.id = o.value("id").toInt(-1);
  c.kind = o.value("kind").toString();
  c.text = o.value("text").toString();
  c.align = o.value("align").toString("left");
  c.image = o.value("image").toString();
  c.rect = ReadRect(o.value("rect"));
  c.visible = o.value("visible").toBool(true);
  c.tabStop = o.value("tabstop").toBool(false);
  c.notify = o.value("notify").toBool(false);
  c.wrap = o.value("wrap").toBool(false);
  if (c.kind.isEmpty() || !c.rect.isValid()) return std::nullopt;
  return c;
}

Qt::Alignment LabelAlignment(const QString& align) {
  if (align == "right") return Qt::AlignRight | Qt::AlignTop;
  if (align == "center") return Qt::AlignHCenter | Qt::AlignTop;
  return Qt::AlignLeft | Qt::AlignTop;
}

// Creates the widget for one control; null for an unknown kind.
QWidget* CreateControl(const ControlEntry& entry, const DialogUnits& units, QRect& geometry) {
  if (entry.kind == "tab") return new TabControl;
  if (entry.kind == "dropdown") {
    auto* combo = new QComboBox;
    combo->setEditable(false);
    int closed = units.ToPixelsY(kClosedComboHeightUnits);
    int rowHeight = combo->fontMetrics().height() + 2;
    combo->setMaxVisibleItems(std::max(1, (geometry.height() - closed) / rowHeight));
    geometry.setHeight(closed);
    return combo;
  }
  if (entry.kind == "button") {
    auto* button = new QPushButton(entry.text);
    // Return and Enter press the button that has the keyboard, as Space
    // does and as a Windows dialog does; with the keyboard elsewhere they go
    // to the window, which takes them for nothing.
    button->setAutoDefault(true);
    return button;
  }
  if (entry.kind == "edit") return new QLineEdit;
  if (entry.kind == "groupbox") {
    auto* box = new QGroupBox(entry.text);
    // A frame drawn behind its neighbours, never catching their clicks.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The template's rectangle starts at the top of the title, and the
    // frame's top line runs through the title's middle, so the controls the
    // template places below the title sit inside the frame. Qt's own styles
    // put the whole title above the frame line instead.
    box->setStyleSheet(QStringLiteral("QGroupBox { margin-top: %1px; border: 1px solid palette(mid); border-radius: 2px; }"
                                      "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                                      " left: %2px; padding: 0px 2px; }")
                           .arg(units.ToPixelsY(kDialogCharHeightUnits / 2))
                           .arg(units.ToPixelsX(kGroupBoxTitleIndentUnits)));
    return box;
  }
  if (entry.kind == "label") {
    auto* label = new QLabel(entry.text);
    label->setAlignment(LabelAlignment(entry.align));
    label->setWordWrap(entry.wrap);
    label->setTextFormat(Qt::PlainText);
    if (!entry.notify) label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
  }
  if (entry.kind == "checkbox") return new QCheckBox(entry.text);
  if (entry.kind == "progress") {
    auto* bar = new QProgressBar;
    bar->setTextVisible(false);
    return bar;
  }
  if (entry.kind == "picture") {
    // A picture control takes the size of its picture, whatever the
    // template's rectangle says.
    auto* label = new QLabel;
    QPixmap pixmap(entry.image);
    label->setPixmap(pixmap);
    if (!pixmap.isNull()) geometry.setSize(pixmap.deviceIndependentSize().toSize());
    return label;
  }
  return nullptr;
}

}  // namespace

std::optional<DialogTemplate> LoadDialogTemplate(int number) {
  QFile file(QStringLiteral(":/dialogs/%1.json").arg(number));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QJsonParseError error{};
  QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  QJsonObject root = doc.object();

  DialogTemplate t;
  t.number = number;
  QJsonArray size = root.value("size").toArray();
  if (size.size() != 2) return std::nullopt;
  t.size = QSize(size[0].toInt(), size[1].toInt());
  t.caption = root.value("caption").toString();
  QJsonObject font = root.value("font").toObject();
  t.fontFace = font.value("face").toString();
  t.fontPoints = font.value("points").toInt(8);
  for (const QJsonValue& value : root.value("controls").toArray()) {
    std::optional<ControlEntry> control = ReadControl(value.toObject());
    if (!control) return std::nullopt;
    t.controls.push_back(*control);
  }
  return t;
}

QFont TemplateFont(const DialogTemplate& dialogTemplate) {
  QFont font(dialogTemplate.fontFace);
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(dialogTemplate.fontPoints);
  return font;
}

bool BuildDialog(const DialogTemplate& t, QWidget& host, TemplateControls& controls) {
  QFont font = TemplateFont(t);
  host.setFont(font);
  DialogUnits units(font);
  host.setFixedSize(units.ToPixels(t.size));
  if (!t.caption.isEmpty()) host.setWindowTitle(t.caption);

  std::vector<QWidget*> frames;
  for (const ControlEntry& entry : t.controls) {
    QRect geometry = units.ToPixels(entry.rect);
    QWidget* widget = CreateControl(entry, units, geometry);
    if (!widget) return false;
    widget->setParent(&host);
    widget->setGeometry(geometry);
    widget->setProperty(kControlIdProperty, entry.id);
    if (entry.id >= 0) widget->setObjectName(QStringLiteral("ctl%1").arg(entry.id));
    if (entry.kind != "label" && entry.kind != "groupbox" && entry.kind != "picture" && entry.kind != "progress") {
      widget->setFocusPolicy(entry.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    }
    if (!entry.visible) widget->setVisible(false);
    if (entry.kind == "groupbox") frames.push_back(widget);
    if (entry.id >= 0) controls.Add(entry.id, widget);
  }
  for (QWidget* frame : frames) frame->lower();
  return true;
}

int ControlId(const QWidget* widget) {
  QVariant id = widget ? widget->property(kControlIdProperty) : QVariant();
  return id.isValid() ? id.toInt() : -1;
}

QWidget* FindControl(const QWidget& host, int id) {
  return host.findChild<QWidget*>(QStringLiteral("ctl%1").arg(id), Qt::FindDirectChildrenOnly);
}

}  // namespace ui

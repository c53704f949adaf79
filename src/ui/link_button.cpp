/*
 * Draws a focusable button as plain text in its palette's WindowText colour, with a style focus
 * frame around the drawn text, and presses it on Return or Enter besides the Space that
 * QAbstractButton handles. Assistive tools reach it through LinkAccessible, which reports the link
 * role. The first LinkButton constructed installs the factory that makes LinkAccessible.
 */
#include "link_button.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace tessaly::ui {
namespace {

class LinkAccessible final : public QAccessibleWidget {
 public:
  explicit LinkAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Link) {}

  QString text(QAccessible::Text kind) const override {
    // With no accessible name set, the button's text serves as its name.
    if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
      return static_cast<const QAbstractButton*>(widget())->text();
    }
    return QAccessibleWidget::text(kind);
  }

  QStringList actionNames() const override {
    // The press action comes first, ahead of the inherited actions.
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& action) override {
    if (action == pressAction()) {
      static_cast<QAbstractButton*>(widget())->click();
      return;
    }
    QAccessibleWidget::doAction(action);
  }
};

QAccessibleInterface* LinkFactory(const QString& key, QObject* object) {
  // The factory matches only LinkButton's own class name, so a subclass, having another name, gets
  // nullptr here.
  if (key == QLatin1String(LinkButton::staticMetaObject.className()) && object->isWidgetType()) {
    return new LinkAccessible(static_cast<QWidget*>(object));
  }
  return nullptr;
}

}  // namespace

LinkButton::LinkButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
  // A static local is initialised once per process, so the factory is installed once however many
  // buttons are made.
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(LinkFactory);
    return true;
  }();
  (void)factoryInstalled;
  setText(text);
  setFocusPolicy(Qt::StrongFocus);
}

QSize LinkButton::sizeHint() const {
  // The text's size plus two pixels of room on each side.
  return fontMetrics().size(Qt::TextSingleLine, text()) + QSize(4, 4);
}

void LinkButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  const QRect area = rect();
  QRect drawn;
  painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text(), &drawn);
  if (hasFocus()) {
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    // Example: text drawn over x 0..80 in a 100-pixel-wide button gives a frame over -1..81, which
    // is clipped to 0..81.
    frame.rect = drawn.adjusted(-1, 0, 1, 0) & area;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
  }
}

void LinkButton::keyPressEvent(QKeyEvent* event) {
  // Space presses the button as for any button; Enter too, as for a link.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

}  // namespace tessaly::ui

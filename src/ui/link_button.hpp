#pragma once

// A link drawn as plain text in its palette's WindowText colour: it takes the
// focus (with a focus frame), Enter or Space presses it, and assistive tools
// see it in the role of a link whose action is a press.

#include <QAbstractButton>
#include <QString>

namespace tessaly::ui {

class LinkButton : public QAbstractButton {
  Q_OBJECT

 public:
  LinkButton(const QString& text, QWidget* parent);

  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tessaly::ui

#include "map_list_view.hpp"

#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <optional>

namespace tessaly::ui {

// The selection of List1, which asks the view's guard before a change that
// would select another row than the one selected. One click or key makes
// several calls here (a click moves the current row, then selects; a key's
// setCurrentIndex selects through select): the answer for a row holds until
// the event is done, so the user is asked once. A refusal puts the current
// row back.
class GuardedSelection final : public QItemSelectionModel {
 public:
  GuardedSelection(QAbstractItemModel* model, MapListView* view)
      : QItemSelectionModel(model, view), view_(view) {}

  bool bypass = false;

  void setCurrentIndex(const QModelIndex& index, SelectionFlags command) override {
    if (MaySelect(index, command)) QItemSelectionModel::setCurrentIndex(index, command);
  }
  void select(const QModelIndex& index, SelectionFlags command) override {
    if (MaySelect(index, command)) QItemSelectionModel::select(index, command);
  }
  void select(const QItemSelection& selection, SelectionFlags command) override {
    const QModelIndexList indexes = selection.indexes();
    if (MaySelect(indexes.isEmpty() ? QModelIndex() : indexes.front(), command)) {
      QItemSelectionModel::select(selection, command);
    }
  }

 private:
  struct Answered {
    int row;
    bool allowed;
  };

  bool MaySelect(const QModelIndex& index, SelectionFlags command) {
    if (bypass || !view_->guard_ || !index.isValid() || !(command & Select)) return true;
    const QModelIndexList selected = selectedIndexes();
    if (selected.isEmpty() || selected.front().row() == index.row()) return true;
    const QModelIndex keep = selected.front();
    if (!answered_ || answered_->row != index.row()) {
      answered_ = Answered{index.row(), view_->guard_()};
      QTimer::singleShot(0, this, [this] { answered_.reset(); });
    }
    if (answered_->allowed) return true;
    QItemSelectionModel::setCurrentIndex(keep, NoUpdate);
    return false;
  }

  MapListView* view_;
  std::optional<Answered> answered_;
};

MapListView::MapListView(QWidget* parent) : QListView(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void MapListView::setModel(QAbstractItemModel* model) {
  QListView::setModel(model);
  // The view does not delete a selection model it is given in place of its own.
  QItemSelectionModel* made = selectionModel();
  QListView::setSelectionModel(new GuardedSelection(model, this));
  delete made;
}

void MapListView::SelectProgrammatically(const QModelIndex& index) {
  auto* selection = static_cast<GuardedSelection*>(selectionModel());
  selection->bypass = true;
  if (index.isValid()) {
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  } else {
    selection->clearSelection();
  }
  selection->bypass = false;
}

void MapListView::paintEvent(QPaintEvent* event) {
  QListView::paintEvent(event);
  if (!hasFocus()) return;
  // The list shows that it has the keyboard, even with no row current (as at
  // start), whatever the style does for a focus change made by the mouse.
  QPainter painter(viewport());
  QStyleOptionFocusRect option;
  option.initFrom(this);
  option.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
  option.rect = viewport()->rect().adjusted(1, 1, -1, -1);
  option.backgroundColor = palette().color(QPalette::Base);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void MapListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
  const QModelIndex current = currentIndex();
  if (current.isValid() && !parent.isValid() && current.row() >= start && current.row() <= end) {
    // Without a current row the base class has no neighbour to select.
    removedCurrentRow_ = start;
    selectionModel()->clear();
    connect(model(), &QAbstractItemModel::rowsRemoved, this, &MapListView::KeepCursorAfterRemoval,
            Qt::SingleShotConnection);
  }
  QListView::rowsAboutToBeRemoved(parent, start, end);
}

void MapListView::KeepCursorAfterRemoval() {
  const int rows = model()->rowCount();
  if (rows > 0 && removedCurrentRow_ >= 0) {
    selectionModel()->setCurrentIndex(model()->index(std::min(removedCurrentRow_, rows - 1), 0),
                                      QItemSelectionModel::NoUpdate);
  }
  removedCurrentRow_ = -1;
}

void MapListView::keyPressEvent(QKeyEvent* event) {
  const bool upOrDown = event->key() == Qt::Key_Down || event->key() == Qt::Key_Up;
  const int rows = model() != nullptr ? model()->rowCount() : 0;
  if (upOrDown && event->modifiers() == Qt::NoModifier && rows > 0 &&
      !selectionModel()->hasSelection()) {
    QModelIndex target = currentIndex();
    if (!target.isValid()) target = model()->index(event->key() == Qt::Key_Down ? 0 : rows - 1, 0);
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    scrollTo(target);
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

void MapListView::focusInEvent(QFocusEvent* event) {
  // QAbstractItemView makes the first row current here, by moveCursor.
  takingFocus_ = true;
  QListView::focusInEvent(event);
  takingFocus_ = false;
}

QModelIndex MapListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  if (takingFocus_) return {};
  return QListView::moveCursor(cursorAction, modifiers);
}

bool MapListView::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QListView::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = indexAt(help->pos());
  if (index.isValid() && IsCutShort(index)) {
    QToolTip::showText(help->globalPos(), index.data().toString(), viewport(), visualRect(index));
  } else {
    QToolTip::hideText();
  }
  return true;
}

bool MapListView::IsCutShort(const QModelIndex& index) const {
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(index);
  option.text = index.data().toString();
  option.features |= QStyleOptionViewItem::HasDisplay;
  // The style draws the text inside a margin on either side, as it elides it.
  const QRect room = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  return option.fontMetrics.horizontalAdvance(option.text) > room.width() - 2 * margin;
}

}  // namespace tessaly::ui

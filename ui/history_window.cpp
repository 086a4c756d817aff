#include "ui/history_window.h"

#include <QEvent>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include "commands/step_statements.h"
#include "ui/qt_text.h"

namespace kestrane {

namespace {

constexpr QSize kFirstSize{340, 320};
constexpr int kMarkRole = Qt::UserRole;

}  // namespace

HistoryRow HistoryRowOf(const State& s, const StepHistory& h, int level) {
    const HistoryRow::Mark mark = level < s.UndoOff    ? HistoryRow::Mark::Done
                                  : level == s.UndoOff ? HistoryRow::Mark::Current
                                                       : HistoryRow::Mark::Redo;
    const QString suffix = mark == HistoryRow::Mark::Current ? QStringLiteral(", current")
                           : mark == HistoryRow::Mark::Redo  ? QStringLiteral(", redo")
                                                             : QString();
    if (level == 0) {
        const QString start = h.dropped == 0 ? QStringLiteral("start: the identity")
                                             : QStringLiteral("start: %1 older levels dropped").arg(h.dropped);
        return {start, start + suffix, QStringLiteral("Before the first level the ring holds"), mark};
    }
    const StepRecord& record = RecordOfLevel(h, s, level);
    const QString statements = Q(LevelStatements(record));
    const QString comment = Q(LevelComment(record));
    return {statements + QStringLiteral(" // ") + comment,
            QStringLiteral("%1 of %2: ").arg(level).arg(LevelCount(s)) + statements + suffix, comment, mark};
}

HistoryWindow::HistoryWindow(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("History"));
    setWindowTitle(QStringLiteral("History"));
    // A window takes its parent's font and palette only when asked to.
    setAttribute(Qt::WA_WindowPropagation);
    resize(kFirstSize);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("HistoryList"));
    list_->setAccessibleName(QStringLiteral("Undo levels"));
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    copyButton_ = new QPushButton(QStringLiteral("Copy steps as statements"), this);
    copyButton_->setObjectName(QStringLiteral("CopyStepsButton"));
    copyButton_->setToolTip(QStringLiteral("Copy the steps up to the current level as scene statements"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(copyButton_);

    const auto choose = [this](const QModelIndex& index) {
        if (index.isValid()) emit levelChosen(index.row());
    };
    connect(list_, &QListWidget::clicked, this, choose);
    // Enter and Return, and a double click.
    connect(list_, &QListWidget::activated, this, choose);
    connect(copyButton_, &QPushButton::clicked, this, &HistoryWindow::copyRequested);
}

void HistoryWindow::applyMark(QListWidgetItem* item, HistoryRow::Mark mark) const {
    QFont font = list_->font();
    font.setBold(mark == HistoryRow::Mark::Current);
    font.setItalic(mark == HistoryRow::Mark::Redo);
    if (item->font() != font) item->setFont(font);
    // The redo levels in the palette's colour for text not there yet; the others follow
    // the palette's text colour by themselves.
    if (mark == HistoryRow::Mark::Redo) {
        const QBrush brush = palette().brush(QPalette::PlaceholderText);
        if (item->foreground() != brush) item->setForeground(brush);
    } else if (item->data(Qt::ForegroundRole).isValid()) {
        item->setData(Qt::ForegroundRole, QVariant());
    }
    item->setData(kMarkRole, static_cast<int>(mark));
}

void HistoryWindow::applyMarks() {
    if (!list_) return;  // a change while the constructor runs
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        applyMark(item, static_cast<HistoryRow::Mark>(item->data(kMarkRole).toInt()));
    }
}

void HistoryWindow::showLevels(const State& s, const StepHistory& h) {
    const int rows = LevelCount(s) + 1;
    while (list_->count() > rows) delete list_->takeItem(list_->count() - 1);
    while (list_->count() < rows) list_->addItem(QString());
    for (int level = 0; level < rows; ++level) {
        const HistoryRow row = HistoryRowOf(s, h, level);
        QListWidgetItem* item = list_->item(level);
        if (item->text() != row.text) item->setText(row.text);
        if (item->data(Qt::AccessibleTextRole).toString() != row.accessibleName)
            item->setData(Qt::AccessibleTextRole, row.accessibleName);
        if (item->toolTip() != row.toolTip) item->setToolTip(row.toolTip);
        if (item->data(kMarkRole).isNull() || item->data(kMarkRole).toInt() != static_cast<int>(row.mark))
            applyMark(item, row.mark);
    }
    if (current_ != s.UndoOff) {
        current_ = s.UndoOff;
        list_->setCurrentRow(current_);
        list_->scrollToItem(list_->item(current_));
    }
}

void HistoryWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit closed();
}

void HistoryWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) applyMarks();
    QWidget::changeEvent(event);
}

}  // namespace kestrane

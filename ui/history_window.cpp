#include "ui/history_window.h"

#include <QAction>
#include <QEvent>
#include <QListWidget>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>

#include "commands/step_statements.h"
#include "ui/qt_text.h"

namespace kestrane {

namespace {

constexpr QSize kFirstSize{340, 320};
constexpr int kMarkRole = Qt::UserRole;

HistoryRow::Mark MarkOf(const State& s, int level) {
    return level < s.UndoOff    ? HistoryRow::Mark::Done
           : level == s.UndoOff ? HistoryRow::Mark::Current
                                : HistoryRow::Mark::Redo;
}

QString Suffix(HistoryRow::Mark mark) {
    return mark == HistoryRow::Mark::Current ? QStringLiteral(", current")
           : mark == HistoryRow::Mark::Redo  ? QStringLiteral(", redo")
                                             : QString();
}

QString StartText(const StepHistory& h) {
    return h.dropped == 0 ? QStringLiteral("start: the identity")
                          : QStringLiteral("start: %1 older levels dropped").arg(h.dropped);
}

QString StartToolTip() { return QStringLiteral("Before the first level the ring holds"); }

QString LevelText(const QString& statements, const QString& comment) {
    return statements + QStringLiteral(" // ") + comment;
}

// What a screen reader is told of a level: where it is among how many, the row as shown
// (its statements and the command's comment), and its mark.
QString LevelName(int level, int levels, const QString& text, HistoryRow::Mark mark) {
    return QStringLiteral("%1 of %2: ").arg(level).arg(levels) + text + Suffix(mark);
}

// Bit for bit rather than by value: records whose numbers differ only in a zero's sign
// need not say the same, so they count as different.
bool SameRecord(const StepRecord& a, const StepRecord& b) {
    return a.kind == b.kind && std::memcmp(a.values.data(), b.values.data(), sizeof a.values) == 0 &&
           std::memcmp(a.matrix.data(), b.matrix.data(), sizeof a.matrix) == 0 && a.form == b.form &&
           std::memcmp(&a.precision, &b.precision, sizeof a.precision) == 0;
}

// A row of the list. A level's row keeps the record it shows with its statements and
// comment, made once; when later steps move the level up a row, the row above takes them
// over. What it tells a screen reader ("3 of 5: …, current") says where the row is, so it
// follows from its place when asked for, as its tooltip follows from its comment.
class LevelItem : public QListWidgetItem {
  public:
    // Whether the row shows the record in ring slot `slot`.
    bool shows(int slot, const StepRecord& record) const { return slot_ == slot && SameRecord(record_, record); }
    void showLevel(int slot, const StepRecord& record) {
        slot_ = slot, record_ = record;
        statements_ = Q(LevelRowStatements(record));
        comment_ = Q(LevelComment(record));
        setText(LevelText(statements_, comment_));
    }
    void showLevelOf(const LevelItem& other) {
        slot_ = other.slot_, record_ = other.record_;
        statements_ = other.statements_, comment_ = other.comment_;
        setText(other.text());
    }
    void showStart(const StepHistory& h) {
        comment_ = StartToolTip();
        if (const QString start = StartText(h); start != text()) setText(start);
    }

    QVariant data(int role) const override {
        if (role == Qt::ToolTipRole) return comment_;
        const QListWidget* list = listWidget();
        if (role != Qt::AccessibleTextRole || !list) return QListWidgetItem::data(role);
        const int row = list->row(this);
        const auto mark = static_cast<HistoryRow::Mark>(QListWidgetItem::data(kMarkRole).toInt());
        return row == 0 ? text() + Suffix(mark) : LevelName(row, list->count() - 1, text(), mark);
    }

  private:
    int slot_ = -1;
    StepRecord record_;
    QString statements_, comment_;
};

}  // namespace

HistoryRow HistoryRowOf(const State& s, const StepHistory& h, int level) {
    const HistoryRow::Mark mark = MarkOf(s, level);
    if (level == 0) {
        const QString start = StartText(h);
        return {start, start + Suffix(mark), StartToolTip(), mark};
    }
    const StepRecord& record = RecordOfLevel(h, s, level);
    const QString statements = Q(LevelRowStatements(record));
    const QString comment = Q(LevelComment(record));
    const QString text = LevelText(statements, comment);
    return {text, LevelName(level, LevelCount(s), text, mark), comment, mark};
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

    tweenAction_ = new QAction(QStringLiteral("Copy tween from this step to the current"), this);
    tweenAction_->setObjectName(QStringLiteral("CopyTweenAction"));
    tweenAction_->setToolTip(
        QStringLiteral("Copy scene statements in clock that move from this step's matrix to the current one"));
    tweenAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T));
    addAction(tweenAction_);
    connect(tweenAction_, &QAction::triggered, this, [this] { emit tweenRequested(tweenLevel()); });
    rowMenu_ = new QMenu(this);
    rowMenu_->setObjectName(QStringLiteral("HistoryRowMenu"));
    rowMenu_->addAction(tweenAction_);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Only a row has the menu, and it is about that row: the menu selects it first.
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QListWidgetItem* item = list_->itemAt(at);
        if (item == nullptr) return;
        list_->setCurrentItem(item);
        rowMenu_->popup(list_->viewport()->mapToGlobal(at));
    });
}

int HistoryWindow::tweenLevel() const {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    return selected.isEmpty() ? 0 : list_->row(selected.first());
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
    const int levels = LevelCount(s);
    const int shown = list_->count();
    auto itemAt = [this](int row) { return static_cast<LevelItem*>(list_->item(row)); };
    // Once the ring is full, each step drops the oldest level and the others move up: the
    // first level now is the one `moved` rows further down.
    int moved = 0;
    if (levels > 0) {
        const int slot = SlotOfLevel(s, 1);
        const StepRecord& first = RecordOfLevel(h, s, 1);
        for (int row = 2; row < shown && moved == 0; ++row)
            if (itemAt(row)->shows(slot, first)) moved = row - 1;
    }
    while (list_->count() < levels + 1) list_->addItem(new LevelItem);
    itemAt(0)->showStart(h);
    // Top down, so that each row takes what the row `moved` below showed before it changes.
    for (int level = 1; level <= levels; ++level) {
        const int slot = SlotOfLevel(s, level);
        const StepRecord& record = RecordOfLevel(h, s, level);
        LevelItem* item = itemAt(level);
        if (item->shows(slot, record)) continue;
        const int from = level + moved;
        if (moved > 0 && from < shown && itemAt(from)->shows(slot, record))
            item->showLevelOf(*itemAt(from));
        else
            item->showLevel(slot, record);
    }
    while (list_->count() > levels + 1) delete list_->takeItem(list_->count() - 1);
    for (int level = 0; level <= levels; ++level) {
        QListWidgetItem* item = list_->item(level);
        const HistoryRow::Mark mark = MarkOf(s, level);
        if (item->data(kMarkRole).isNull() || item->data(kMarkRole).toInt() != static_cast<int>(mark))
            applyMark(item, mark);
    }
    // A row's accessible name says how many levels there are; when only that changed,
    // nothing else tells.
    if (shown != levels + 1 && levels > 0)
        emit list_->model()->dataChanged(list_->model()->index(1, 0), list_->model()->index(levels, 0),
                                         {Qt::AccessibleTextRole});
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

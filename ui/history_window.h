#pragma once

#include <QString>
#include <QWidget>

#include "commands/step_record.h"
#include "engine/state.h"

class QAction;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;

namespace kestrane {

// One row of the History window: what it shows and what a screen reader says.
struct HistoryRow {
    QString text;            // "rotate <0, 0, 90> // Rotate"
    QString accessibleName;  // "3 of 5: rotate <0, 0, 90> // Rotate, current"
    QString toolTip;         // the command's name
    enum class Mark { Done, Current, Redo } mark;
};

// Row `level` of the list: 0 is the start, then one row per level of the ring.
HistoryRow HistoryRowOf(const State& s, const StepHistory& h, int level);

// The undo levels as a list beside the main window: the start, the steps oldest first,
// the current level marked and the redo levels after it shown as such. Clicking a row,
// or Enter on it, asks to move there; the window itself changes nothing. A row's context
// menu, and Ctrl+Alt+T for the selected row (the start row when none is), ask for the
// tween from that level's matrix to the current one.
class HistoryWindow : public QWidget {
    Q_OBJECT

  public:
    explicit HistoryWindow(QWidget* parent);

    // Shows the ring as it is now. Only rows whose text or mark changed are touched, so
    // an update never redraws the whole list, and a level's statements are made once: when
    // a step on a full ring moves every level up a row, each row takes over the one below.
    void showLevels(const State& s, const StepHistory& h);

    QListWidget* list() const { return list_; }
    QMenu* rowMenu() const { return rowMenu_; }

    // The level the tween starts from: the selected row's, or the start's when none is.
    int tweenLevel() const;

  signals:
    void levelChosen(int level);
    void copyRequested();
    void tweenRequested(int level);
    void closed();

  protected:
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void applyMark(QListWidgetItem* item, HistoryRow::Mark mark) const;
    void applyMarks();

    QListWidget* list_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QAction* tweenAction_ = nullptr;
    QMenu* rowMenu_ = nullptr;
    int current_ = -1;  // the row marked current
};

}  // namespace kestrane

/*
 * Picks the accessible interface of the program's own widgets by their Qt class name.
 * WindowFactory gives three window classes the Window role, gives a grid cell an interface with
 * text access, and passes other names on to MenuEntryAccessible. GridCellAccessible keeps no state
 * of its own: it reads the line edit at each call, so its answers follow the field. None of this
 * takes effect until InstallWindowAccessibility has run.
 */
#include "ui/window_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>

#include "ui/grid_cell.h"
#include "ui/menu_entry_accessible.h"

namespace kestrane {

namespace {

// A grid field: its text as the line edit shows it, selectable, never editable.
class GridCellAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit GridCellAccessible(GridCell* cell) : QAccessibleWidget(cell, QAccessible::EditableText) {}

    QString text(QAccessible::Text which) const override {
        // Only the value is the field's content; the name, description and other texts stay those
        // of QAccessibleWidget.
        if (which == QAccessible::Value) return cell()->text();
        return QAccessibleWidget::text(which);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = false;
        s.readOnly = true;
        s.selectableText = true;
        return s;
    }
    // Qt finds the text interface only through this call. The cast must come before the pointer
    // turns into void*: the text interface is the second base, at another address than the first.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The text interface, as the line edit holds its one line.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index != 0 || !cell()->hasSelectedText()) return;
        *start = cell()->selectionStart();
        *end = *start + static_cast<int>(cell()->selectedText().size());
    }
    int selectionCount() const override { return cell()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index == 0) cell()->deselect();
    }
    void setSelection(int index, int start, int end) override {
        // The interface speaks of an end offset, the line edit of a length: start 2 and end 5
        // select 3 characters.
        if (index == 0) cell()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return cell()->cursorPosition(); }
    void setCursorPosition(int position) override { cell()->setCursorPosition(position); }
    QString text(int start, int end) const override { return cell()->text().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(cell()->text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

  private:
    QLineEdit* cell() const { return static_cast<QLineEdit*>(widget()); }
};

// Qt asks with the object's own class name first and then with its base classes', so a match on
// the name is what makes the casts below valid.
QAccessibleInterface* WindowFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("kestrane::Form1") || className == QLatin1String("kestrane::HistoryWindow") ||
        className == QLatin1String("kestrane::PreviewWindow"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    if (className == QLatin1String("kestrane::GridCell")) return new GridCellAccessible(static_cast<GridCell*>(object));
    return MenuEntryAccessible(className, object);
}

}  // namespace

void InstallWindowAccessibility() {
    // The static's initializer runs at the first call only, which keeps the factory from being
    // installed twice.
    static const bool installed = [] {
        QAccessible::installFactory(WindowFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace kestrane

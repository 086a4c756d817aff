#pragma once

#include <QList>
#include <QWidget>
#include <array>
#include <functional>

#include "commands/dialog_table.h"
#include "commands/step_record.h"
#include "engine/state.h"
#include "text/form_table.h"

class QAction;
class QKeyEvent;
class QKeySequence;
class QLabel;
class QLineEdit;
class QMenu;

namespace kestrane {

class GridCell;
class HistoryWindow;
class ParameterDialog;
class PreviewWindow;

// The accessible name of the grid field for element (row, column), from 0.
QString GridElementName(int row, int column);

// The main window: the matrix as a display-only grid of twelve fields, the undo and
// redo counters and fifteen buttons. It owns the calculator's whole state.
class Form1 : public QWidget {
    Q_OBJECT

  public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    const State& state() const { return state_; }
    const StepHistory& history() const { return history_; }

    // The system beep, replaceable so that tests can count it.
    void setBeep(std::function<void()> beep) { beep_ = std::move(beep); }

    void Form_Load();
    void RefreshText();
    void TextK_Change(int K);

    void Translate_Click() { RunCommand(Command::Translate); }
    void Scale_Click() { RunCommand(Command::Scale); }
    void Rotate_Click() { RunCommand(Command::Rotate); }
    void ShearXY_Click() { RunCommand(Command::ShearXY); }
    void ShearYZ_Click() { RunCommand(Command::ShearYZ); }
    void ShearXZ_Click() { RunCommand(Command::ShearXZ); }
    void aScale_Click() { RunCommand(Command::AScale); }
    void aRotate_Click() { RunCommand(Command::ARotate); }
    void Matrix_Click() { RunCommand(Command::Matrix); }
    void Copy_Click();
    void paste_click();
    void Undo_Click();
    void Redo_Click();
    void Fix_Click();
    void Reset_Click();

    // The context menu's commands beside the buttons.
    void PasteStatements_Click();
    void CopyStatements_Click();
    void CopyAs_Click(const ExportForm& form);
    // Paste from: the clipboard's text read in that form, or in the form its wrapper names
    // when `form` is nullptr (Any form).
    void PasteFrom_Click(const ExportForm* form);
    void Invert_Click();
    void CopySteps_Click();           // the recipe up to the current level
    void CopyTween_Click(int level);  // the tween from that level's matrix to the current
    void About_Click();
    void AboutQt_Click();
    void Quit_Click();

    // Copies the full value of grid element `index` (0 to 11), in the shortest digits
    // that read back as the same double.
    void CopyNumber_Click(int index);

    // Whether Copy as writes each form in its tool's axes, and Paste from reads each form from
    // them ("Convert to the tool's axes", "Convert from the tool's axes" in the submenus).
    bool convertsAxesOnCopy() const;
    void setConvertsAxesOnCopy(bool converts);
    bool convertsAxesOnPaste() const;
    void setConvertsAxesOnPaste(bool converts);

    // Opens or closes the preview beside the window (context menu and Ctrl+P).
    void setPreviewShown(bool shown);
    bool previewShown() const;
    PreviewWindow* preview() const { return preview_; }

    // The window's one context menu, made of its actions() and kept in step with them;
    // opened from a grid field it starts with "Copy number" for that field. Made, with its
    // submenus, when first asked for, and the same menu after that.
    QMenu* contextMenu();
    void OpenContextMenu(const QPoint& globalPlace, int gridIndex = -1);
    // Opens or closes the History window (context menu and Ctrl+H).
    void setHistoryShown(bool shown);
    HistoryWindow* historyWindow() const { return historyWindow_; }
    // A level chosen in the History window (0 is the start): moves there by as many Undo or
    // Redo clicks as it takes.
    void HistoryLevel_Click(int level);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void actionEvent(QActionEvent* event) override;

  private:
    // The window's parts, made by the constructor in this order: the grid, the counters and
    // the buttons; the context menu's entries (form1_menu.cpp); the window's own keys.
    void CreateGrid();
    void CreateActions();
    void CreateShortcuts();
    // The protocol every transformation command follows.
    void RunCommand(Command command);
    ParameterDialog* DialogFor(Command command);
    void ShowCounters();
    void WriteField(int index, const QString& text);
    // Redraws the grid, the counters and an open preview.
    void AfterChange();
    // After Undo or Redo, which may have had nothing to restore.
    void AfterRestore(bool restored);
    // The Preview and History entries, checked or not.
    void Preview_Click(bool shown);
    void History_Click(bool shown);
    // Adds an entry to the context menu.
    void AddMenuAction(const char* name, const char* text, const char* tip, const QKeySequence& keys,
                       void (Form1::*run)());
    void AddSeparator();
    // The tooltips of the Copy as and Paste from entries, with the axes each converts while
    // its submenu's conversion is on.
    void ShowAxesInTips();
    // A beep and a short message: what was refused and why.
    void ShowRefusal(const QString& title, const QString& text, const QString& reason);
    // A hint under the Paste button that goes away by itself.
    void ShowPasteHint(const QString& hint);
    // Whether a focused grid field must leave this key to the window's shortcuts.
    bool IsWindowKey(const QObject* field, const QKeyEvent& key) const;

    State state_;
    StepHistory history_;  // what made each level of state_'s undo ring
    std::array<GridCell*, 12> grid_{};
    QLabel* undoCount_ = nullptr;
    QLabel* redoCount_ = nullptr;
    std::array<ParameterDialog*, 9> dialogs_{};
    std::function<void()> beep_;
    PreviewWindow* preview_ = nullptr;
    QAction* previewAction_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* copyNumberAction_ = nullptr;
    QAction* copyNumberSeparator_ = nullptr;
    QAction* copyAsAction_ = nullptr;  // and its submenu's entries
    QList<QAction*> copyAsEntries_;
    QAction* pasteFromAction_ = nullptr;
    QList<QAction*> pasteFromEntries_;
    QAction* convertOnCopyAction_ = nullptr;   // in Copy as
    QAction* convertOnPasteAction_ = nullptr;  // in Paste from
    int menuGridIndex_ = -1;                   // the grid field the open menu was opened from
    HistoryWindow* historyWindow_ = nullptr;
    QAction* historyAction_ = nullptr;
};

}  // namespace kestrane

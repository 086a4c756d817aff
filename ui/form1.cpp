#include "ui/form1.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolTip>
#include <string_view>

#include "commands/paste_hint.h"
#include "commands/protocol.h"
#include "engine/composition.h"
#include "history/undo_ring.h"
#include "text/display_text.h"
#include "text/matrix_text.h"
#include "ui/clipboard_text.h"
#include "ui/grid_cell.h"
#include "ui/history_window.h"
#include "ui/lazy_icon.h"
#include "ui/parameter_dialog.h"
#include "ui/preview_window.h"
#include "ui/qt_text.h"
#include "ui/tool_window_placement.h"
#include "ui/widget_style.h"
#include "ui/window_accessible.h"
#include "ui/window_keys.h"

namespace kestrane {

namespace {

constexpr int kCellWidth = 73;
constexpr int kColumnX[3] = {8, 88, 168};
constexpr int kGridRowY[4] = {8, 32, 56, 80};
constexpr int kButtonRowY[5] = {128, 152, 176, 200, 224};

struct ButtonSpec {
    const char* name;
    const char* caption;
    const char* tooltip;  // nullptr: none
    int row, column;
    void (Form1::*click)();
    // For Copy and Paste, which show no tooltip; the others are described by their tooltip.
    const char* description = nullptr;
};

const ButtonSpec kButtons[] = {
    {"Translate", "Translate", "Apply a translation", 0, 0, &Form1::Translate_Click},
    {"Scale", "Scale", "Apply a scale", 0, 1, &Form1::Scale_Click},
    {"Rotate", "Rotate", "Apply consecutive rotations about X, Y and Z", 0, 2, &Form1::Rotate_Click},
    {"ShearXY", "Shear XY", "Shear X and Y along Z", 1, 0, &Form1::ShearXY_Click},
    {"ShearYZ", "Shear YZ", "Shear Y and Z along X", 1, 1, &Form1::ShearYZ_Click},
    {"ShearXZ", "Shear XZ", "Shear X and Z along Y", 1, 2, &Form1::ShearXZ_Click},
    {"aScale", "AScale", "Apply a scale along an arbitrary axis", 2, 0, &Form1::aScale_Click},
    {"aRotate", "ARotate", "Apply a rotation about an arbitrary axis", 2, 1, &Form1::aRotate_Click},
    {"Matrix", "Matrix", "Apply a linear matrix", 2, 2, &Form1::Matrix_Click},
    {"Copy", "Copy", nullptr, 3, 0, &Form1::Copy_Click, "Copies the matrix to the clipboard as one line of scene text"},
    {"Redo", "Redo", "Redoes the last undone operation", 3, 1, &Form1::Redo_Click},
    {"Fix", "Fix", "Snaps to integer any matrix value within one billionth of an integer", 3, 2, &Form1::Fix_Click},
    {"Paste", "Paste", nullptr, 4, 0, &Form1::paste_click, "Replaces the matrix by the matrix text on the clipboard"},
    {"Undo", "Undo", "Undoes the last operation", 4, 1, &Form1::Undo_Click},
    {"Reset", "Clear", "Reset matrix to identity", 4, 2, &Form1::Reset_Click},
};

struct LabelSpec {
    const char* name;
    const char* caption;
    int x, width;
    Qt::Alignment alignment;
    const char* tooltip;
    const char* accessibleName;  // for the counters, what they count
};

constexpr const char* kUndoTip = "Number of operations in the undo buffer";
constexpr const char* kRedoTip = "Number of operations in the redo buffer";

const LabelSpec kLabels[] = {
    {"Label1", "Undo Levels:", 8, 73, Qt::AlignLeft, kUndoTip, nullptr},
    {"Label3", "0", 80, 33, Qt::AlignRight, kUndoTip, "Undo levels"},
    {"Label2", "Redo Levels:", 136, 73, Qt::AlignLeft, kRedoTip, nullptr},
    {"Label4", "0", 208, 33, Qt::AlignRight, kRedoTip, "Redo levels"},
};

// The icon of the program's windows, the main window and its tool windows.
QIcon ProgramIcon() { return LazyIcon(QStringLiteral(":/icons/kestrane-64.png")); }

// How long a Paste hint stays when nothing else makes it go.
constexpr int kHintMilliseconds = 6000;

}  // namespace

QString GridElementName(int row, int column) {
    return row == 3 ? QStringLiteral("Translation row, column %1").arg(column + 1)
                    : QStringLiteral("Row %1, column %2").arg(row + 1).arg(column + 1);
}

Form1::Form1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      beep_([] { QApplication::beep(); }) {
    // Before any of the window's parts is asked what it is.
    InstallWindowAccessibility();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Kestrane"));
    setFont(CaptionFont());
    setWindowIcon(ProgramIcon());
    resize(250, 249);

    CreateGrid();
    CreateActions();
    CreateShortcuts();
    Form_Load();
    ShowCounters();
}

void Form1::CreateGrid() {
    for (int k = 0; k < 12; ++k) {
        auto* field = new GridCell(this);
        field->setObjectName(QStringLiteral("Text%1").arg(k + 1));
        // The window's menu, not the line edit's: the grid is display-only.
        field->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(field, &QWidget::customContextMenuRequested, this,
                [this, field, k](const QPoint& place) { OpenContextMenu(field->mapToGlobal(place), k); });
        field->setGeometry(kColumnX[k % 3], kGridRowY[k / 3], kCellWidth, 19);
        field->setFont(NumberFieldFont());
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        field->setAccessibleName(GridElementName(k / 3, k % 3));
        // The window's undo and redo keys win over the field's own undo.
        field->installEventFilter(this);
        connect(field, &QLineEdit::textChanged, this, [this, k] { TextK_Change(k + 1); });
        grid_[k] = field;
    }

    for (const LabelSpec& entry : kLabels) {
        auto* label = new QLabel(QString::fromUtf8(entry.caption), this);
        label->setObjectName(QString::fromUtf8(entry.name));
        label->setGeometry(entry.x, 104, entry.width, 17);
        label->setAlignment(entry.alignment | Qt::AlignVCenter);
        label->setToolTip(QString::fromUtf8(entry.tooltip));
        if (entry.accessibleName) label->setAccessibleName(QString::fromUtf8(entry.accessibleName));
        if (entry.name == std::string_view("Label3")) undoCount_ = label;
        if (entry.name == std::string_view("Label4")) redoCount_ = label;
    }

    for (const ButtonSpec& entry : kButtons) {
        auto* button = new QPushButton(QString::fromUtf8(entry.caption), this);
        button->setObjectName(QString::fromUtf8(entry.name));
        button->setGeometry(kColumnX[entry.column], kButtonRowY[entry.row], kCellWidth, 17);
        if (entry.tooltip) button->setToolTip(QString::fromUtf8(entry.tooltip));
        if (entry.description) button->setAccessibleDescription(QString::fromUtf8(entry.description));
        connect(button, &QPushButton::clicked, this, entry.click);
    }
}

void Form1::CreateShortcuts() {
    // Like the menu's entries (CreateActions), these keys work in the window and in its tool
    // windows (History, Preview); a modal dialog still blocks them.
    const auto key = [this](const QKeySequence& keys, auto run) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::ApplicationShortcut);
        connect(shortcut, &QShortcut::activated, this, run);
    };
    key(KeyOf(WindowKey::Undo), &Form1::Undo_Click);
    for (const WindowKey redo : {WindowKey::Redo, WindowKey::RedoAlso}) key(KeyOf(redo), &Form1::Redo_Click);
    // Copy and Paste as keys: the buttons' handlers.
    key(KeyOf(WindowKey::Copy), &Form1::Copy_Click);
    key(KeyOf(WindowKey::Paste), &Form1::paste_click);
    key(KeyOf(WindowKey::PasteAnyForm), [this] { PasteFrom_Click(nullptr); });
}

bool Form1::IsWindowKey(const QObject* field, const QKeyEvent& key) const {
    const QKeySequence pressed(key.keyCombination());
    if (IsWindowKeyInAnyField(pressed)) return true;
    // Ctrl+C copies a selection as in any text field, else the matrix as the Copy button.
    if (pressed == KeyOf(WindowKey::Copy)) return !static_cast<const QLineEdit*>(field)->hasSelectedText();
    return false;
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    // A focused line edit claims Ctrl+Z for its own undo, Ctrl+V for pasting and Ctrl+C
    // for copying; the grid is display-only, so keep it from claiming the window's keys
    // and let the window's shortcuts see them.
    if (event->type() == QEvent::ShortcutOverride && IsWindowKey(watched, *static_cast<QKeyEvent*>(event))) {
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

Form1::~Form1() = default;

void Form1::Form_Load() {
    history_ = StepHistory{};
    state_.RedoMax = 0;
    state_.UndoOff = 0;
    state_.UndoPtr = 0;
    SetIdentity(state_);
    RefreshText();
}

void Form1::WriteField(int index, const QString& text) {
    QLineEdit* field = grid_[index];
    field->setText(text);
    // A number longer than the field shows its start.
    field->setCursorPosition(0);
}

void Form1::RefreshText() {
    for (int k = 0; k < 12; ++k) {
        const double element = state_.CurrentMatrix[k / 3][k % 3];
        grid_[k]->setValue(element);
        WriteField(k, Q(DisplayText(element)));
        grid_[k]->setToolTip(Q(FullPrecisionText(element)));
    }
}

void Form1::TextK_Change(int K) {
    // Display only: whatever was typed is replaced by the element's text; writing the
    // same text again ends the chain.
    const QString text = Q(DisplayText(state_.CurrentMatrix[(K - 1) / 3][(K - 1) % 3]));
    if (grid_[K - 1]->text() != text) WriteField(K - 1, text);
}

void Form1::ShowCounters() {
    undoCount_->setText(Q(CounterText(state_.UndoOff)));
    redoCount_->setText(Q(CounterText(state_.RedoMax)));
    // What a screen reader says beside the counter's name, which does not change.
    undoCount_->setAccessibleDescription(QStringLiteral("Undo levels: %1").arg(undoCount_->text()));
    redoCount_->setAccessibleDescription(QStringLiteral("Redo levels: %1").arg(redoCount_->text()));
}

void Form1::AfterChange() {
    QToolTip::hideText();
    RefreshText();
    ShowCounters();
    if (preview_ && preview_->isVisible()) preview_->setMatrix(state_.CurrentMatrix);
    if (historyWindow_ && historyWindow_->isVisible()) historyWindow_->showLevels(state_, history_);
}

void Form1::setPreviewShown(bool shown) { previewAction_->setChecked(shown); }

bool Form1::previewShown() const { return previewAction_->isChecked(); }

void Form1::Preview_Click(bool shown) {
    if (!shown) {
        if (preview_) preview_->hide();
        return;
    }
    if (!preview_) {
        preview_ = new PreviewWindow(this);
        connect(preview_, &PreviewWindow::closed, this, [this] { previewAction_->setChecked(false); });
        preview_->setWindowIcon(ProgramIcon());
        KeepBeside(preview_, this);
    }
    preview_->setMatrix(state_.CurrentMatrix, true);
    preview_->show();
}

void Form1::setHistoryShown(bool shown) { historyAction_->setChecked(shown); }

void Form1::History_Click(bool shown) {
    if (!shown) {
        if (historyWindow_) historyWindow_->hide();
        return;
    }
    if (!historyWindow_) {
        historyWindow_ = new HistoryWindow(this);
        connect(historyWindow_, &HistoryWindow::closed, this, [this] { historyAction_->setChecked(false); });
        connect(historyWindow_, &HistoryWindow::levelChosen, this, &Form1::HistoryLevel_Click);
        connect(historyWindow_, &HistoryWindow::copyRequested, this, &Form1::CopySteps_Click);
        connect(historyWindow_, &HistoryWindow::tweenRequested, this, &Form1::CopyTween_Click);
        historyWindow_->setWindowIcon(ProgramIcon());
        KeepBeside(historyWindow_, this);
    }
    historyWindow_->showLevels(state_, history_);
    historyWindow_->show();
}

void Form1::HistoryLevel_Click(int level) {
    // The buttons' own operations, one click per level, so counters, grid and beeps are theirs.
    for (int k = state_.UndoOff; k > level; --k) Undo_Click();
    for (int k = state_.UndoOff; k < level; ++k) Redo_Click();
}

ParameterDialog* Form1::DialogFor(Command command) {
    ParameterDialog*& dialog = dialogs_[static_cast<int>(command)];
    if (!dialog) dialog = new ParameterDialog(CommandOf(command), state_, history_, this);
    return dialog;
}

void Form1::RunCommand(Command command) {
    const CommandSpec& entry = CommandOf(command);
    BeginCommand(state_, entry);
    ParameterDialog* dialog = DialogFor(command);
    dialog->SetPresetTexts();
    dialog->exec();
    const CommandResult result = FinishCommand(state_, history_, entry);
    if (result == CommandResult::Refused) beep_();
    if (result == CommandResult::Composed)
        AfterChange();
    else
        RefreshText();
}

void Form1::Copy_Click() {
    QApplication::clipboard()->setText(Q(MatrixText(state_.CurrentMatrix)), QClipboard::Clipboard);
}

void Form1::paste_click() {
    const std::optional<QByteArray> text = ClipboardText();
    // Past the most the window reads nothing is read; Paste stays silent, and its hint says why.
    if (!text) return ShowPasteHint(QString::fromUtf8(kTooLargeHint));
    const std::string_view view(text->constData(), static_cast<std::size_t>(text->size()));
    if (PasteMatrixText(state_, history_, view)) {
        AfterChange();
        // Taken as it reads, but with more than twelve elements the last ones ran together.
        if (const auto nearMiss = NearMissHint(view, true)) ShowPasteHint(Q(*nearMiss));
        return;
    }
    // No matrix text: nothing changes and nothing beeps, but a text another command reads
    // is pointed to that command, as that command reads the clipboard.
    const std::optional<QByteArray> bytes = ClipboardBytes();
    if (!bytes) return ShowPasteHint(QString::fromUtf8(kTooLargeHint));
    if (const auto hint = PasteHint(std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size()))))
        ShowPasteHint(Q(*hint));
}

void Form1::ShowPasteHint(const QString& hint) {
    auto* paste = findChild<QPushButton*>(QStringLiteral("Paste"));
    const QPoint below = paste->mapToGlobal(QPoint(0, paste->height()));
    QToolTip::showText(below, hint, paste, QRect(), kHintMilliseconds);
}

void Form1::AfterRestore(bool restored) {
    if (restored) {
        AfterChange();
        return;
    }
    // Nothing to restore: the beep, and the grid and counters redrawn as they are.
    beep_();
    RefreshText();
    ShowCounters();
}

void Form1::Undo_Click() { AfterRestore(UndoRestore(state_)); }

void Form1::Redo_Click() { AfterRestore(RedoRestore(state_)); }

void Form1::Fix_Click() {
    FixMatrix(state_, history_);
    AfterChange();
}

void Form1::Reset_Click() {
    ClearMatrix(state_, history_);
    AfterChange();
    if (preview_ && preview_->isVisible()) preview_->setMatrix(state_.CurrentMatrix, true);
}

}  // namespace kestrane

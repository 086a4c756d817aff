#include "ui/form1.h"

#include <QAccessible>
#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QToolTip>
#include <string_view>

#include "commands/paste_hint.h"
#include "commands/protocol.h"
#include "commands/step_statements.h"
#include "engine/composition.h"
#include "history/undo_ring.h"
#include "scene/statement_writer.h"
#include "text/display_text.h"
#include "text/matrix_text.h"
#include "ui/checkable_entry_accessible.h"
#include "ui/grid_cell.h"
#include "ui/history_window.h"
#include "ui/lazy_icon.h"
#include "ui/parameter_dialog.h"
#include "ui/preview_window.h"
#include "ui/statements_dialog.h"
#include "ui/tool_window_placement.h"
#include "ui/widget_style.h"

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

QString Q(const std::string& s) { return QString::fromStdString(s); }

const QKeySequence kRedoKeys[] = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)};
const QKeySequence kUndoKey(Qt::CTRL | Qt::Key_Z);
const QKeySequence kCopyKey(Qt::CTRL | Qt::Key_C);
const QKeySequence kPasteKey(Qt::CTRL | Qt::Key_V);
const QKeySequence kPasteStatementsKey(Qt::CTRL | Qt::SHIFT | Qt::Key_V);
const QKeySequence kCopyStatementsKey(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
const QKeySequence kInvertKey(Qt::CTRL | Qt::Key_I);
const QKeySequence kPasteAnyFormKey(QString::fromUtf8(kPasteAnyFormKeys));
const QKeySequence kHistoryKey(Qt::CTRL | Qt::Key_H);
const QKeySequence kCopyStepsKey(Qt::CTRL | Qt::ALT | Qt::Key_C);

// How long a Paste hint stays when nothing else makes it go.
constexpr int kHintMilliseconds = 6000;

// The keys a focused grid field leaves to the window, Ctrl+C aside.
bool IsWindowKeyInAnyField(const QKeySequence& pressed) {
    for (const QKeySequence& keys : {kUndoKey, kRedoKeys[0], kRedoKeys[1], kPasteKey, kPasteStatementsKey,
                                     kCopyStatementsKey, kInvertKey, kPasteAnyFormKey})
        if (pressed == keys) return true;
    return false;
}

constexpr const char* kAboutText =
    "<p><b>Kestrane " KESTRANE_VERSION
    "</b></p>"
    "<p>A calculator for the 3D affine transformation matrices of ray-tracer scene files.</p>"
    "<p>Released under the MIT licence.</p>";

}  // namespace

QString GridElementName(int row, int column) {
    return row == 3 ? QStringLiteral("Translation row, column %1").arg(column + 1)
                    : QStringLiteral("Row %1, column %2").arg(row + 1).arg(column + 1);
}

Form1::Form1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      beep_([] { QApplication::beep(); }) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Kestrane"));
    setFont(CaptionFont());
    setWindowIcon(LazyIcon(QStringLiteral(":/icons/kestrane-64.png")));
    resize(250, 249);

    // The menus themselves are made when first opened (contextMenu()); their entries are
    // here from the start, so that their shortcuts work and each has its place.
    copyNumberAction_ = new QAction(QStringLiteral("Copy number"), this);
    copyNumberAction_->setObjectName(QStringLiteral("CopyNumberAction"));
    copyNumberAction_->setToolTip(QStringLiteral("Copy this element's full value"));
    copyNumberAction_->setStatusTip(copyNumberAction_->toolTip());
    connect(copyNumberAction_, &QAction::triggered, this, [this] {
        if (menuGridIndex_ >= 0) CopyNumber_Click(menuGridIndex_);
    });
    copyNumberSeparator_ = new QAction(this);
    copyNumberSeparator_->setSeparator(true);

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

    // Undo and Redo work in the window and in its tool windows (History, Preview); a modal
    // dialog still blocks them.
    auto* undoKey = new QShortcut(kUndoKey, this);
    undoKey->setContext(Qt::ApplicationShortcut);
    connect(undoKey, &QShortcut::activated, this, &Form1::Undo_Click);
    for (const QKeySequence& keys : kRedoKeys) {
        auto* redoKey = new QShortcut(keys, this);
        redoKey->setContext(Qt::ApplicationShortcut);
        connect(redoKey, &QShortcut::activated, this, &Form1::Redo_Click);
    }

    previewAction_ = new QAction(QStringLiteral("Preview"), this);
    previewAction_->setObjectName(QStringLiteral("PreviewAction"));
    previewAction_->setCheckable(true);
    previewAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(previewAction_, &QAction::toggled, this, &Form1::ShowPreview);
    addAction(previewAction_);
    historyAction_ = new QAction(QStringLiteral("History"), this);
    historyAction_->setObjectName(QStringLiteral("HistoryAction"));
    historyAction_->setCheckable(true);
    historyAction_->setShortcut(kHistoryKey);
    historyAction_->setToolTip(QStringLiteral("Show the undo levels as statements; a click moves to one"));
    historyAction_->setStatusTip(historyAction_->toolTip());
    connect(historyAction_, &QAction::toggled, this, &Form1::ShowHistory);
    addAction(historyAction_);
    AddSeparator();

    AddMenuAction("PasteStatementsAction", "Paste statements…",
                  "Compose the transformation statements on the clipboard, after a look at them", kPasteStatementsKey,
                  &Form1::PasteStatements_Click);
    AddMenuAction("CopyStatementsAction", "Copy as statements",
                  "Copy the matrix as the shortest scene statements: scale, rotate, translate", kCopyStatementsKey,
                  &Form1::CopyStatements_Click);
    AddMenuAction("CopyStepsAction", "Copy steps as statements",
                  "Copy the steps that made the matrix as scene statements, one a line", kCopyStepsKey,
                  &Form1::CopySteps_Click);
    copyAsAction_ = new QAction(QStringLiteral("Copy as"), this);
    copyAsAction_->setObjectName(QStringLiteral("CopyAsAction"));
    copyAsAction_->setToolTip(QStringLiteral("Copy the matrix in the form another tool reads"));
    copyAsAction_->setStatusTip(copyAsAction_->toolTip());
    for (const ExportForm& form : ExportForms()) {
        auto* entry = new QAction(QString::fromUtf8(form.label), this);
        entry->setObjectName(QStringLiteral("CopyAs_%1").arg(QString::fromUtf8(form.name)));
        entry->setToolTip(QString::fromUtf8(form.convention));
        entry->setStatusTip(entry->toolTip());
        connect(entry, &QAction::triggered, this, [this, &form] { CopyAs_Click(form); });
        copyAsEntries_.push_back(entry);
    }
    addAction(copyAsAction_);
    pasteFromAction_ = new QAction(QStringLiteral("Paste from"), this);
    pasteFromAction_->setObjectName(QStringLiteral("PasteFromAction"));
    pasteFromAction_->setToolTip(
        QStringLiteral("Replace the matrix by the one on the clipboard, in the form another tool prints"));
    pasteFromAction_->setStatusTip(pasteFromAction_->toolTip());
    for (const ExportForm& form : ExportForms()) {
        auto* entry = new QAction(QString::fromUtf8(form.label), this);
        entry->setObjectName(QStringLiteral("PasteFrom_%1").arg(QString::fromUtf8(form.name)));
        entry->setToolTip(QString::fromUtf8(form.recognised));
        entry->setStatusTip(entry->toolTip());
        connect(entry, &QAction::triggered, this, [this, &form] { PasteFrom_Click(&form); });
        pasteFromEntries_.push_back(entry);
    }
    auto* beforeAnyForm = new QAction(this);
    beforeAnyForm->setSeparator(true);
    pasteFromEntries_.push_back(beforeAnyForm);
    auto* anyForm = new QAction(QStringLiteral("Any form"), this);
    anyForm->setObjectName(QStringLiteral("PasteFrom_auto"));
    anyForm->setToolTip(QString::fromUtf8(kAnyFormRecognised));
    anyForm->setStatusTip(anyForm->toolTip());
    // Shown in the menu; the window's own shortcut below makes it work while the menu is closed.
    anyForm->setShortcut(kPasteAnyFormKey);
    anyForm->setShortcutContext(Qt::WidgetShortcut);
    connect(anyForm, &QAction::triggered, this, [this] { PasteFrom_Click(nullptr); });
    pasteFromEntries_.push_back(anyForm);
    addAction(pasteFromAction_);
    AddMenuAction("InvertAction", "Invert", "Replace the matrix by its inverse", kInvertKey, &Form1::Invert_Click);
    AddSeparator();
    AddMenuAction("AboutAction", "About Kestrane", "Version, licence and what the program is for", {},
                  &Form1::About_Click);
    AddMenuAction("AboutQtAction", "About Qt", "The Qt version the program runs on", {}, &Form1::AboutQt_Click);
    // The menu of the actions, opened by event() as the one contextMenu() keeps rather than
    // a menu Qt would build anew at each opening, which screen readers hear only once.
    setContextMenuPolicy(Qt::ActionsContextMenu);

    // Copy and Paste as keys: the buttons' handlers.
    auto* copyKey = new QShortcut(kCopyKey, this);
    connect(copyKey, &QShortcut::activated, this, &Form1::Copy_Click);
    auto* pasteKey = new QShortcut(kPasteKey, this);
    connect(pasteKey, &QShortcut::activated, this, &Form1::paste_click);
    auto* pasteAnyFormKey = new QShortcut(kPasteAnyFormKey, this);
    connect(pasteAnyFormKey, &QShortcut::activated, this, [this] { PasteFrom_Click(nullptr); });

    Form_Load();
    ShowCounters();
}

void Form1::AddMenuAction(const char* name, const char* text, const char* tip, const QKeySequence& keys,
                          void (Form1::*run)()) {
    auto* action = new QAction(QString::fromUtf8(text), this);
    action->setObjectName(QString::fromUtf8(name));
    action->setToolTip(QString::fromUtf8(tip));
    action->setStatusTip(action->toolTip());
    action->setShortcut(keys);
    connect(action, &QAction::triggered, this, run);
    addAction(action);
}

void Form1::AddSeparator() {
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    addAction(separator);
}

void Form1::actionEvent(QActionEvent* event) {
    if (menu_ && event->type() == QEvent::ActionAdded) {
        QAction* before = event->before();
        menu_->insertAction(before && menu_->actions().contains(before) ? before : nullptr, event->action());
    } else if (menu_ && event->type() == QEvent::ActionRemoved) {
        menu_->removeAction(event->action());
    }
    QWidget::actionEvent(event);
}

bool Form1::event(QEvent* event) {
    if (event->type() == QEvent::ContextMenu && contextMenuPolicy() == Qt::ActionsContextMenu) {
        OpenContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

QMenu* Form1::contextMenu() {
    if (menu_ != nullptr) return menu_;
    // Screen readers hear the menu's checkable entries as check boxes.
    InstallCheckableEntryAccessibility();
    const auto submenu = [this](QAction* action, const char* name, const QList<QAction*>& entries) {
        auto* menu = new QMenu(action->text(), this);
        menu->setObjectName(QString::fromUtf8(name));
        menu->setToolTipsVisible(true);
        menu->addActions(entries);
        action->setMenu(menu);
    };
    submenu(copyAsAction_, "CopyAsMenu", copyAsEntries_);
    submenu(pasteFromAction_, "PasteFromMenu", pasteFromEntries_);
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("ContextMenu"));
    menu_->addAction(copyNumberAction_);
    menu_->addAction(copyNumberSeparator_);
    menu_->addActions(actions());
    return menu_;
}

void Form1::OpenContextMenu(const QPoint& globalPlace, int gridIndex) {
    menuGridIndex_ = gridIndex;
    copyNumberAction_->setVisible(gridIndex >= 0);
    copyNumberSeparator_->setVisible(gridIndex >= 0);
    contextMenu()->popup(globalPlace);
}

bool Form1::IsWindowKey(const QObject* field, const QKeyEvent& key) const {
    const QKeySequence pressed(key.keyCombination());
    if (IsWindowKeyInAnyField(pressed)) return true;
    // Ctrl+C copies a selection as in any text field, else the matrix as the Copy button.
    if (pressed == kCopyKey) return !static_cast<const QLineEdit*>(field)->hasSelectedText();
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

void Form1::ShowPreview(bool shown) {
    if (!shown) {
        if (preview_) preview_->hide();
        return;
    }
    if (!preview_) {
        preview_ = new PreviewWindow(this);
        connect(preview_, &PreviewWindow::closed, this, [this] { previewAction_->setChecked(false); });
        PlaceToolWindow(preview_, this);
    }
    preview_->setMatrix(state_.CurrentMatrix, true);
    preview_->show();
}

void Form1::setHistoryShown(bool shown) { historyAction_->setChecked(shown); }

void Form1::ShowHistory(bool shown) {
    if (!shown) {
        if (historyWindow_) historyWindow_->hide();
        return;
    }
    if (!historyWindow_) {
        historyWindow_ = new HistoryWindow(this);
        connect(historyWindow_, &HistoryWindow::closed, this, [this] { historyAction_->setChecked(false); });
        connect(historyWindow_, &HistoryWindow::levelChosen, this, &Form1::MoveToLevel);
        connect(historyWindow_, &HistoryWindow::copyRequested, this, &Form1::CopySteps_Click);
        // Its own keys work in the History window too.
        historyWindow_->addAction(historyAction_);
        historyWindow_->addAction(findChild<QAction*>(QStringLiteral("CopyStepsAction")));
        PlaceToolWindow(historyWindow_, this);
    }
    historyWindow_->showLevels(state_, history_);
    historyWindow_->show();
}

void Form1::MoveToLevel(int level) {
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
    const QByteArray text = QApplication::clipboard()->text(QClipboard::Clipboard).toUtf8();
    const std::string_view view(text.constData(), static_cast<std::size_t>(text.size()));
    if (PasteMatrixText(state_, history_, view)) {
        AfterChange();
        return;
    }
    // No matrix text: nothing changes and nothing beeps, but a text another command reads
    // is pointed to that command.
    if (const auto hint = PasteHint(view)) ShowPasteHint(Q(*hint));
}

void Form1::ShowPasteHint(const QString& hint) {
    auto* paste = findChild<QPushButton*>(QStringLiteral("Paste"));
    const QPoint below = paste->mapToGlobal(QPoint(0, paste->height()));
    QToolTip::showText(below, hint, paste, QRect(), kHintMilliseconds);
}

void Form1::PasteFrom_Click(const ExportForm* form) {
    QToolTip::hideText();
    const QByteArray text = QApplication::clipboard()->text(QClipboard::Clipboard).toUtf8();
    const std::string_view view(text.constData(), static_cast<std::size_t>(text.size()));
    FormReading reading;
    const ExportForm* read = form;
    if (form != nullptr) {
        reading = form->read(view);
    } else {
        AnyFormReading any = ReadAnyForm(view);
        reading = std::move(any.reading);
        read = any.form;
    }
    const QString title = QStringLiteral("Paste from %1")
                              .arg(form != nullptr ? QString::fromUtf8(form->label) : QStringLiteral("any form"));
    const QString what =
        read != nullptr
            ? QStringLiteral("The clipboard's text does not read as %1.").arg(QString::fromUtf8(read->label))
            : QStringLiteral("The clipboard's text is in no form Kestrane reads.");
    if (!reading.ok()) return ShowRefusal(title, what, Q(ErrorText(*reading.error)));
    if (!PasteFromForm(state_, history_, read->name, reading.matrix))
        return ShowRefusal(title, QStringLiteral("The matrix on the clipboard is beyond the range of doubles."), {});
    AfterChange();
}

void Form1::ShowRefusal(const QString& title, const QString& text, const QString& reason) {
    beep_();
    // The window has no status bar, so the reason goes into a short message of its own.
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("RefusalMessage"));
    box->setInformativeText(reason);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void Form1::PasteStatements_Click() {
    StatementsDialog dialog(QApplication::clipboard()->text(QClipboard::Clipboard), this);
    if (dialog.exec() != QDialog::Accepted) return;
    if (ComposeStatementStep(state_, history_, dialog.step()))
        AfterChange();
    else
        beep_();
}

void Form1::CopyNumber_Click(int index) {
    QApplication::clipboard()->setText(Q(ShortestText(state_.CurrentMatrix[index / 3][index % 3])),
                                       QClipboard::Clipboard);
}

void Form1::CopyStatements_Click() {
    QApplication::clipboard()->setText(Q(StatementText(state_.CurrentMatrix)), QClipboard::Clipboard);
}

void Form1::CopySteps_Click() {
    QApplication::clipboard()->setText(Q(Recipe(state_, history_)), QClipboard::Clipboard);
}

void Form1::CopyAs_Click(const ExportForm& form) {
    std::string reason;
    if (form.refuses != nullptr && form.refuses(state_.CurrentMatrix, reason))
        return ShowRefusal(QStringLiteral("Copy as %1").arg(QString::fromUtf8(form.label)),
                           QStringLiteral("The matrix cannot be written as %1.").arg(QString::fromUtf8(form.label)),
                           Q(reason));
    QApplication::clipboard()->setText(Q(form.write(state_.CurrentMatrix)), QClipboard::Clipboard);
}

void Form1::Invert_Click() {
    if (InvertMatrix(state_, history_))
        AfterChange();
    else
        beep_();
}

void Form1::About_Click() { QMessageBox::about(this, QStringLiteral("About Kestrane"), QString::fromUtf8(kAboutText)); }

void Form1::AboutQt_Click() { QApplication::aboutQt(); }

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

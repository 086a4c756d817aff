// The main window's context menu: its entries, made with the window so that their keys
// work from the start, the menu itself, made when first opened, and what its entries do.

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QToolTip>

#include "commands/paste_hint.h"
#include "commands/protocol.h"
#include "commands/step_statements.h"
#include "history/undo_ring.h"
#include "scene/statement_writer.h"
#include "scene/tween_writer.h"
#include "text/axes_text.h"
#include "text/display_text.h"
#include "ui/clipboard_text.h"
#include "ui/entry_tooltip.h"
#include "ui/form1.h"
#include "ui/qt_text.h"
#include "ui/statements_dialog.h"
#include "ui/window_keys.h"

namespace kestrane {

namespace {

// The version macro must expand to a string literal, because it joins the neighbouring pieces by
// literal concatenation at compile time. The text is rich text, so a literal angle bracket or
// ampersand added here has to be escaped.
constexpr const char* kAboutText =
    "<p><b>Kestrane " KESTRANE_VERSION
    "</b></p>"
    "<p>A calculator for the 3D affine transformation matrices of ray-tracer scene files.</p>"
    "<p>Released under the MIT licence.</p>";

// A submenu's entries, one a form in the table's order: named PREFIX_NAME, captioned with the
// form's label; each runs `run` with its form. ShowAxesInTips gives their tooltips.
template <class Run>
QList<QAction*> FormEntries(QObject* owner, const char* prefix, const Run& run) {
    // The position in this list is the form's index in ExportForms(), which ShowAxesInTips relies
    // on, so callers may only append to the list, never insert before the forms.
    QList<QAction*> entries;
    for (const ExportForm& form : ExportForms()) {
        auto* entry = new QAction(QString::fromUtf8(form.label), owner);
        // A prefix of CopyAs and a form named statements give the object name CopyAs_statements.
        entry->setObjectName(QStringLiteral("%1_%2").arg(QString::fromUtf8(prefix), QString::fromUtf8(form.name)));
        // The lambda keeps its own copy of run but only a reference to the form, and it runs long
        // after the loop has ended. The table behind ExportForms() must therefore outlive the
        // actions; a span over temporary storage would leave the reference dangling.
        QObject::connect(entry, &QAction::triggered, owner, [run, &form] { run(form); });
        entries.push_back(entry);
    }
    return entries;
}

// A checkable entry at the foot of a submenu, after a separator.
QAction* AddConversionEntry(QObject* owner, QList<QAction*>& entries, const char* name, const char* text,
                            const char* tip) {
    // The separator and the entry go at the end of the list, behind the forms, so the form entries
    // keep their indices. Both are ordinary actions because the whole list is later handed to the
    // submenu in one addActions call.
    auto* separator = new QAction(owner);
    separator->setSeparator(true);
    entries.push_back(separator);
    auto* entry = new QAction(QString::fromUtf8(text), owner);
    entry->setObjectName(QString::fromUtf8(name));
    entry->setCheckable(true);
    entry->setToolTip(QString::fromUtf8(tip));
    entry->setStatusTip(entry->toolTip());
    entries.push_back(entry);
    return entry;
}

// The line a form's tooltip adds while its submenu converts: "to" or "from" its tool's axes.
QString AxesTip(const ExportForm& form, const char* direction) {
    // A form already in the scene's axes says so instead of promising a conversion;
    // PasteFrom_Click makes the same test before it converts.
    if (IsSceneAxes(*form.axes)) return QStringLiteral("Its axes are the scene's own: nothing to convert.");
    // The three values go through a single arg() call, which substitutes them in one pass. With
    // chained calls, a percent sign followed by a digit in an earlier value would be taken for a
    // placeholder.
    return QStringLiteral("Converted %1 its tool's axes, %2: %3.")
        .arg(QString::fromUtf8(direction), QString::fromUtf8(form.axes->name), Q(AxesDescription(*form.axes)));
}

void SetTip(QAction* entry, const QString& tip) {
    entry->setToolTip(tip);
    entry->setStatusTip(tip);
}

}  // namespace

// Builds the entries in menu order: each addAction or AddMenuAction appends to the window's
// actions(), and contextMenu() copies that list as it stands. Moving a block here moves its entry
// in the menu.
void Form1::CreateActions() {
    // The menus themselves are made when first opened (contextMenu()); their entries are
    // here from the start, so that their shortcuts work and each has its place.
    copyNumberAction_ = new QAction(QStringLiteral("Copy number"), this);
    copyNumberAction_->setObjectName(QStringLiteral("CopyNumberAction"));
    copyNumberAction_->setToolTip(QStringLiteral("Copy this element's full value"));
    copyNumberAction_->setStatusTip(copyNumberAction_->toolTip());
    connect(copyNumberAction_, &QAction::triggered, this, [this] {
        // The index is the one OpenContextMenu stored, and -1 means the menu was not opened from a
        // grid field, so there is no number to copy.
        if (menuGridIndex_ >= 0) CopyNumber_Click(menuGridIndex_);
    });
    // This separator and the Copy number action are not added to the window's actions();
    // contextMenu() puts them at the top of the menu itself.
    copyNumberSeparator_ = new QAction(this);
    copyNumberSeparator_->setSeparator(true);

    previewAction_ = new QAction(QStringLiteral("Preview"), this);
    previewAction_->setObjectName(QStringLiteral("PreviewAction"));
    previewAction_->setCheckable(true);
    previewAction_->setShortcut(KeyOf(WindowKey::Preview));
    previewAction_->setShortcutContext(Qt::ApplicationShortcut);
    // The signal is toggled and not triggered, so Preview_Click also runs when code changes the
    // check mark, and does not run when setChecked leaves the state as it was.
    connect(previewAction_, &QAction::toggled, this, &Form1::Preview_Click);
    addAction(previewAction_);
    historyAction_ = new QAction(QStringLiteral("History"), this);
    historyAction_->setObjectName(QStringLiteral("HistoryAction"));
    historyAction_->setCheckable(true);
    historyAction_->setShortcut(KeyOf(WindowKey::History));
    historyAction_->setShortcutContext(Qt::ApplicationShortcut);
    historyAction_->setToolTip(QStringLiteral("Show the undo levels as statements; a click moves to one"));
    historyAction_->setStatusTip(historyAction_->toolTip());
    connect(historyAction_, &QAction::toggled, this, &Form1::History_Click);
    addAction(historyAction_);
    AddSeparator();

    AddMenuAction("PasteStatementsAction", "Paste statements…",
                  "Compose the transformation statements on the clipboard, after a look at them",
                  KeyOf(WindowKey::PasteStatements), &Form1::PasteStatements_Click);
    AddMenuAction("CopyStatementsAction", "Copy as statements",
                  "Copy the matrix as the shortest scene statements: scale, rotate, translate",
                  KeyOf(WindowKey::CopyStatements), &Form1::CopyStatements_Click);
    AddMenuAction("CopyStepsAction", "Copy steps as statements",
                  "Copy the steps that made the matrix as scene statements, one a line", KeyOf(WindowKey::CopySteps),
                  &Form1::CopySteps_Click);
    // This action has no triggered handler and no key, since contextMenu() hangs a submenu on it
    // and the work is done by the submenu's entries.
    copyAsAction_ = new QAction(QStringLiteral("Copy as"), this);
    copyAsAction_->setObjectName(QStringLiteral("CopyAsAction"));
    copyAsAction_->setToolTip(QStringLiteral("Copy the matrix in the form another tool reads"));
    copyAsAction_->setStatusTip(copyAsAction_->toolTip());
    copyAsEntries_ = FormEntries(this, "CopyAs", [this](const ExportForm& form) { CopyAs_Click(form); });
    convertOnCopyAction_ =
        AddConversionEntry(this, copyAsEntries_, "ConvertToToolAxesAction", "Convert to the tool's axes",
                           "Write each form in its tool's axes: z up for Blender and OpenSCAD, y up and z toward "
                           "the viewer for glTF and three.js, y down for CSS");
    // ShowAxesInTips reads both conversion entries and looks up Any form, so the check mark must
    // not change before all of these exist further down.
    connect(convertOnCopyAction_, &QAction::toggled, this, &Form1::ShowAxesInTips);
    addAction(copyAsAction_);
    pasteFromAction_ = new QAction(QStringLiteral("Paste from"), this);
    pasteFromAction_->setObjectName(QStringLiteral("PasteFromAction"));
    pasteFromAction_->setToolTip(
        QStringLiteral("Replace the matrix by the one on the clipboard, in the form another tool prints"));
    pasteFromAction_->setStatusTip(pasteFromAction_->toolTip());
    // The form's address is passed on, never a null pointer; nullptr is kept for the Any form
    // entry below.
    pasteFromEntries_ = FormEntries(this, "PasteFrom", [this](const ExportForm& form) { PasteFrom_Click(&form); });
    auto* beforeAnyForm = new QAction(this);
    beforeAnyForm->setSeparator(true);
    pasteFromEntries_.push_back(beforeAnyForm);
    auto* anyForm = new QAction(QStringLiteral("Any form"), this);
    anyForm->setObjectName(QStringLiteral("PasteFrom_auto"));
    // Shown in the menu; the window's own shortcut (CreateShortcuts) makes it work while the
    // menu is closed.
    anyForm->setShortcut(KeyOf(WindowKey::PasteAnyForm));
    // The action sits only in the submenu, so this narrow context keeps its key from competing
    // with the window's shortcut. Qt treats one key that matches two active shortcuts as ambiguous
    // and triggers neither action.
    anyForm->setShortcutContext(Qt::WidgetShortcut);
    connect(anyForm, &QAction::triggered, this, [this] { PasteFrom_Click(nullptr); });
    pasteFromEntries_.push_back(anyForm);
    convertOnPasteAction_ =
        AddConversionEntry(this, pasteFromEntries_, "ConvertFromToolAxesAction", "Convert from the tool's axes",
                           "Read each form from its tool's axes into the scene's, left-handed with y up: z up for "
                           "Blender and OpenSCAD, y up and z toward the viewer for glTF and three.js, y down for CSS");
    connect(convertOnPasteAction_, &QAction::toggled, this, &Form1::ShowAxesInTips);
    // Gives the form entries their first tooltips, as FormEntries sets none. It has to come after
    // both conversion entries and Any form have been made.
    ShowAxesInTips();
    addAction(pasteFromAction_);
    AddMenuAction("InvertAction", "Invert", "Replace the matrix by its inverse", KeyOf(WindowKey::Invert),
                  &Form1::Invert_Click);
    AddSeparator();
    AddMenuAction("AboutAction", "About Kestrane", "Version, licence and what the program is for", {},
                  &Form1::About_Click);
    AddMenuAction("AboutQtAction", "About Qt", "The Qt version the program runs on", {}, &Form1::AboutQt_Click);
    AddSeparator();
    AddMenuAction("QuitAction", "Quit", "Close the window and end the program", KeyOf(WindowKey::Quit),
                  &Form1::Quit_Click);
    // The menu of the actions, opened by event() as the one contextMenu() keeps rather than
    // a menu Qt would build anew at each opening, which screen readers hear only once.
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

// Rebuilds every form's tooltip from the table's own text, so switching a conversion on and off
// repeatedly never piles up extra lines.
void Form1::ShowAxesInTips() {
    const bool onCopy = convertsAxesOnCopy(), onPaste = convertsAxesOnPaste();
    const std::span<const ExportForm> forms = ExportForms();
    for (std::size_t k = 0; k < forms.size(); ++k) {
        const ExportForm& form = forms[k];
        const QString copyTip = QString::fromUtf8(form.convention);
        const QString pasteTip = QString::fromUtf8(form.recognised);
        const auto at = static_cast<qsizetype>(k);
        // The same index serves both lists because the forms come first in each. With five forms
        // they take 0 to 4; in Copy as the separator is then 5 and the conversion entry 6, while
        // in Paste from Any form is 6 and the conversion entry 8. The loop stops at 4 and never
        // reaches those.
        SetTip(copyAsEntries_[at], onCopy ? copyTip + u'\n' + AxesTip(form, "to") : copyTip);
        SetTip(pasteFromEntries_[at], onPaste ? pasteTip + u'\n' + AxesTip(form, "from") : pasteTip);
    }
    // Any form is found by its object name, as no member holds it. The name must match the one set
    // in CreateActions, and no form may be named auto, since FormEntries would give it the same
    // object name.
    QAction* anyForm = findChild<QAction*>(QStringLiteral("PasteFrom_auto"));
    const QString anyTip = QString::fromUtf8(kAnyFormRecognised);
    SetTip(anyForm, onPaste ? anyTip + QStringLiteral("\nConverted from the axes of the form it picks.") : anyTip);
}

bool Form1::convertsAxesOnCopy() const { return convertOnCopyAction_->isChecked(); }

// A real change of the check mark emits toggled, which refreshes the tooltips, so callers need not
// do it. Setting the present value again does nothing.
void Form1::setConvertsAxesOnCopy(bool converts) { convertOnCopyAction_->setChecked(converts); }

bool Form1::convertsAxesOnPaste() const { return convertOnPasteAction_->isChecked(); }

void Form1::setConvertsAxesOnPaste(bool converts) { convertOnPasteAction_->setChecked(converts); }

void Form1::AddMenuAction(const char* name, const char* text, const char* tip, const QKeySequence& keys,
                          void (Form1::*run)()) {
    // The window is the parent and deletes the action. An empty key sequence, as the About entries
    // pass, leaves the action without a shortcut.
    auto* action = new QAction(QString::fromUtf8(text), this);
    action->setObjectName(QString::fromUtf8(name));
    action->setToolTip(QString::fromUtf8(tip));
    action->setStatusTip(action->toolTip());
    action->setShortcut(keys);
    // The window's keys work in its tool windows too; a modal dialog still blocks them.
    action->setShortcutContext(Qt::ApplicationShortcut);
    connect(action, &QAction::triggered, this, run);
    addAction(action);
}

void Form1::AddSeparator() {
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    addAction(separator);
}

void Form1::actionEvent(QActionEvent* event) {
    // Until the menu exists there is nothing to keep in step, because contextMenu() copies all
    // actions() when it builds it. Changes to an action's text or state need no case here, as the
    // menu shows the same QAction objects.
    if (menu_ && event->type() == QEvent::ActionAdded) {
        QAction* before = event->before();
        // A null position makes insertAction append, which serves both an action added at the end
        // and one whose successor is not in the menu.
        menu_->insertAction(before && menu_->actions().contains(before) ? before : nullptr, event->action());
    } else if (menu_ && event->type() == QEvent::ActionRemoved) {
        menu_->removeAction(event->action());
    }
    QWidget::actionEvent(event);
}

bool Form1::event(QEvent* event) {
    // Without this branch QWidget would, under this policy, open a temporary menu of its own. No
    // grid index is passed, so Copy number stays hidden. Under another policy the event goes on to
    // QWidget as usual.
    if (event->type() == QEvent::ContextMenu && contextMenuPolicy() == Qt::ActionsContextMenu) {
        OpenContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

QMenu* Form1::contextMenu() {
    if (menu_ != nullptr) return menu_;
    // The lambda captures this, so it reads menu_ when it is called, not when it is defined. The
    // submenus belong to the window, because QAction::setMenu does not take ownership.
    const auto submenu = [this](QAction* action, const char* name, const QList<QAction*>& entries) {
        auto* menu = new QMenu(action->text(), this);
        menu->setObjectName(QString::fromUtf8(name));
        menu->setToolTipsVisible(true);
        menu->addActions(entries);
        action->setMenu(menu);
        // An entry's line on its form is long: beside the submenu, not over the menu.
        KeepEntryTipsOffParentMenu(menu, menu_);
    };
    // Must be assigned before the submenu calls below, which hand menu_ on as the parent menu.
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("ContextMenu"));
    submenu(copyAsAction_, "CopyAsMenu", copyAsEntries_);
    submenu(pasteFromAction_, "PasteFromMenu", pasteFromEntries_);
    // Copy number and its separator go in ahead of the window's actions, so they head the menu
    // whenever they are visible.
    menu_->addAction(copyNumberAction_);
    menu_->addAction(copyNumberSeparator_);
    menu_->addActions(actions());
    return menu_;
}

void Form1::OpenContextMenu(const QPoint& globalPlace, int gridIndex) {
    // popup() returns at once and the entry is triggered later, so the index has to be kept in a
    // member. Each opening overwrites it, which stops a field from an earlier opening being
    // copied.
    menuGridIndex_ = gridIndex;
    copyNumberAction_->setVisible(gridIndex >= 0);
    copyNumberSeparator_->setVisible(gridIndex >= 0);
    contextMenu()->popup(globalPlace);
}

void Form1::PasteStatements_Click() {
    // Past the most it reads, the dialog says so of the clipboard's text.
    const std::optional<QByteArray> bytes = ClipboardBytes();
    StatementsDialog dialog(bytes ? QString::fromUtf8(*bytes) : QApplication::clipboard()->text(QClipboard::Clipboard),
                            this);
    // exec() waits for the user. The dialog stays alive until the method ends, so its step can
    // still be read after it has closed.
    if (dialog.exec() != QDialog::Accepted) return;
    if (ComposeStatementStep(state_, history_, dialog.step()))
        AfterChange();
    else
        beep_();
}

void Form1::CopyNumber_Click(int index) {
    // The twelve fields run row by row, three to a row: index 7 gives row 7 / 3 = 2 and column 7 %
    // 3 = 1. An index outside 0 to 11 would read beyond the matrix.
    QApplication::clipboard()->setText(Q(ShortestText(state_.CurrentMatrix[index / 3][index % 3])),
                                       QClipboard::Clipboard);
}

void Form1::CopyStatements_Click() {
    QApplication::clipboard()->setText(Q(CurrentStatements(state_, history_)), QClipboard::Clipboard);
}

void Form1::CopySteps_Click() {
    QApplication::clipboard()->setText(Q(Recipe(state_, history_)), QClipboard::Clipboard);
}

void Form1::CopyTween_Click(int level) {
    // The motion runs from the matrix at the chosen level to the current one, and the two quoted
    // phrases name these ends for the writer.
    const TweenWriting tween = TweenStatements(MatrixAtLevel(state_, level), state_.CurrentMatrix, {},
                                               "this step's matrix", "the current matrix");
    if (!tween.ok()) {
        QString reason = Q(tween.refusal);
        // The refusal is worded to follow other text, so its first letter is raised to start a
        // sentence here. This needs a refusal of at least one character.
        reason[0] = reason[0].toUpper();
        return ShowRefusal(QStringLiteral("Copy tween"),
                           QStringLiteral("No motion leads from this step's matrix to the current one."), reason);
    }
    QApplication::clipboard()->setText(Q(tween.text), QClipboard::Clipboard);
}

void Form1::CopyAs_Click(const ExportForm& form) {
    // The conversion comes before the refusal test, so that the form judges the very matrix it
    // would write. A form without a refuses function accepts every matrix.
    const Matrix m = convertsAxesOnCopy() ? FromScene(state_.CurrentMatrix, *form.axes) : state_.CurrentMatrix;
    std::string reason;
    if (form.refuses != nullptr && form.refuses(m, reason))
        return ShowRefusal(QStringLiteral("Copy as %1").arg(QString::fromUtf8(form.label)),
                           QStringLiteral("The matrix cannot be written as %1.").arg(QString::fromUtf8(form.label)),
                           Q(reason));
    // Statements are written within the precision of a text pasted at this level.
    const bool statements = std::string_view(form.name) == "statements";
    // Statements come from the state and its history, giving the same text as
    // CopyStatements_Click, and not from m. The other forms write m, converted or not.
    QApplication::clipboard()->setText(Q(statements ? CurrentStatements(state_, history_) : form.write(m)),
                                       QClipboard::Clipboard);
}

void Form1::Invert_Click() {
    // The result decides between a redraw and a beep; the grid is not redrawn when the inversion
    // is turned down.
    if (InvertMatrix(state_, history_))
        AfterChange();
    else
        beep_();
}

void Form1::About_Click() { QMessageBox::about(this, QStringLiteral("About Kestrane"), QString::fromUtf8(kAboutText)); }

void Form1::AboutQt_Click() { QApplication::aboutQt(); }

// As the close box does: the program ends with its main window, whatever else is open.
void Form1::Quit_Click() { close(); }

void Form1::PasteFrom_Click(const ExportForm* form) {
    QToolTip::hideText();
    const QString title = QStringLiteral("Paste from %1")
                              .arg(form != nullptr ? QString::fromUtf8(form->label) : QStringLiteral("any form"));
    const std::optional<QByteArray> text = ClipboardBytes();
    if (!text)
        return ShowRefusal(
            title, QStringLiteral("The clipboard's text is too large to read."),
            QStringLiteral("Paste from reads at most %1 of text.").arg(QString::fromUtf8(kLargestClipboardTextName)));
    // The view does not copy the bytes, so the optional that holds them must live as long as the
    // view is read.
    const std::string_view view(text->constData(), static_cast<std::size_t>(text->size()));
    AnyFormReading any = ReadInFormOrAny(form, view);
    FormReading& reading = any.reading;
    const ExportForm* read = any.form;
    const QString what =
        read != nullptr
            ? QStringLiteral("The clipboard's text does not read as %1.").arg(QString::fromUtf8(read->label))
            : QStringLiteral("The clipboard's text is in no form Kestrane reads.");
    // The lines below use the form that was read without testing it for null, so a successful
    // reading must always come with its form. Only a failed one may lack it, which the message
    // above allows for.
    if (!reading.ok()) return ShowRefusal(title, what, Q(ErrorText(*reading.error)));
    // The history names a conversion as the command line asks for it.
    const bool converts = convertsAxesOnPaste() && !IsSceneAxes(*read->axes);
    const Matrix m = converts ? IntoScene(reading.matrix, *read->axes) : reading.matrix;
    // With conversion the step's name gets a suffix, so a form named f is recorded as "f --axes";
    // a form in the scene's own axes keeps its plain name even with the conversion switched on.
    // The redraw follows only when the paste has been taken.
    if (!PasteFromForm(state_, history_, std::string(read->name) + (converts ? " --axes" : ""), m, reading.precision))
        return ShowRefusal(title, QStringLiteral("The matrix on the clipboard is beyond the range of doubles."), {});
    AfterChange();
    // Which form Any form took, where Paste's hint shows, as the command line notes it.
    if (form == nullptr) ShowPasteHint(QStringLiteral("Read as %1").arg(QString::fromUtf8(read->label)));
}

void Form1::ShowRefusal(const QString& title, const QString& text, const QString& reason) {
    beep_();
    // The window has no status bar, so the reason goes into a short message of its own.
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("RefusalMessage"));
    box->setInformativeText(reason);
    // The box is on the heap because it outlives this call, and this attribute frees it on
    // closing; otherwise each refusal would leave a box behind until the window is destroyed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the box modal to the window and returns at once, so callers carry on while it
    // is still up and must not count on it having been dismissed.
    box->open();
}

}  // namespace kestrane

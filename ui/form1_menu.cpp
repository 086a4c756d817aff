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

#include "commands/protocol.h"
#include "commands/step_statements.h"
#include "scene/statement_writer.h"
#include "text/display_text.h"
#include "ui/checkable_entry_accessible.h"
#include "ui/form1.h"
#include "ui/qt_text.h"
#include "ui/statements_dialog.h"
#include "ui/window_keys.h"

namespace kestrane {

namespace {

constexpr const char* kAboutText =
    "<p><b>Kestrane " KESTRANE_VERSION
    "</b></p>"
    "<p>A calculator for the 3D affine transformation matrices of ray-tracer scene files.</p>"
    "<p>Released under the MIT licence.</p>";

// A submenu's entries, one a form in the table's order: named PREFIX_NAME, captioned with the
// form's label, the form's line `tip` as the tooltip; each runs `run` with its form.
template <class Run>
QList<QAction*> FormEntries(QObject* owner, const char* prefix, const char* ExportForm::*tip, const Run& run) {
    QList<QAction*> entries;
    for (const ExportForm& form : ExportForms()) {
        auto* entry = new QAction(QString::fromUtf8(form.label), owner);
        entry->setObjectName(QStringLiteral("%1_%2").arg(QString::fromUtf8(prefix), QString::fromUtf8(form.name)));
        entry->setToolTip(QString::fromUtf8(form.*tip));
        entry->setStatusTip(entry->toolTip());
        QObject::connect(entry, &QAction::triggered, owner, [run, &form] { run(form); });
        entries.push_back(entry);
    }
    return entries;
}

}  // namespace

void Form1::CreateActions() {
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

    previewAction_ = new QAction(QStringLiteral("Preview"), this);
    previewAction_->setObjectName(QStringLiteral("PreviewAction"));
    previewAction_->setCheckable(true);
    previewAction_->setShortcut(kPreviewKey);
    connect(previewAction_, &QAction::toggled, this, &Form1::Preview_Click);
    addAction(previewAction_);
    historyAction_ = new QAction(QStringLiteral("History"), this);
    historyAction_->setObjectName(QStringLiteral("HistoryAction"));
    historyAction_->setCheckable(true);
    historyAction_->setShortcut(kHistoryKey);
    historyAction_->setToolTip(QStringLiteral("Show the undo levels as statements; a click moves to one"));
    historyAction_->setStatusTip(historyAction_->toolTip());
    connect(historyAction_, &QAction::toggled, this, &Form1::History_Click);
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
    copyAsEntries_ =
        FormEntries(this, "CopyAs", &ExportForm::convention, [this](const ExportForm& form) { CopyAs_Click(form); });
    addAction(copyAsAction_);
    pasteFromAction_ = new QAction(QStringLiteral("Paste from"), this);
    pasteFromAction_->setObjectName(QStringLiteral("PasteFromAction"));
    pasteFromAction_->setToolTip(
        QStringLiteral("Replace the matrix by the one on the clipboard, in the form another tool prints"));
    pasteFromAction_->setStatusTip(pasteFromAction_->toolTip());
    pasteFromEntries_ = FormEntries(this, "PasteFrom", &ExportForm::recognised,
                                    [this](const ExportForm& form) { PasteFrom_Click(&form); });
    auto* beforeAnyForm = new QAction(this);
    beforeAnyForm->setSeparator(true);
    pasteFromEntries_.push_back(beforeAnyForm);
    auto* anyForm = new QAction(QStringLiteral("Any form"), this);
    anyForm->setObjectName(QStringLiteral("PasteFrom_auto"));
    anyForm->setToolTip(QString::fromUtf8(kAnyFormRecognised));
    anyForm->setStatusTip(anyForm->toolTip());
    // Shown in the menu; the window's own shortcut (CreateShortcuts) makes it work while the
    // menu is closed.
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

}  // namespace kestrane

#include "ui/statements_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include "scene/statement_line_breaks.h"
#include "scene/statement_reader.h"
#include "text/clock_text.h"
#include "ui/widget_style.h"

namespace kestrane {

// The statements field: a text pasted into it has its long lines broken as the
// clipboard's text has when the dialog opens.
class StatementsField : public QPlainTextEdit {
  public:
    StatementsField(StatementsDialog* dialog) : QPlainTextEdit(dialog), dialog_(dialog) {}

  protected:
    void insertFromMimeData(const QMimeData* source) override {
        QPlainTextEdit::insertFromMimeData(source);
        bool longLine = false;
        for (QTextBlock block = document()->begin(); block.isValid() && !longLine; block = block.next())
            longLine = static_cast<std::size_t>(block.length()) > kLongestUnbrokenLine;
        if (!longLine) return;
        setPlainText(dialog_->Shown(toPlainText()));
        moveCursor(QTextCursor::End);
    }

  private:
    StatementsDialog* dialog_;
};

StatementsDialog::StatementsDialog(const QString& clipboardText, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("StatementsDialog"));
    setWindowTitle(QStringLiteral("Paste statements"));
    setFont(CaptionFont());

    auto* heading = new QLabel(QStringLiteral("&Statements, composed in order:"), this);
    heading->setObjectName(QStringLiteral("HeadingLabel"));

    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("NoteLabel"));
    note_->setWordWrap(true);

    field_ = new StatementsField(this);
    field_->setObjectName(QStringLiteral("StatementsField"));
    field_->setAccessibleName(QStringLiteral("Statements"));
    field_->setFont(NumberFieldFont());
    field_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the buttons, as in every other field of the program.
    field_->setTabChangesFocus(true);
    heading->setBuddy(field_);

    // The value of `clock` in the statements, for a scene's animation.
    auto* clockLabel = new QLabel(QStringLiteral("C&lock:"), this);
    clockLabel->setObjectName(QStringLiteral("ClockLabel"));
    clock_ = new QLineEdit(QStringLiteral("0"), this);
    clock_->setObjectName(QStringLiteral("ClockField"));
    clock_->setFont(NumberFieldFont());
    clock_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for a time such as 0.041666666666667, not the dialog's whole width.
    clock_->setMaximumWidth(clock_->fontMetrics().horizontalAdvance(QStringLiteral("0000000000000000")) + 12);
    clock_->setToolTip(QStringLiteral("The value of clock in the statements: the animation's time"));
    clockLabel->setBuddy(clock_);

    // What the ray tracer makes of the text otherwise, under it while the text reads.
    renderNote_ = new QLabel(this);
    renderNote_->setObjectName(QStringLiteral("RenderNoteLabel"));
    renderNote_->setAccessibleName(QStringLiteral("Note"));
    renderNote_->setWordWrap(true);
    renderNote_->setTextFormat(Qt::PlainText);
    renderNote_->hide();

    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("ErrorLabel"));
    error_->setAccessibleName(QStringLiteral("Reading error"));
    error_->setWordWrap(true);
    error_->setTextFormat(Qt::PlainText);
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName(QStringLiteral("OKButton"));
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("CancelButton"));
    for (QPushButton* button : {okButton_, cancelButton_}) {
        // Return belongs to the field, where it starts a new line.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(okButton_, &QPushButton::clicked, this, &StatementsDialog::OKButton_Click);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    auto* clockRow = new QHBoxLayout;
    clockRow->addWidget(clockLabel);
    clockRow->addWidget(clock_);
    clockRow->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    // The clock first, before the statements in the tab order too, so that Tab from the
    // statements still reaches OK at once.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(clockRow);
    layout->addWidget(heading);
    layout->addWidget(note_);
    layout->addWidget(field_, 1);
    layout->addWidget(renderNote_);
    layout->addWidget(error_);
    layout->addLayout(buttons);
    resize(420, 286);
    setTabOrder(clock_, field_);
    setTabOrder(field_, okButton_);
    setTabOrder(okButton_, cancelButton_);

    readingTimer_ = new QTimer(this);
    readingTimer_->setSingleShot(true);
    readingTimer_->setInterval(kReadingPause);
    connect(readingTimer_, &QTimer::timeout, this, &StatementsDialog::ReadText);
    connect(field_, &QPlainTextEdit::textChanged, this, &StatementsDialog::Field_Change);
    connect(clock_, &QLineEdit::textChanged, this, &StatementsDialog::Field_Change);
    note_->hide();
    // More UTF-16 units than the most bytes is too many before it is converted.
    if (clipboardText.size() > kLargestText || clipboardText.toUtf8().size() > kLargestText) {
        note_->setText(QStringLiteral("The clipboard holds more than 1 MiB of text; it was left out."));
        note_->show();
    } else {
        field_->setPlainText(Shown(clipboardText));
    }
    ReadText();
    field_->setFocus();
}

QString StatementsDialog::Shown(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const LineBreaking breaking = WithLineBreaks(view);
    if (breaking.text == view) return text;
    if (breaking.broken) {
        note_->setText(
            QStringLiteral("Long lines are broken between statements and numbers, so that the field stays quick; "
                           "they read as they did."));
        note_->show();
    }
    return QString::fromStdString(breaking.text);
}

void StatementsDialog::Field_Change() {
    // The reading of a long text waits for a pause; OK waits for the reading.
    if (field_->document()->characterCount() > kLargestTextReadAtOnce) {
        okButton_->setEnabled(false);
        readingTimer_->start();
        return;
    }
    ReadText();
}

void StatementsDialog::ReadPendingText() {
    if (readingTimer_->isActive()) ReadText();
}

void StatementsDialog::OKButton_Click() {
    ReadPendingText();
    if (okButton_->isEnabled()) accept();
}

void StatementsDialog::ReadText() {
    readingTimer_->stop();
    const QByteArray clockText = clock_->text().toUtf8();
    const std::optional<double> clock =
        ReadClock(std::string_view(clockText.constData(), static_cast<std::size_t>(clockText.size())));
    StatementReading reading;
    if (clock) {
        const QByteArray text = field_->toPlainText().toUtf8();
        ReadOptions options;
        options.clock = *clock;
        reading = ReadStatements(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), options);
    }
    step_ = reading.step;
    const QString error = !clock         ? QStringLiteral("Clock: '%1' is not a finite number").arg(clock_->text())
                          : reading.ok() ? QString()
                                         : QString::fromStdString(ErrorText(*reading.error));
    error_->setText(error);
    // Screen readers hear the message itself, under the label's name.
    error_->setAccessibleDescription(error);
    const QString note = reading.note ? QString::fromStdString("Note: " + ErrorText(*reading.note)) : QString();
    renderNote_->setText(note);
    renderNote_->setAccessibleDescription(note);
    renderNote_->setVisible(!note.isEmpty());
    okButton_->setEnabled(clock && reading.ok());
}

}  // namespace kestrane

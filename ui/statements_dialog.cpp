#include "ui/statements_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "scene/statement_reader.h"
#include "ui/widget_style.h"

namespace kestrane {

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

    field_ = new QPlainTextEdit(this);
    field_->setObjectName(QStringLiteral("StatementsField"));
    field_->setAccessibleName(QStringLiteral("Statements"));
    field_->setFont(NumberFieldFont());
    field_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the buttons, as in every other field of the program.
    field_->setTabChangesFocus(true);
    heading->setBuddy(field_);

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
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(note_);
    layout->addWidget(field_, 1);
    layout->addWidget(error_);
    layout->addLayout(buttons);
    resize(420, 260);
    setTabOrder(field_, okButton_);
    setTabOrder(okButton_, cancelButton_);

    connect(field_, &QPlainTextEdit::textChanged, this, &StatementsDialog::ReadText);
    if (clipboardText.toUtf8().size() > kLargestText) {
        note_->setText(QStringLiteral("The clipboard holds more than 1 MiB of text; it was left out."));
    } else {
        note_->hide();
        field_->setPlainText(clipboardText);
    }
    ReadText();
    field_->setFocus();
}

void StatementsDialog::ReadText() {
    const QByteArray text = field_->toPlainText().toUtf8();
    const StatementReading reading =
        ReadStatements(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    step_ = reading.step;
    error_->setText(reading.ok() ? QString() : QString::fromStdString(ErrorText(*reading.error)));
    okButton_->setEnabled(reading.ok());
}

}  // namespace kestrane

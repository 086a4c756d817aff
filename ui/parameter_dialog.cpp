#include "ui/parameter_dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "commands/protocol.h"
#include "ui/form1.h"
#include "ui/widget_style.h"

namespace kestrane {

namespace {

constexpr int kLabelHeight = 17;
constexpr QPoint kFirstPlace{184, 250};

// "Shear X and Y by Z. Enter magnitudes."
QString DialogDescription(const CommandSpec& command) {
    QString heading = QString::fromUtf8(command.heading);
    if (heading.endsWith(u':')) heading.chop(1);
    return QStringLiteral("%1. %2.").arg(QString::fromUtf8(command.caption), heading);
}

QLabel* AddLabel(QWidget* parent, const char* text, const QRect& place) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setGeometry(place);
    return label;
}

}  // namespace

ParameterDialog::ParameterDialog(const CommandSpec& command, State& state, StepHistory& history, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      command_(command),
      state_(state),
      history_(history) {
    setObjectName(QString::fromUtf8(command.dialogName));
    setWindowTitle(QString::fromUtf8(command.caption));
    // A window manager may cut the caption in the fixed frame; a screen reader says it
    // whole, and what the dialog asks for.
    setAccessibleName(windowTitle());
    setAccessibleDescription(DialogDescription(command));
    setFont(CaptionFont());
    setFixedSize(command.width, command.height);

    // The heading shares its line with Text4 in the arbitrary-axis dialogs.
    const bool valueBesideHeading = command.subheading != nullptr;
    QLabel* heading =
        AddLabel(this, command.heading, {8, 8, valueBesideHeading ? 108 : command.width - 16, kLabelHeight});
    if (command.subheading) AddLabel(this, command.subheading, {8, 32, 104, kLabelHeight});

    for (const FieldSpec& entry : command.fields) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QString::fromUtf8(entry.name));
        field->setGeometry(ToQRect(entry.place));
        field->setFont(NumberFieldFont());
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Screen readers name each field by its label.
        if (entry.label) {
            QLabel* label = AddLabel(this, entry.label, {8, entry.place.y, 16, entry.place.height});
            label->setBuddy(field);
        } else if (entry.column == 3) {
            heading->setBuddy(field);  // pass03: the magnitude or angle beside the heading
        } else {
            field->setAccessibleName(GridElementName(entry.row, entry.column));
        }
        connect(field, &QLineEdit::textChanged, this,
                [this, &entry](const QString& text) { FieldChanged(state_, entry, text.toStdString()); });
        fields_.push_back(field);
    }

    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName(QStringLiteral("OKButton"));
    okButton_->setGeometry(ToQRect(command.ok));
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("CancelButton"));
    cancelButton_->setGeometry(ToQRect(command.cancel));
    for (QPushButton* button : {okButton_, cancelButton_}) {
        // A focused auto-default button would take Return for itself.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(okButton_, &QPushButton::clicked, this, &ParameterDialog::OKButton_Click);
    connect(cancelButton_, &QPushButton::clicked, this, &ParameterDialog::CancelButton_Click);

    std::vector<QWidget*> order;
    if (!command.fieldsFirst) order = {okButton_, cancelButton_};
    order.insert(order.end(), fields_.begin(), fields_.end());
    if (command.fieldsFirst) order.insert(order.end(), {okButton_, cancelButton_});
    for (std::size_t k = 1; k < order.size(); ++k) setTabOrder(order[k - 1], order[k]);
    // First shown at a fixed place with the focus first in the tab order; afterwards
    // where the user left it, as it was.
    order.front()->setFocus();
    move(kFirstPlace);
}

void ParameterDialog::SetPresetTexts() {
    for (std::size_t k = 0; k < fields_.size(); ++k)
        fields_[k]->setText(QString::fromUtf8(PresetText(command_.fields[k])));
}

void ParameterDialog::OKButton_Click() {
    AcceptCommand(state_, history_, command_);
    accept();
}

void ParameterDialog::CancelButton_Click() { reject(); }

void ParameterDialog::reject() {
    CancelCommand(state_);
    QDialog::reject();
}

void ParameterDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace kestrane

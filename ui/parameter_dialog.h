#pragma once

#include <QDialog>
#include <vector>

#include "commands/dialog_table.h"
#include "commands/step_record.h"
#include "engine/state.h"

class QLineEdit;
class QPushButton;

namespace kestrane {

// One of the nine parameter dialogs, laid out from its row of the command table. Each
// field writes its parameter element on every change of its text; OK and Cancel hide
// the dialog, which lives on for the next use.
class ParameterDialog : public QDialog {
    Q_OBJECT

  public:
    // OK notes the typed values in `history` for the level the command records.
    ParameterDialog(const CommandSpec& command, State& state, StepHistory& history, QWidget* parent);

    // Sets every field to its preset text, Text1 first.
    void SetPresetTexts();

    void OKButton_Click();
    void CancelButton_Click();

    // Closing the dialog counts as Cancel.
    void reject() override;

  protected:
    // Neither button is a default or cancel button: Escape in a field does nothing.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    const CommandSpec& command_;
    State& state_;
    StepHistory& history_;
    std::vector<QLineEdit*> fields_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

}  // namespace kestrane

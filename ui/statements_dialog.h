#pragma once

#include <QDialog>

#include "engine/state.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kestrane {

// Paste statements: a text of scene statements, read again on every change, with the
// reader's error under it; OK is enabled only while the text reads. The caller composes
// step() after the dialog is accepted; Cancel, Escape and closing compose nothing.
class StatementsDialog : public QDialog {
    Q_OBJECT

  public:
    // Longer clipboard texts are left out: the field starts empty with a note.
    static constexpr qsizetype kLargestText = 1 << 20;  // bytes of UTF-8

    StatementsDialog(const QString& clipboardText, QWidget* parent);

    // The step the current text reads to; the identity while it does not read.
    const Matrix& step() const { return step_; }

  private:
    void ReadText();

    QPlainTextEdit* field_;
    QLabel* note_;
    QLabel* error_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    Matrix step_ = kIdentity;
};

}  // namespace kestrane

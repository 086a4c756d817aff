#pragma once

#include <QDialog>
#include <string>

#include "commands/paste_hint.h"
#include "engine/state.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace kestrane {

// Paste statements: a text of scene statements, read again on every change, with the
// reader's error under it, or its note on what the ray tracer makes of the text otherwise;
// OK is enabled only while the text reads. The caller composes
// step() after the dialog is accepted; Cancel, Escape and closing compose nothing.
class StatementsDialog : public QDialog {
    Q_OBJECT

  public:
    // Longer clipboard texts are left out: the field starts empty with a note.
    static constexpr auto kLargestText = static_cast<qsizetype>(kLargestClipboardText);  // bytes of UTF-8
    // Longer texts are read once typing pauses for kReadingPause, so that each keystroke
    // stays quick.
    static constexpr qsizetype kLargestTextReadAtOnce = 64 << 10;  // characters
    static constexpr int kReadingPause = 150;                      // milliseconds

    StatementsDialog(const QString& clipboardText, QWidget* parent);

    // The step the current text reads to; the identity while it does not read.
    const Matrix& step() const { return step_; }

    // Reads the text now if a reading is waiting for a pause in typing.
    void ReadPendingText();

  private:
    // Either field's text changed: the statements' or the clock's.
    void Field_Change();
    void ReadText();
    void OKButton_Click();
    // Breaks a text's long lines where it reads the same, and says so in the note.
    QString Shown(const QString& text);

    QPlainTextEdit* field_;
    QLineEdit* clock_;
    QLabel* note_;
    QLabel* renderNote_;
    QLabel* error_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    QTimer* readingTimer_;
    Matrix step_ = kIdentity;

    friend class StatementsField;
};

}  // namespace kestrane

/*
 * Drives a real Form1 through its widgets, found by object name, so that a test goes the way of a
 * user's clicks and keys and reads the result from the grid, the counters or the state. SetUp
 * makes a new window for each test, with a beep that only counts. Command is the central step: it
 * runs a modal dialog from inside the dialog's own event loop, and Type, Press and TypeThenOk make
 * up the answers given to it.
 */
#pragma once

// A shown main window with the beep counted, and the moves a user makes on it:
// clicking buttons, answering a command's dialog, pasting a text.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/form1.h"

namespace kestrane {

class Form1Fixture : public ::testing::Test {
  protected:
    void SetUp() override {
        form = std::make_unique<Form1>();
        form->setBeep([this] { ++beeps; });
        form->show();
    }

    // A missing child is reported by name but still returned as nullptr, since an ASSERT cannot be
    // used in a function that returns a value.
    template <class T = QWidget>
    T* Child(const char* name) {
        T* child = form->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    QString Grid(int k) { return Child<QLineEdit>(("Text" + std::to_string(k)).c_str())->text(); }
    QString Undos() { return Child<QLabel>("Label3")->text(); }
    QString Redos() { return Child<QLabel>("Label4")->text(); }
    void Click(const char* button) { QTest::mouseClick(Child<QPushButton>(button), Qt::LeftButton); }

    // Clicks a command's button and answers its modal dialog with `answer`.
    void Command(const char* button, std::function<void(QDialog&)> answer) {
        // The click does not return while the modal dialog is open, so the answer is queued first
        // and runs inside the dialog's event loop. It must close the dialog, or Click never
        // returns. The flag catches a button that opened nothing.
        bool answered = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            answered = true;
            answer(*dialog);
        });
        Click(button);
        EXPECT_TRUE(answered) << button;
    }

    static void Type(QDialog& d, const char* field, const char* text) {
        auto* edit = d.findChild<QLineEdit*>(QString::fromUtf8(field));
        ASSERT_NE(edit, nullptr) << field;
        // Selecting the preset first makes the typed text replace it rather than add to it.
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(text));
    }
    static void Press(QDialog& d, const char* button) {
        QTest::mouseClick(d.findChild<QPushButton*>(QString::fromUtf8(button)), Qt::LeftButton);
    }
    // Fields not listed keep their presets. The pairs are copied into the closure, but the strings
    // they point to must outlive it.
    static auto TypeThenOk(std::vector<std::pair<const char*, const char*>> typed) {
        return [typed](QDialog& d) {
            for (auto [field, text] : typed) Type(d, field, text);
            Press(d, "OKButton");
        };
    }

    void Paste(const char* text) {
        QApplication::clipboard()->setText(QString::fromUtf8(text));
        Click("Paste");
    }

    Matrix Current() { return form->state().CurrentMatrix; }

    std::unique_ptr<Form1> form;
    int beeps = 0;
};

}  // namespace kestrane

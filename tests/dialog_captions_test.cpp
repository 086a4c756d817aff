// Every parameter dialog tells a screen reader its whole caption, however the window
// manager cuts it in the fixed frame; the frame, caption and controls stay as they are.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDialog>
#include <QLineEdit>

#include "commands/dialog_table.h"
#include "form1_fixture.h"

namespace kestrane {
namespace {

using DialogCaptions = Form1Fixture;

TEST_F(DialogCaptions, AccessibleNameAndDescriptionCarryTheWholeCaption) {
    for (const CommandSpec& command : Commands()) {
        Command(command.button, [&](QDialog& dialog) {
            const QString caption = QString::fromUtf8(command.caption);
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&dialog);
            ASSERT_NE(accessible, nullptr);
            EXPECT_EQ(accessible->text(QAccessible::Name), caption) << command.dialogName;
            EXPECT_TRUE(accessible->text(QAccessible::Description).startsWith(caption + ". "))
                << accessible->text(QAccessible::Description).toStdString();
            EXPECT_TRUE(
                accessible->text(QAccessible::Description).contains(QString::fromUtf8(command.heading).chopped(1)))
                << command.dialogName;
            EXPECT_EQ(dialog.windowTitle(), caption);
            EXPECT_EQ(dialog.size(), QSize(command.width, command.height)) << command.dialogName;
            EXPECT_EQ(dialog.findChildren<QLineEdit*>().size(), static_cast<qsizetype>(command.fields.size()));
            Press(dialog, "CancelButton");
        });
    }
}

}  // namespace
}  // namespace kestrane

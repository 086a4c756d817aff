// The conversions of axes at the foot of Copy as and Paste from: each form written in its
// tool's axes and read back from them while checked, tooltips that say which axes, and the
// history's note of a converted paste.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <cmath>
#include <string>

#include "commands/step_statements.h"
#include "form1_fixture.h"
#include "text/form_table.h"

namespace kestrane {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString Clipboard() { return QApplication::clipboard()->text(); }

// Blender's print() of its default cube moved to (1, 2, 3), turned 90° about z and scaled by 2.
constexpr const char* kBlenderCube =
    "<Matrix 4x4 (-0.0000, -2.0000, 0.0000, 1.0000)\n"
    "            ( 2.0000, -0.0000, 0.0000, 2.0000)\n"
    "            ( 0.0000,  0.0000, 2.0000, 3.0000)\n"
    "            ( 0.0000,  0.0000, 0.0000, 1.0000)>";

// The same cube in the scene's axes: a turn about y, the up axis, a move 3 up and 2 into the screen.
const Matrix kCubeInScene = {{{0, 0, 2, 0}, {0, 2, 0, 0}, {-2, 0, 0, 0}, {1, 3, 2, 1}}};

class AxesMenuTest : public Form1Fixture {
  protected:
    QAction* Entry(const QString& name) { return Child<QAction>(name.toUtf8().constData()); }
    QAction* CopyConverts() { return Entry("ConvertToToolAxesAction"); }
    QAction* PasteConverts() { return Entry("ConvertFromToolAxesAction"); }
    void PasteFrom(const QString& entry, const QString& text) {
        QApplication::clipboard()->setText(text);
        Entry(entry)->trigger();
    }
};

TEST_F(AxesMenuTest, EachSubmenuEndsWithItsCheckableEntryUncheckedAtFirst) {
    form->contextMenu();  // the menus are made when first opened
    const struct {
        const char* menu;
        const char* entry;
        const char* text;
    } cases[] = {
        {"CopyAsMenu", "ConvertToToolAxesAction", "Convert to the tool's axes"},
        {"PasteFromMenu", "ConvertFromToolAxesAction", "Convert from the tool's axes"},
    };
    for (const auto& c : cases) {
        auto* menu = Child<QMenu>(c.menu);
        ASSERT_NE(menu, nullptr);
        QAction* entry = Entry(c.entry);
        ASSERT_GE(menu->actions().size(), 2);
        EXPECT_EQ(menu->actions().back(), entry) << c.entry;
        EXPECT_TRUE(menu->actions()[menu->actions().size() - 2]->isSeparator()) << c.entry;
        EXPECT_EQ(entry->text(), c.text);
        EXPECT_TRUE(entry->isCheckable());
        EXPECT_FALSE(entry->isChecked());
        EXPECT_FALSE(entry->toolTip().isEmpty());
        EXPECT_EQ(entry->statusTip(), entry->toolTip());
        // In its submenu only: the context menu's own entries stay as they were.
        EXPECT_FALSE(form->actions().contains(entry)) << c.entry;
    }
}

TEST_F(AxesMenuTest, CopyAsWritesEachFormInItsToolsAxesWhileChecked) {
    Paste("matrix < 0, 2, 0,-2, 0, 0, 0, 0, 2, 1, 2, 3>");
    const Matrix scene = Current();
    CopyConverts()->trigger();
    ASSERT_TRUE(form->convertsAxesOnCopy());
    const struct {
        const char* entry;
        const char* text;
    } cases[] = {
        // the scene's turn about y, its up axis, is one about Blender's z
        {"CopyAs_blender", "mathutils.Matrix(((0, 0, -2, 1), (0, 2, 0, 3), (2, 0, 0, 2), (0, 0, 0, 1)))"},
        {"CopyAs_gltf", "\"matrix\": [0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 1, 2, -3, 1]"},
        {"CopyAs_css", "matrix3d(0, -2, 0, 0, 2, 0, 0, 0, 0, 0, 2, 0, 1, -2, -3, 1)"},
        {"CopyAs_numpy", "numpy.array([[0, -2, 0, 1], [2, 0, 0, 2], [0, 0, 2, 3], [0, 0, 0, 1]], dtype=float)"},
    };
    for (const auto& c : cases) {
        Entry(c.entry)->trigger();
        EXPECT_EQ(Clipboard(), QString::fromUtf8(c.text)) << c.entry;
    }
    for (const ExportForm& f : ExportForms()) {
        Entry("CopyAs_" + QString::fromUtf8(f.name))->trigger();
        EXPECT_EQ(Clipboard(), Q(f.write(FromScene(scene, *f.axes)))) << f.name;
    }
    CopyConverts()->trigger();
    Entry("CopyAs_blender")->trigger();
    EXPECT_EQ(Clipboard(), "mathutils.Matrix(((0, -2, 0, 1), (2, 0, 0, 2), (0, 0, 2, 3), (0, 0, 0, 1)))");
    EXPECT_EQ(Current(), scene);
    EXPECT_EQ(beeps, 0);
}

TEST_F(AxesMenuTest, PasteFromReadsEachFormFromItsToolsAxesWhileCheckedAndSaysSoInTheSteps) {
    PasteConverts()->trigger();
    ASSERT_TRUE(form->convertsAxesOnPaste());
    for (const char* entry : {"PasteFrom_blender", "PasteFrom_auto"}) {
        Click("Reset");
        const std::int16_t levels = form->state().UndoOff;
        PasteFrom(entry, kBlenderCube);
        EXPECT_EQ(Current(), kCubeInScene) << entry;
        EXPECT_EQ(form->state().UndoOff, levels + 1) << entry;
        EXPECT_TRUE(Recipe(form->state(), form->history()).ends_with(" // Paste from blender --axes\n")) << entry;
    }
    // NumPy has the scene's axes: nothing converted, nothing noted.
    PasteFrom("PasteFrom_numpy", "numpy.array([[1, 0, 0, 1], [0, 1, 0, 2], [0, 0, 1, 3], [0, 0, 0, 1]])");
    EXPECT_EQ(Grid(10), " 1");
    EXPECT_EQ(Grid(11), " 2");
    EXPECT_EQ(Grid(12), " 3");
    EXPECT_TRUE(Recipe(form->state(), form->history()).ends_with(" // Paste from numpy\n"));
    // Unchecked, Blender's matrix is read as it stands.
    PasteConverts()->trigger();
    PasteFrom("PasteFrom_blender", kBlenderCube);
    EXPECT_EQ(Current(), (Matrix{{{0, 2, 0, 0}, {-2, 0, 0, 0}, {0, 0, 2, 0}, {1, 2, 3, 1}}}));
    EXPECT_TRUE(Recipe(form->state(), form->history()).ends_with(" // Paste from blender\n"));
    EXPECT_EQ(beeps, 0);
}

// Copied into a tool's axes and pasted back from them, every form gives the matrix back.
TEST_F(AxesMenuTest, CopiedAndPastedBackTheMatrixStays) {
    CopyConverts()->trigger();
    PasteConverts()->trigger();
    for (const ExportForm& f : ExportForms()) {
        const QString name = QString::fromUtf8(f.name);
        Paste("matrix < 0.8, 0.6, 0, 0.6,-0.8, 0, 0, 0, 2.5, 4.5,-5, 6.25>");  // a turn, a mirror, a move
        const Matrix m = Current();
        Entry("CopyAs_" + name)->trigger();
        Click("Reset");
        Entry("PasteFrom_" + name)->trigger();
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                // the statements and glTF's quaternion keep 1e-10 and 1e-15
                const std::string_view inexact = f.name;
                if (inexact == "statements" || inexact == "gltf-trs")
                    EXPECT_NEAR(Current()[i][j], m[i][j], 1e-10) << f.name;
                else
                    EXPECT_EQ(Current()[i][j], m[i][j]) << f.name;
            }
    }
    EXPECT_EQ(beeps, 0);
}

TEST_F(AxesMenuTest, EachFormsTooltipSaysItsAxesWhileChecked) {
    form->contextMenu();
    const ExportForm& blender = *FindExportForm("blender");
    const ExportForm& numpy = *FindExportForm("numpy");
    const ExportForm& css = *FindExportForm("css");
    const QString blenderCopy = QString::fromUtf8(blender.convention);
    const QString cssPaste = QString::fromUtf8(css.recognised);
    const QString anyPaste = QString::fromUtf8(kAnyFormRecognised);
    EXPECT_EQ(Entry("CopyAs_blender")->toolTip(), blenderCopy);
    EXPECT_EQ(Entry("PasteFrom_css")->toolTip(), cssPaste);

    CopyConverts()->trigger();
    EXPECT_EQ(Entry("CopyAs_blender")->toolTip(),
              blenderCopy +
                  "\nConverted to its tool's axes, zup: right-handed, z up (Blender, OpenSCAD); its (x, y, z) is the "
                  "scene's (x, z, y).");
    EXPECT_EQ(Entry("CopyAs_numpy")->toolTip(),
              QString::fromUtf8(numpy.convention) + "\nIts axes are the scene's own: nothing to convert.");
    EXPECT_EQ(Entry("CopyAs_blender")->statusTip(), Entry("CopyAs_blender")->toolTip());
    EXPECT_EQ(Entry("PasteFrom_css")->toolTip(), cssPaste) << "Paste from converts nothing yet";

    PasteConverts()->trigger();
    EXPECT_EQ(Entry("PasteFrom_css")->toolTip(),
              cssPaste +
                  "\nConverted from its tool's axes, css: left-handed, y down, z toward the viewer (CSS); its (x, y, "
                  "z) is the scene's (x, -y, -z).");
    EXPECT_EQ(Entry("PasteFrom_auto")->toolTip(), anyPaste + "\nConverted from the axes of the form it picks.");

    CopyConverts()->trigger();
    PasteConverts()->trigger();
    EXPECT_EQ(Entry("CopyAs_blender")->toolTip(), blenderCopy);
    EXPECT_EQ(Entry("PasteFrom_css")->toolTip(), cssPaste);
    EXPECT_EQ(Entry("PasteFrom_auto")->toolTip(), anyPaste);
}

}  // namespace
}  // namespace kestrane

// The built program under a real X server, driven by real input events: Xvfb on a free
// display, xdotool for the mouse and keyboard, xclip for the X11 clipboard. With no
// window manager, a window's client area starts at its screen position.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "scene/statement_reader.h"
#include "text/matrix_text.h"
#include "x_session.h"

namespace {

using namespace std::chrono_literals;
using namespace kestrane::e2e;

class RealX : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "xclip", "xwininfo"})
            ASSERT_TRUE(Succeeds(std::string("command -v ") + tool)) << tool << " is not installed";
        xvfb = StartXvfb("1024x768x24");
        ASSERT_GT(xvfb, 0) << "Xvfb did not start";

        runtime = std::filesystem::temp_directory_path() / ("kestrane-e2e-" + std::to_string(getpid()));
        std::filesystem::create_directories(runtime);
        chmod(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        // What the window remembers between runs stays in this run.
        setenv("XDG_CONFIG_HOME", (runtime / "config").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        BeforeTheStart();
        program = Spawn({KESTRANE_EXECUTABLE});
        ASSERT_GT(program, 0);
        ASSERT_TRUE(WaitFor([&] { return !(window = FindWindow("Kestrane")).empty(); })) << "no main window";
        origin = WindowGeometry(window);
    }

    void TearDown() override {
        Stop(program);
        Stop(xvfb);
        std::error_code ignored;
        std::filesystem::remove_all(runtime, ignored);
    }

    static void ClickAt(int x, int y) {
        ASSERT_TRUE(Succeeds("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"));
        std::this_thread::sleep_for(150ms);
    }
    // The centre of a control placed at (x, y) with the given size in the main window.
    void ClickControl(int x, int y, int width = 73, int height = 17) {
        ClickAt(origin.x + x + width / 2, origin.y + y + height / 2);
    }
    static std::string Clipboard() { return Output("xclip -selection clipboard -o 2>/dev/null"); }
    // What a test lays in the user's configuration before the program starts.
    virtual void BeforeTheStart() {}

    pid_t xvfb = 0, program = 0;
    std::filesystem::path runtime;
    std::string window;
    Geometry origin;
};

// A FIFO in place of the settings file: the window appears all the same (reading the
// settings waited for a writer that never came).
class SettingsFifo : public RealX {
  protected:
    void BeforeTheStart() override {
        const std::filesystem::path folder = runtime / "config" / "Kestrane";
        std::filesystem::create_directories(folder);
        ASSERT_EQ(mkfifo((folder / "kestrane.conf").c_str(), 0600), 0);
    }
};

TEST_F(SettingsFifo, KeepsNoWindowFromAppearing) {
    EXPECT_FALSE(window.empty());
    EXPECT_TRUE(std::filesystem::is_fifo(runtime / "config" / "Kestrane" / "kestrane.conf"));
}

TEST_F(RealX, RotateCopyPasteRoundTrip) {
    const Geometry client = WindowGeometry(window);
    EXPECT_EQ(client.width, 250);
    EXPECT_EQ(client.height, 249);

    ClickControl(168, 128);  // Rotate
    std::string dialog;
    ASSERT_TRUE(WaitFor([&] { return !(dialog = FindWindow("Rotate about origin")).empty(); }));
    const Geometry d = WindowGeometry(dialog);
    EXPECT_EQ(d.x, 184);
    EXPECT_EQ(d.y, 250);
    EXPECT_EQ(d.width, 201);
    EXPECT_EQ(d.height, 105);
    ClickAt(d.x + 24 + 36, d.y + 32 + 9);  // X
    ASSERT_TRUE(Succeeds("xdotool key ctrl+a type 90"));
    std::this_thread::sleep_for(200ms);
    ClickAt(d.x + 112 + 40, d.y + 40 + 12);  // OK
    ASSERT_TRUE(WaitFor([] { return FindWindow("Rotate about origin").empty(); }));

    ClickControl(8, 200);  // Copy
    std::string text;
    ASSERT_TRUE(WaitFor([&] { return !(text = Clipboard()).empty(); }));
    EXPECT_EQ(text, "matrix < 1, 0, 0, 0, 0, 1, 0,-1, 0, 0, 0, 0>");

    const std::string pasted = "matrix <1.5,2,3,4,5,6,7,8,9,-10,11,12>";
    ASSERT_TRUE(Succeeds("printf '%s' '" + pasted + "' | xclip -selection clipboard -i"));
    ASSERT_TRUE(WaitFor([&] { return Clipboard() == pasted; }));
    ClickControl(8, 224);  // Paste
    ClickControl(8, 200);  // Copy
    ASSERT_TRUE(WaitFor([&] { return Clipboard() != pasted; }));
    EXPECT_EQ(Clipboard(), "matrix < 1.5, 2, 3, 4, 5, 6, 7, 8, 9,-10, 11, 12>");

    if (Succeeds("command -v import")) {
        EXPECT_TRUE(Succeeds("import -window " + window + " " KESTRANE_SCREENSHOT));
    }
}

// An X client may end its text with a NUL, which Qt's X11 clipboard drops: the window reads
// the bytes as their owner sends them and refuses the NUL, as the command line refuses
// `scale 2` and a NUL, so Paste from ▸ Any form leaves the matrix as it was.
TEST_F(RealX, PasteFromRefusesANulThatEndsTheText) {
    const std::string sent("scale 2\0", 8);
    ASSERT_TRUE(Succeeds("printf 'scale 2\\000' | xclip -selection clipboard -i"));
    ASSERT_TRUE(WaitFor([&] { return Clipboard() == sent; }));
    ClickControl(8, 8, 73, 19);  // the first grid field
    ASSERT_TRUE(Succeeds("xdotool key ctrl+alt+shift+v"));
    std::string refusal;
    ASSERT_TRUE(WaitFor([&] { return !(refusal = FindWindow("Paste from any form")).empty(); })) << "the text was read";
    const Geometry r = WindowGeometry(refusal);
    ClickAt(r.x + r.width / 2, r.y + 10);
    ASSERT_TRUE(Succeeds("xdotool key Escape"));
    ASSERT_TRUE(WaitFor([] { return FindWindow("Paste from any form").empty(); }));
    ClickControl(8, 200);  // Copy
    ASSERT_TRUE(WaitFor([&] { return Clipboard() != sent; }));
    EXPECT_EQ(Clipboard(), "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>");
}

// Statements in through the clipboard, the matrix and its statements out again, by the
// keys. Without a window manager the focus does not come back to the main window when a
// dialog closes, so each key press follows a click into the window.
TEST_F(RealX, StatementsInAndOutThroughTheClipboard) {
    const std::string statements = "rotate <0, 0, 90> translate <1, 2, 3>";
    ASSERT_TRUE(Succeeds("printf '%s' '" + statements + "' | xclip -selection clipboard -i"));
    ASSERT_TRUE(WaitFor([&] { return Clipboard() == statements; }));

    ClickControl(8, 8, 73, 19);  // the first grid field
    ASSERT_TRUE(Succeeds("xdotool key ctrl+shift+v"));
    std::string dialog;
    ASSERT_TRUE(WaitFor([&] { return !(dialog = FindWindow("Paste statements")).empty(); }));
    const Geometry d = WindowGeometry(dialog);
    ClickAt(d.x + d.width / 2, d.y + d.height / 2);  // into the field, which holds the clipboard's text
    ASSERT_TRUE(Succeeds("xdotool key Tab space"));  // OK
    ASSERT_TRUE(WaitFor([] { return FindWindow("Paste statements").empty(); }));

    ClickControl(88, 8, 73, 19);  // a grid field, nothing selected: Ctrl+C is Copy
    ASSERT_TRUE(Succeeds("xdotool key ctrl+c"));
    ASSERT_TRUE(WaitFor([&] { return Clipboard() != statements; }));
    // The cosine of the exact quarter turn, 6e-17, is cut to 0 by Copy's twelve decimals.
    const std::string copied = Clipboard();
    EXPECT_EQ(copied, "matrix < 0, 1, 0,-1, 0, 0, 0, 0, 1, 1, 2, 3>");

    ClickControl(88, 8, 73, 19);
    ASSERT_TRUE(Succeeds("xdotool key ctrl+shift+c"));
    ASSERT_TRUE(WaitFor([&] { return Clipboard() != copied; }));
    // The same turn and translation, read back from the matrix: what was pasted.
    EXPECT_EQ(Clipboard(), statements);
}

// Steps made with the buttons, the History window by its keys, a click on its first row
// and the keys in its list to move to a level, and the recipe through the clipboard.
TEST_F(RealX, HistoryMovesToALevelAndCopiesItsSteps) {
    const std::string pasted = "matrix <2,0,0,0,2,0,0,0,2,0,0,0>";
    ASSERT_TRUE(Succeeds("printf '%s' '" + pasted + "' | xclip -selection clipboard -i"));
    ASSERT_TRUE(WaitFor([&] { return Clipboard() == pasted; }));
    ClickControl(8, 224);    // Paste
    ClickControl(168, 128);  // Rotate
    std::string dialog;
    ASSERT_TRUE(WaitFor([&] { return !(dialog = FindWindow("Rotate about origin")).empty(); }));
    const Geometry d = WindowGeometry(dialog);
    ClickAt(d.x + 24 + 36, d.y + 32 + 9);  // X
    ASSERT_TRUE(Succeeds("xdotool key ctrl+a type 90"));
    std::this_thread::sleep_for(200ms);
    ClickAt(d.x + 112 + 40, d.y + 40 + 12);  // OK
    ASSERT_TRUE(WaitFor([] { return FindWindow("Rotate about origin").empty(); }));
    ClickControl(168, 224);  // Clear

    ClickControl(88, 8, 73, 19);  // into the window, for its keys
    ASSERT_TRUE(Succeeds("xdotool key ctrl+h"));
    std::string history;
    ASSERT_TRUE(WaitFor([&] { return !(history = FindWindow("History")).empty(); })) << "no History window";
    const Geometry h = WindowGeometry(history);
    EXPECT_GE(h.x, origin.x + origin.width);  // beside the main window

    ClickAt(h.x + 60, h.y + 18);  // the first row, the start: three Undo clicks
    ClickControl(8, 200);         // Copy
    ASSERT_TRUE(WaitFor([&] { return Clipboard() == "matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0>"; }));
    ClickAt(h.x + 60, h.y + 18);                            // back into the list, for its keys
    ASSERT_TRUE(Succeeds("xdotool key Down Down Return"));  // two levels on: after the Rotate
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(Succeeds("xdotool key ctrl+alt+c"));
    const std::string recipe = "matrix <2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0> // Paste\nrotate <90, 0, 0> // Rotate";
    std::string copied;
    ASSERT_TRUE(WaitFor([&] { return (copied = Clipboard()).starts_with("matrix <2"); }));
    EXPECT_EQ(copied, recipe);  // Output() drops the last line break

    // Read back, the recipe gives the matrix Copy writes.
    ClickControl(8, 200);  // Copy
    ASSERT_TRUE(WaitFor([&] { return Clipboard() != copied; }));
    const auto shown = kestrane::ReadMatrixText(Clipboard());
    ASSERT_TRUE(shown.has_value()) << Clipboard();
    const kestrane::StatementReading reading = kestrane::ReadStatements(copied);
    ASSERT_TRUE(reading.ok());
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(reading.step[k / 3][k % 3], (*shown)[k], 1e-10) << k;
}

}  // namespace

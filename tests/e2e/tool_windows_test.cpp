// The tool windows under a real window manager, which gives every window a frame with a
// title bar: Xvfb of several sizes, openbox, and the program started with its window
// remembered in each corner of the screen and Preview open, as the last run left them.
// Each frame must lie on the screen and, where the screen has room, beside the main
// window and clear of the other; the window's keys work from Preview, and the tool
// windows follow the main window when it moves.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "x_session.h"

namespace {

using namespace kestrane::e2e;

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    int right() const { return x + width; }  // one past
    int bottom() const { return y + height; }
    bool Within(int w, int h) const { return x >= 0 && y >= 0 && right() <= w && bottom() <= h; }
    bool Meets(const Rect& o) const { return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom(); }
};

std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

// The window's frame as the window manager draws it: its client area grown by the frame's
// extents (left, right, top, bottom).
Rect Frame(const std::string& id) {
    const Geometry client = WindowGeometry(id);
    std::istringstream extents(Output("xprop -id " + id + " _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g'"));
    int left = 0, right = 0, top = 0, bottom = 0;
    extents >> left >> right >> top >> bottom;
    return {client.x - left, client.y - top, client.width + left + right, client.height + top + bottom};
}

bool HasFrame(const std::string& id) {
    return Output("xprop -id " + id + " _NET_FRAME_EXTENTS").find("= ") != std::string::npos;
}

class UnderAWindowManager : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop"})
            if (!Succeeds(std::string("command -v ") + tool)) GTEST_SKIP() << tool << " is not installed";
    }
    void TearDown() override { Close(); }

    // The program on a screen of this size, its main window's frame remembered at `place`
    // and Preview open.
    void Open(int width, int height, int x, int y) {
        xvfb = StartXvfb(std::to_string(width) + "x" + std::to_string(height) + "x24");
        ASSERT_GT(xvfb, 0) << "Xvfb did not start";
        runtime = std::filesystem::temp_directory_path() / ("kestrane-wm-" + std::to_string(getpid()));
        std::filesystem::create_directories(runtime / "config" / "Kestrane");
        chmod(runtime.c_str(), 0700);
        std::ofstream(runtime / "config" / "Kestrane" / "kestrane.conf")
            << "[window]\nplace=@Point(" << x << " " << y << ")\npreviewOpen=true\n";
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (runtime / "config").c_str(), 1);
        setenv("HOME", runtime.c_str(), 1);  // openbox's own settings
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        manager = Spawn({"openbox"});
        ASSERT_GT(manager, 0);
        ASSERT_TRUE(WaitFor(
            [] { return Output("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos; }, 60s))
            << "openbox did not start" << (waitpid(manager, nullptr, WNOHANG) == manager ? " (it ended)" : "");
        program = Spawn({KESTRANE_EXECUTABLE});
        ASSERT_GT(program, 0);
        // A machine busy with other work may take a while.
        ASSERT_TRUE(WaitFor([&] { return !(main = FindWindow("Kestrane")).empty() && HasFrame(main); }, 30s));
        ASSERT_TRUE(WaitFor([&] { return !(preview = FindWindow("Preview")).empty() && HasFrame(preview); }, 30s));
    }
    void Close() {
        Stop(program);
        Stop(manager);
        Stop(xvfb);
        std::error_code ignored;
        if (!runtime.empty()) std::filesystem::remove_all(runtime, ignored);
    }
    static void Keys(const std::string& window, const std::string& keys) {
        ASSERT_TRUE(Succeeds("xdotool windowactivate --sync " + window));
        std::this_thread::sleep_for(100ms);
        ASSERT_TRUE(Succeeds("xdotool key --clearmodifiers " + keys));
    }
    // Waits for the placement to settle: the same frames for two seconds (the program looks
    // at a new frame for a second after it stands still), at most twenty.
    static std::vector<Rect> Settled(const std::vector<std::string>& ids) {
        const auto frames = [&] {
            std::vector<Rect> now;
            for (const std::string& id : ids) now.push_back(Frame(id));
            return now;
        };
        const auto same = [](const Rect& a, const Rect& b) {
            return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
        };
        std::vector<Rect> last = frames();
        for (int k = 0, steady = 0; k < 100 && steady < 10; ++k) {
            std::this_thread::sleep_for(200ms);
            const std::vector<Rect> now = frames();
            steady = std::equal(now.begin(), now.end(), last.begin(), same) ? steady + 1 : 0;
            last = now;
        }
        return last;
    }

    pid_t xvfb = 0, manager = 0, program = 0;
    std::filesystem::path runtime;
    std::string main, preview;
};

TEST_F(UnderAWindowManager, ToolWindowsLieOnTheScreenBesideTheWindowInEachCorner) {
    struct Screen {
        int width, height;
        bool room;  // for both tool windows beside the main window, one above the other
    };
    for (const Screen screen : {Screen{1024, 768, true}, Screen{800, 600, false}}) {
        // The main window's frame is about 252 × 274 here.
        const int corners[4][2] = {
            {10, 10}, {screen.width - 262, 10}, {10, screen.height - 284}, {screen.width - 262, screen.height - 284}};
        for (const auto& corner : corners) {
            std::ostringstream where;
            where << screen.width << "x" << screen.height << ", main at " << corner[0] << "," << corner[1];
            SCOPED_TRACE(where.str());
            Open(screen.width, screen.height, corner[0], corner[1]);
            if (HasFatalFailure()) return;
            Keys(main, "ctrl+h");
            std::string history;
            ASSERT_TRUE(WaitFor([&] { return !(history = FindWindow("History")).empty() && HasFrame(history); }));
            const std::vector<Rect> frames = Settled({main, preview, history});
            const Rect m = frames[0], p = frames[1], h = frames[2];
            EXPECT_TRUE(p.Within(screen.width, screen.height)) << "Preview " << p;
            EXPECT_TRUE(h.Within(screen.width, screen.height)) << "History " << h;
            if (screen.room) {
                EXPECT_FALSE(p.Meets(m)) << "Preview " << p << " main " << m;
                EXPECT_FALSE(h.Meets(m)) << "History " << h << " main " << m;
                EXPECT_FALSE(p.Meets(h)) << "Preview " << p << " History " << h;
            }
            Close();
        }
    }
}

TEST_F(UnderAWindowManager, TheWindowsKeysWorkFromPreviewAndToolWindowsFollowTheWindow) {
    Open(1280, 800, 100, 100);
    if (HasFatalFailure()) return;
    // The main window moved: Preview moves as far.
    const std::vector<Rect> start = Settled({preview, main});
    const Rect before = start[0], mainBefore = start[1];
    ASSERT_TRUE(Succeeds("xdotool windowmove " + main + " " + std::to_string(mainBefore.x + 80) + " " +
                         std::to_string(mainBefore.y + 60)));
    const std::vector<Rect> moved = Settled({preview, main});
    const Rect after = moved[0], mainAfter = moved[1];
    EXPECT_EQ(after.x - before.x, mainAfter.x - mainBefore.x) << before << " → " << after;
    EXPECT_EQ(after.y - before.y, mainAfter.y - mainBefore.y) << before << " → " << after;
    // Ctrl+H and Ctrl+P while Preview is the active window.
    Keys(preview, "ctrl+h");
    EXPECT_TRUE(WaitFor([] { return !FindWindow("History").empty(); })) << "Ctrl+H in Preview opened no History";
    Keys(preview, "ctrl+p");
    EXPECT_TRUE(WaitFor([] { return FindWindow("Preview").empty(); })) << "Ctrl+P in Preview did not close it";
    // Ctrl+Q from the History window ends the program.
    Keys(FindWindow("History"), "ctrl+q");
    EXPECT_TRUE(WaitFor([&] { return waitpid(program, nullptr, WNOHANG) == program; })) << "Ctrl+Q did not quit";
    program = 0;
}

}  // namespace

#include "ui/tool_window_placement.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <vector>

namespace kestrane {

namespace {

// A window's frame as the window system has it now. QWidget's own frameGeometry() is worked
// out again only when the widget moves or changes size, so it can miss a frame that a busy
// window manager adds later, and go on reporting the bare client area.
QRect FrameOf(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return handle != nullptr ? handle->frameGeometry() : window->frameGeometry();
}

// The start of a span of `length` within [first, last], as near `wanted` as it can be;
// the first place when the span is longer than the room.
int Within(int wanted, int length, int first, int last) { return std::max(first, std::min(wanted, last - length + 1)); }

// The main window's open tool windows other than `tool`.
std::vector<const QWidget*> OtherToolWindows(const QWidget* tool, const QWidget* mainWindow) {
    std::vector<const QWidget*> others;
    for (const QWidget* other : mainWindow->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (other != tool && other->isWindow() && other->isVisible() && other->windowType() != Qt::Dialog)
            others.push_back(other);
    return others;
}

// How much a tool window's frame at `place` covers: the other tool windows, and the main
// window twice over, for that is the one in use.
long long Covered(const QRect& place, const QRect& mainFrame, std::span<const QRect> occupied) {
    const auto area = [&](const QRect& r) {
        const QRect both = r.intersected(place);
        return both.isEmpty() ? 0LL : static_cast<long long>(both.width()) * both.height();
    };
    long long sum = 2 * area(mainFrame);
    for (const QRect& r : occupied) sum += area(r);
    return sum;
}

// Where `tool` goes and what it covers there, and what it covers where it is.
struct Placing {
    QPoint place;
    long long coversThere = 0, coversNow = 0;
    bool onScreenNow = true;
};

}  // namespace

QPoint ToolWindowPlace(const QRect& mainFrame, const QSize& toolFrame, const QRect& available) {
    const int y = Within(mainFrame.top(), toolFrame.height(), available.top(), available.bottom());
    const int right = mainFrame.right() + 1 + kToolWindowGap;
    if (right + toolFrame.width() - 1 <= available.right()) return {right, y};
    const int left = mainFrame.left() - kToolWindowGap - toolFrame.width();
    if (left >= available.left()) return {left, y};
    return {Within(right, toolFrame.width(), available.left(), available.right()), y};
}

QPoint ToolWindowPlace(const QRect& mainFrame, const QSize& toolFrame, const QRect& available,
                       std::span<const QRect> occupied) {
    const QPoint first = ToolWindowPlace(mainFrame, toolFrame, available);
    const auto covered = [&](const QRect& place) { return Covered(place, mainFrame, occupied); };
    // Beside the main window on either side, level with it, below or above each tool window
    // there, or as low as the screen lets; each kept within the screen.
    std::vector<int> tops = {first.y()};
    for (const QRect& r : occupied) tops.push_back(r.bottom() + 1 + kToolWindowGap);
    std::sort(tops.begin() + 1, tops.end());
    for (const QRect& r : occupied) tops.push_back(r.top() - kToolWindowGap - toolFrame.height());
    tops.push_back(available.bottom() + 1 - toolFrame.height());
    const int sides[] = {mainFrame.right() + 1 + kToolWindowGap, mainFrame.left() - kToolWindowGap - toolFrame.width()};
    // Those really beside it first, then those the screen's sides pushed off that side.
    std::vector<QPoint> places = {first}, pushed;
    for (const int x : sides) {
        for (const int y : tops) {
            const QPoint place(Within(x, toolFrame.width(), available.left(), available.right()),
                               Within(y, toolFrame.height(), available.top(), available.bottom()));
            (place.x() == x ? places : pushed).push_back(place);
        }
    }
    places.insert(places.end(), pushed.begin(), pushed.end());
    // The first place that covers nothing, else the one that covers least.
    QPoint best = first;
    long long least = -1;
    for (const QPoint& place : places) {
        const long long cover = covered(QRect(place, toolFrame));
        if (least < 0 || cover < least) best = place, least = cover;
        if (cover == 0) break;
    }
    return best;
}

namespace {

std::optional<Placing> PlacingOf(const QWidget* tool, const QWidget* mainWindow) {
    const QScreen* screen = mainWindow->screen();
    if (!screen) return std::nullopt;
    // Until the window system has framed it (after its first showing), a window's frame is
    // its client area: it will get the main window's.
    const QRect mainFrame = FrameOf(mainWindow);
    const QSize margins = mainFrame.size() - mainWindow->geometry().size();
    const bool framed = FrameOf(tool) != tool->geometry();
    const QSize toolFrame = framed ? FrameOf(tool).size() : tool->size() + margins;
    std::vector<QRect> occupied;
    for (const QWidget* other : OtherToolWindows(tool, mainWindow)) occupied.push_back(FrameOf(other));
    const QRect available = screen->availableGeometry();
    Placing placing;
    placing.place = ToolWindowPlace(mainFrame, toolFrame, available, occupied);
    placing.coversThere = Covered(QRect(placing.place, toolFrame), mainFrame, occupied);
    const QRect now = FrameOf(tool);
    placing.coversNow = Covered(now, mainFrame, occupied);
    placing.onScreenNow = available.contains(now) || !available.contains(QRect(placing.place, toolFrame));
    return placing;
}

}  // namespace

void PlaceToolWindow(QWidget* tool, const QWidget* mainWindow) {
    const auto placing = PlacingOf(tool, mainWindow);
    if (!placing) return;
    // A window the window system has not framed yet is moved by its client area, where the
    // frame it gets (the main window's, most likely) will stand around.
    const bool framed = FrameOf(tool) != tool->geometry();
    const QPoint margin = mainWindow->geometry().topLeft() - FrameOf(mainWindow).topLeft();
    tool->move(placing->place + (framed ? QPoint() : margin));
}

bool ToolWindowFits(const QWidget* tool, const QWidget* mainWindow) {
    const auto placing = PlacingOf(tool, mainWindow);
    return !placing || (placing->onScreenNow && placing->coversNow <= placing->coversThere);
}

namespace {

// After a tool window is shown, its frame is looked for this often, until the window system
// has added it, for at most this long (a busy machine's window manager may take seconds;
// without one no frame ever comes).
constexpr int kFrameLookMilliseconds = 100;
constexpr int kFrameLooks = 300;
constexpr int kSteadyLooks = 10;

// The main window's tool windows, watched: one for each main window, its child.
class ToolWindowKeeper : public QObject {
  public:
    explicit ToolWindowKeeper(QWidget* mainWindow) : QObject(mainWindow), main_(mainWindow) {
        setObjectName(QStringLiteral("ToolWindowKeeper"));
        main_->installEventFilter(this);
        mainFrame_ = FrameOf(main_).topLeft();
    }

    void keep(QWidget* tool) {
        tools_.push_back(tool);
        tool->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == main_) {
            if (event->type() == QEvent::Move) Follow();
            return false;
        }
        auto* tool = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show) {
            PlaceToolWindow(tool, main_);
            // The frame the window system adds changes no place or size of the window itself,
            // so nothing reports it: it is looked for until it has come.
            LookForFrame(tool, kFrameLooks);
        } else if (event->type() == QEvent::Destroy) {
            tools_.erase(std::remove(tools_.begin(), tools_.end(), tool), tools_.end());
        }
        return false;
    }

  private:
    // Until `tool` has had its frame, unchanged, for kSteadyLooks looks (or all `looks` are
    // spent), it is placed again whenever the frame leaves the screen or covers more than its
    // place would: a window manager may frame it, and move it, some time after it is shown.
    void LookForFrame(QWidget* tool, int looks, QRect last = {}, int steady = 0) {
        QTimer::singleShot(kFrameLookMilliseconds, this, [=, this, guarded = QPointer<QWidget>(tool)] {
            if (!guarded || !guarded->isVisible()) return;
            const QRect frame = FrameOf(guarded);
            const bool framed = frame != guarded->geometry();
            // Its frame, or the other tool window's that came meanwhile, may leave the screen or
            // cover the other: placed again, then looked at until it stands still.
            if (framed && !ToolWindowFits(guarded, main_)) PlaceToolWindow(guarded, main_);
            const int unchanged = framed && frame == last ? steady + 1 : 0;
            if (unchanged < kSteadyLooks && looks > 1) LookForFrame(guarded, looks - 1, frame, unchanged);
            if (looks == 1 && !framed && !OnScreen(guarded)) PlaceToolWindow(guarded, main_);
        });
    }

    bool OnScreen(const QWidget* tool) const {
        const QScreen* screen = main_->screen();
        if (!screen) return true;
        const QRect available = screen->availableGeometry(), frame = FrameOf(tool);
        return available.contains(frame) || frame.width() > available.width() || frame.height() > available.height();
    }

    // The open tool windows move as far as the main window's frame moved; one that would
    // then leave the screen or cover the main window is placed again, clear of where the
    // others go. Where each goes is worked out here, not read back: the window system may
    // report the new places later.
    void Follow() {
        const QRect mainFrame = FrameOf(main_);
        const QPoint delta = mainFrame.topLeft() - mainFrame_;
        mainFrame_ = mainFrame.topLeft();
        const QScreen* screen = main_->screen();
        if (delta.isNull() || !screen) return;
        const QRect available = screen->availableGeometry();
        std::vector<QWidget*> open;
        std::vector<QRect> places;
        for (QWidget* tool : tools_)
            if (tool->isVisible()) open.push_back(tool), places.push_back(FrameOf(tool).translated(delta));
        for (std::size_t k = 0; k < open.size(); ++k) {
            const bool fits = available.contains(places[k]) || places[k].width() > available.width() ||
                              places[k].height() > available.height();
            if (!fits || places[k].intersects(mainFrame)) {
                std::vector<QRect> others = places;
                others.erase(others.begin() + static_cast<std::ptrdiff_t>(k));
                places[k].moveTopLeft(ToolWindowPlace(mainFrame, places[k].size(), available, others));
            }
            open[k]->move(places[k].topLeft());
        }
    }

    QWidget* main_;
    QPoint mainFrame_;
    std::vector<QWidget*> tools_;
};

}  // namespace

void KeepBeside(QWidget* tool, QWidget* mainWindow) {
    auto* keeper = static_cast<ToolWindowKeeper*>(
        mainWindow->findChild<QObject*>(QStringLiteral("ToolWindowKeeper"), Qt::FindDirectChildrenOnly));
    if (!keeper) keeper = new ToolWindowKeeper(mainWindow);
    keeper->keep(tool);
}

}  // namespace kestrane

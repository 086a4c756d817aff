/*
 * Moves the tooltips of a submenu's entries off the menu it opened from. An event filter on the
 * submenu catches each tooltip request, lets Qt show the tip first, since its size is known only
 * then, and moves the shown label to the spot EntryTipPlace picks. That function is pure geometry
 * in global coordinates and touches no widget.
 */
#include "ui/entry_tooltip.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QToolTip>
#include <algorithm>

namespace kestrane {

namespace {

// The free pixels between a tooltip and what it stands beside.
constexpr int kTipGap = 2;

// last is the final pixel inside the range: wanted 95, length 20 in 0 to 99 gives 80, filling 80
// to 99. Something longer than the range starts at first.
int Clamped(int wanted, int length, int first, int last) {
    return std::max(first, std::min(wanted, last - length + 1));
}

// The tooltip label Qt shows, by the name style sheets know it by.
QWidget* ShownTip() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible()) return widget;
    return nullptr;
}

class EntryTips : public QObject {
  public:
    // The submenu owns the filter, so submenu_ needs no guard; the parent menu may go earlier and
    // is held by a QPointer.
    EntryTips(QMenu* submenu, QMenu* parent) : QObject(submenu), submenu_(submenu), parent_(parent) {
        submenu->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ToolTip || !parent_) return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        QAction* action = submenu_->actionAt(help->pos());
        if (!action || action->toolTip().isEmpty()) {
            // Takes away the tip of the entry the pointer was on before.
            QToolTip::hideText();
            return true;
        }
        const QRect local = submenu_->actionGeometry(action);
        // The entry's rectangle makes Qt hide the tip once the pointer leaves that entry.
        QToolTip::showText(help->globalPos(), action->toolTip(), submenu_, local);
        QWidget* tip = ShownTip();
        const QScreen* screen = submenu_->screen();
        if (!tip || !screen) return true;
        const QRect entry(submenu_->mapToGlobal(local.topLeft()), local.size());
        const QRect frame = tip->frameGeometry();
        // The fallback is the tip's present corner, so without a clear place it stays where Qt put
        // it.
        tip->move(EntryTipPlace(frame.size(), entry, submenu_->frameGeometry(), parent_->frameGeometry(),
                                screen->availableGeometry(), frame.topLeft()));
        return true;
    }

  private:
    QMenu* submenu_;
    QPointer<QMenu> parent_;
};

}  // namespace

QPoint EntryTipPlace(const QSize& tip, const QRect& entry, const QRect& submenu, const QRect& parent,
                     const QRect& screen, const QPoint& fallback) {
    const bool opensRight = submenu.center().x() >= parent.center().x();
    // Horizontally: from the submenu's far side outwards, or from its near edge across it.
    const int beyond = opensRight ? submenu.right() + 1 + kTipGap : submenu.left() - kTipGap - tip.width();
    // QRect::right() is the last pixel inside, hence the + 1: with right() at 149, a tip 60 wide
    // starts at 90 and ends at 149.
    const int across = opensRight ? submenu.left() : submenu.right() + 1 - tip.width();
    const auto within = [&](int x, int y) {
        return QPoint(Clamped(x, tip.width(), screen.left(), screen.right()),
                      Clamped(y, tip.height(), screen.top(), screen.bottom()));
    };
    // The first place is not clamped sideways: pushed back on screen, the tip would slide over the
    // submenu, so it is left to fail the screen test below. The others are clamped and may land on
    // the parent, which the intersection test rejects.
    const QPoint places[] = {
        {beyond, Clamped(entry.top(), tip.height(), screen.top(), screen.bottom())},
        within(across, entry.bottom() + 1 + kTipGap),
        within(across, std::max(submenu.bottom(), parent.bottom()) + 1 + kTipGap),
        within(across, std::min(submenu.top(), parent.top()) - kTipGap - tip.height()),
    };
    // The order is the preference. A tip larger than the screen fails at each place and gets the
    // fallback.
    for (const QPoint& place : places) {
        const QRect r(place, tip);
        if (screen.contains(r) && !r.intersects(parent)) return place;
    }
    return fallback;
}

void KeepEntryTipsOffParentMenu(QMenu* submenu, QMenu* parent) { new EntryTips(submenu, parent); }

}  // namespace kestrane

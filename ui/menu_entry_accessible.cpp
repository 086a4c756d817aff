/*
 * Gives screen readers an accessible object for a checkable menu action or one that opens a
 * submenu. The factory at the end turns other actions away, finds the menu the action stands in
 * and wraps the pair. The wrapper keeps no state of its own: each query reads the live action and
 * menu, and requested actions go back to them. Both are held by guarded pointers, so an entry that
 * outlives either one turns invalid and answers with empty values.
 */
#include "ui/menu_entry_accessible.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QMenu>
#include <QPointer>

namespace kestrane {

namespace {

// What AT-SPI names "popup menu": screen readers say "submenu" for it.
constexpr QAccessible::Role kSubmenuRole = QAccessible::PopupMenu;

// The menu an entry stands in (not the submenu it opens).
QMenu* MenuOf(const QAction* action) {
    // An action may sit in several menus or other widgets; the first menu that isn't its own
    // submenu is taken.
    for (QObject* owner : action->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(owner); menu && menu != action->menu()) return menu;
    return nullptr;
}

// One entry of a menu: a checkable one as a check box inside it, one with a submenu as a
// menu whose one child is that submenu.
class MenuEntry : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    MenuEntry(QAction* action, QMenu* menu) : action_(action), menu_(menu) {}

    bool isValid() const override { return action_ && menu_; }
    QObject* object() const override { return action_; }
    QWindow* window() const override { return menu_ ? menu_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(menu_); }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && isValid() && action_->menu() ? QAccessible::queryAccessibleInterface(action_->menu())
                                                          : nullptr;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    int childCount() const override { return isValid() && action_->menu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // The child count is tested first because it is 1 only while the action is alive, so the
        // action can then be dereferenced.
        return child && childCount() == 1 && child->object() == action_->menu() ? 0 : -1;
    }

    QString text(QAccessible::Text which) const override {
        if (!isValid()) return {};
        switch (which) {
            case QAccessible::Name:
                return QString(action_->text()).remove(u'&');
            case QAccessible::Accelerator:
                return action_->shortcut().toString(QKeySequence::NativeText);
            case QAccessible::Description:
                // Without a tooltip of its own, an action returns its text minus the mnemonic;
                // leaving that out keeps the name from being read twice.
                return action_->toolTip() == QString(action_->text()).remove(u'&') ? QString() : action_->toolTip();
            default:
                return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) return {};
        const QRect place = menu_->actionGeometry(action_);
        return QRect(menu_->mapToGlobal(place.topLeft()), place.size());
    }
    QAccessible::Role role() const override {
        // A checkable entry that also has a submenu counts as a submenu, here and in its actions.
        return isValid() && action_->menu() ? kSubmenuRole : QAccessible::CheckBox;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) return s;
        s.invisible = !menu_->isVisible() || !action_->isVisible();
        s.disabled = !action_->isEnabled();
        s.checkable = action_->isCheckable();
        s.checked = action_->isChecked();
        s.hasPopup = action_->menu() != nullptr;
        s.focusable = true;
        s.focused = menu_->activeAction() == action_;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: the action interface is the second base, at another address than
        // `this`, and a void pointer can't be adjusted later.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override {
        return {isValid() && action_->menu() ? showMenuAction() : toggleAction()};
    }
    void doAction(const QString& name) override {
        if (!isValid() || !action_->isEnabled()) return;
        if (action_->menu() && name == showMenuAction()) {
            menu_->setActiveAction(action_);
            // The submenu opens at the entry's top right corner: an entry at (0, 40), 120 wide,
            // gives (119, 40) in the menu, then mapped to the screen.
            action_->menu()->popup(menu_->mapToGlobal(menu_->actionGeometry(action_).topRight()));
        } else if (!action_->menu() && (name == toggleAction() || name == pressAction())) {
            // Triggering, unlike setting the check directly, also runs whatever is connected to
            // the action.
            action_->trigger();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {text(QAccessible::Accelerator)}; }

  private:
    QPointer<QAction> action_;
    QPointer<QMenu> menu_;
};

}  // namespace

QAccessibleInterface* MenuEntryAccessible(const QString& className, QObject* object) {
    if (className != QLatin1String("QAction")) return nullptr;
    auto* action = qobject_cast<QAction*>(object);
    if (!action || (!action->isCheckable() && !action->menu())) return nullptr;
    QMenu* menu = MenuOf(action);
    // The caller takes over the new object.
    return menu ? new MenuEntry(action, menu) : nullptr;
}

}  // namespace kestrane

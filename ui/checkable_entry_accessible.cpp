/*
 * Presents a checkable menu action to assistive tools as a check box. Qt calls the installed
 * factory with a class name and an object, and the factory answers with a CheckableEntry only for
 * a checkable QAction that sits in a menu. The entry stores no state of its own: name, place and
 * check mark are read from the action and its menu at each query. Toggling goes back through the
 * action, so it runs what a click would.
 */
#include "ui/checkable_entry_accessible.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QMenu>
#include <QPointer>

namespace kestrane {

namespace {

// An action shown in several menus is placed in the first one found; one that is in no menu gives
// null.
QMenu* MenuOf(const QAction* action) {
    for (QObject* owner : action->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(owner)) return menu;
    return nullptr;
}

// One checkable entry of a menu, as a check box inside it.
class CheckableEntry : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    CheckableEntry(QAction* action, QMenu* menu) : action_(action), menu_(menu) {}

    bool isValid() const override { return action_ && menu_; }
    QObject* object() const override { return action_; }
    QWindow* window() const override { return menu_ ? menu_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(menu_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text which) const override {
        if (!isValid()) return {};
        switch (which) {
            case QAccessible::Name:
                // Drops the mnemonic marker, so "&Preview" is read as "Preview".
                return QString(action_->text()).remove(u'&');
            case QAccessible::Accelerator:
                return action_->shortcut().toString(QKeySequence::NativeText);
            case QAccessible::Description:
                // QAction returns its own text as the tooltip when none was set; leaving that out
                // keeps the name from being read twice.
                return action_->toolTip() == QString(action_->text()).remove(u'&') ? QString() : action_->toolTip();
            default:
                return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) return {};
        const QRect place = menu_->actionGeometry(action_);
        // actionGeometry is in the menu's coordinates, while accessibility clients expect screen
        // coordinates.
        return QRect(menu_->mapToGlobal(place.topLeft()), place.size());
    }
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) return s;
        s.invisible = !menu_->isVisible() || !action_->isVisible();
        s.disabled = !action_->isEnabled();
        s.checkable = true;
        s.checked = action_->isChecked();
        s.focusable = true;
        // An action can't hold keyboard focus, so the menu's highlighted entry counts as focused.
        s.focused = menu_->activeAction() == action_;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: the action interface is the second base, and a plain this turned into
        // void* would point at the first.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& name) override {
        // The press name is accepted too, though actionNames offers only toggle. trigger() also
        // emits the action's signals, which setChecked alone would not do in full.
        if (isValid() && action_->isEnabled() && (name == toggleAction() || name == pressAction())) action_->trigger();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {text(QAccessible::Accelerator)}; }

  private:
    // Both pointers turn null when their object is destroyed, which isValid() reports; methods
    // that dereference them test this first.
    QPointer<QAction> action_;
    QPointer<QMenu> menu_;
};

QAccessibleInterface* CheckableEntryFactory(const QString& className, QObject* object) {
    // Null tells Qt that this factory has no interface for the object, so the lookup goes on
    // elsewhere.
    if (className != QLatin1String("QAction")) return nullptr;
    auto* action = qobject_cast<QAction*>(object);
    if (!action || !action->isCheckable()) return nullptr;
    QMenu* menu = MenuOf(action);
    return menu ? new CheckableEntry(action, menu) : nullptr;
}

}  // namespace

void InstallCheckableEntryAccessibility() {
    // The static's initialiser runs on the first call alone, which keeps the factory from being
    // installed again.
    static const bool installed = [] {
        QAccessible::installFactory(CheckableEntryFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace kestrane

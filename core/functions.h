#pragma once
// The program's functions as one table: every main-menu item with its
// component name, caption, the window it opens and how, the operator right
// that enables it and the usage-log text written on entry. The menu, the tool
// bar and the navigation page are all built from and dispatched through it.

#include <QList>
#include <QString>

namespace functions {

enum class How {
    None,   // runs an action in place (or nothing)
    Single, // non-modal window that exists at most once
    Modal,  // modal dialog, created per use, freed on close
    Auto,   // one of the long-lived windows, shown modally with open_mode 1
};

struct Function {
    QString menu;      // caption of the top-level menu
    QString caption;   // caption of the item; empty for a separator
    QString component; // component name of the item ("N70"); empty for a separator
    QString opens;     // class of the window opened ("Tpzsh1"); empty for in-place actions
    How how = How::None;
    QString right; // czyxx flag that enables the item ("bz4"); empty: always enabled
    QString log;   // usage-log text written on entry; empty: none
    bool isSeparator() const { return component.isEmpty(); }
};

// Items in menu order, separators included.
const QList<Function>& table();
// The item of a component name, or nullptr.
const Function* find(const QString& component);
// Top-level menus in order, with their captions ("日常帐务(&D)").
QStringList menus();
// The calculator is a top-level item without sub-items.
inline constexpr char kCalculatorComponent[] = "N150";

struct ToolButton {
    QString name;      // "SpeedButton8"
    QString caption;   // "凭证录入"
    QString component; // the menu item it tests and runs; empty for 退出系统
};
const QList<ToolButton>& toolButtons();

// The navigation page: seven sections, each a list of labels (with their
// pictures) and the menu item every label runs. Labels differ from the menu
// captions, so the binding is by component name.
struct NavLink {
    QString label;
    QString component;
};
struct NavSection {
    QString button;
    QList<NavLink> links;
};
const QList<NavSection>& navigation();

// Instance name of a window class: the class name without its leading T.
QString instanceName(const QString& className);

} // namespace functions

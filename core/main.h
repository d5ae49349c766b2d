#pragma once
// The main window: menu, tool bar, navigation page and status bar, and the
// login chain started once the window is first shown.

#include <QMainWindow>

#include <functional>

class QAction;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace controls {
class StatusBar;
}

class Tmainform : public QMainWindow {
    Q_OBJECT
public:
    explicit Tmainform(QWidget* parent = nullptr);
    ~Tmainform() override;

    // The menu item of a component name ("N70"), or nullptr.
    QAction* menuItem(const QString& component) const;
    QToolButton* toolButton(const QString& name) const;

    // Runs a function as the menu does; when `testEnabled` (tool bar,
    // navigation page) a disabled item answers "您没有使用授权！  " instead.
    void runFunction(const QString& component, bool testEnabled);

    // Enables every item that needs a right by the operator's flags; items
    // without a right stay enabled.
    void applyRights(const std::function<bool(const QString& right)>& hasRight);

    void setStatusPanel(int index, const QString& text);
    QString statusPanel(int index) const;

    // The client panel the navigation page docks into.
    QWidget* Panel1 = nullptr;
    QTimer* Timer1 = nullptr;
    controls::StatusBar* dxStatusBar1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    // Closing the main window ends the program: every other window closes
    // first as it would by itself (a grid writes its row, or asks), then the
    // event loop quits and whatever is left goes without a question.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    void buildToolBar();
    void buildStatusBar();
    void dockNavigationPage();
    void Timer1Timer();
    void changeOperator();
    void changeAccountSet();
    // Before another set is opened, or after another operator took over:
    // every window opened under the login before closes, so none of them
    // goes on with rights or data of that login. False when a window stayed open (it could not write what
    // it holds, and the operator kept it).
    bool closeOpenWindows();
    void openWebSite();
    void open(const QString& component);

    QVBoxLayout* m_panelLayout = nullptr;
    QToolBar* m_toolBar = nullptr;
    bool m_shown = false;
};

// The one main window of the run (null before it is made).
extern Tmainform* mainform;

#include "core/main.h"

#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "core/formfactory.h"
#include "core/functions.h"
#include "core/syspublic.h"
#include "platform/controls/statusbar.h"
#include "platform/dialogs/dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPointer>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

Tmainform* mainform = nullptr;

namespace {

QIcon toolIcon(QStyle* style, int index) {
    static const QStyle::StandardPixmap pictures[] = {
        QStyle::SP_FileIcon,
        QStyle::SP_DialogApplyButton,
        QStyle::SP_DialogSaveButton,
        QStyle::SP_BrowserReload,
        QStyle::SP_DirIcon,
        QStyle::SP_FileDialogDetailedView,
        QStyle::SP_FileDialogListView,
        QStyle::SP_FileDialogInfoView,
        QStyle::SP_DriveHDIcon,
        QStyle::SP_DialogCloseButton,
    };
    return style->standardIcon(pictures[index % std::size(pictures)]);
}

} // namespace

Tmainform::Tmainform(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("mainform"));
    setWindowTitle(QString::fromLatin1(kProductName));
    if (!mainform) {
        mainform = this;
        set_status_sink([this](const QString& caption, const QStringList& panels) {
            setWindowTitle(caption);
            for (int i = 0; i < panels.size(); ++i)
                setStatusPanel(i, panels[i]);
        });
        set_main_window_size([this] { return size(); });
    }

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    m_panelLayout = new QVBoxLayout(Panel1);
    m_panelLayout->setContentsMargins(0, 0, 0, 0);
    m_panelLayout->setSpacing(0);
    setCentralWidget(Panel1);

    buildMenu();
    buildToolBar();
    m_panelLayout->addStretch(1); // the navigation page takes this place when docked
    buildStatusBar();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &Tmainform::Timer1Timer);

    formfactory::registerAction(QStringLiteral("MenuItem69"), [this] { changeOperator(); });
    formfactory::registerAction(QStringLiteral("MenuItem70"), [this] { changeAccountSet(); });
    formfactory::registerAction(QStringLiteral("N1"), [this] { openWebSite(); });
}

Tmainform::~Tmainform() {
    if (mainform == this) {
        set_status_sink({});
        set_main_window_size({});
        mainform = nullptr;
    }
}

void Tmainform::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QHash<QString, QMenu*> menus;
    for (const functions::Function& f : functions::table()) {
        if (f.component == QLatin1String(functions::kCalculatorComponent)) {
            // A top-level item without sub-items.
            QAction* a = bar->addAction(f.caption);
            a->setObjectName(f.component);
            connect(a, &QAction::triggered, this, [this, c = f.component] { open(c); });
            continue;
        }
        QMenu*& menu = menus[f.menu];
        if (!menu)
            menu = bar->addMenu(f.menu);
        if (f.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(f.caption);
        a->setObjectName(f.component);
        connect(a, &QAction::triggered, this, [this, c = f.component] { open(c); });
    }
}

void Tmainform::buildToolBar() {
    auto* cool = new QWidget(Panel1);
    cool->setObjectName(QStringLiteral("CoolBar1"));
    cool->setFixedHeight(65);
    cool->setAttribute(Qt::WA_StyledBackground, true);
    cool->setStyleSheet(QStringLiteral("#CoolBar1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                       "stop:0 #f4f7fb, stop:1 #c9d6e8); }"));
    auto* layout = new QHBoxLayout(cool);
    layout->setContentsMargins(2, 2, 2, 2);
    m_toolBar = new QToolBar(cool);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setIconSize(QSize(32, 32));
    layout->addWidget(m_toolBar);
    layout->addStretch(1);
    int index = 0;
    for (const functions::ToolButton& tb : functions::toolButtons()) {
        auto* b = new QToolButton(m_toolBar);
        b->setObjectName(tb.name);
        b->setText(tb.caption);
        b->setIcon(toolIcon(style(), index++));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setFixedSize(66, 55);
        m_toolBar->addWidget(b);
        if (tb.component.isEmpty())
            connect(b, &QToolButton::clicked, this, &QWidget::close);
        else
            connect(b, &QToolButton::clicked, this, [this, c = tb.component] { runFunction(c, true); });
    }
    m_panelLayout->addWidget(cool);
}

void Tmainform::buildStatusBar() {
    dxStatusBar1 = new controls::StatusBar(Panel1);
    dxStatusBar1->setObjectName(QStringLiteral("dxStatusBar1"));
    dxStatusBar1->setFixedHeight(21);
    dxStatusBar1->setSizeGripEnabled(false);
    for (int width : {230, 150, 150, 0})
        dxStatusBar1->addPanel(width, Qt::AlignCenter);
    m_panelLayout->addWidget(dxStatusBar1);
}

QAction* Tmainform::menuItem(const QString& component) const {
    return component.isEmpty() ? nullptr : menuBar()->findChild<QAction*>(component);
}

QToolButton* Tmainform::toolButton(const QString& name) const {
    return findChild<QToolButton*>(name);
}

void Tmainform::setStatusPanel(int index, const QString& text) {
    dxStatusBar1->setPanelText(index, text);
}

QString Tmainform::statusPanel(int index) const {
    return dxStatusBar1->panelText(index);
}

void Tmainform::applyRights(const std::function<bool(const QString&)>& hasRight) {
    for (const functions::Function& f : functions::table()) {
        if (f.right.isEmpty())
            continue;
        if (QAction* a = menuItem(f.component))
            a->setEnabled(hasRight(f.right));
    }
}

void Tmainform::runFunction(const QString& component, bool testEnabled) {
    QAction* a = menuItem(component);
    if (!a)
        return;
    if (testEnabled && !a->isEnabled()) {
        show_info(kNoRightText);
        return;
    }
    open(component);
}

void Tmainform::open(const QString& component) {
    const functions::Function* f = functions::find(component);
    if (!f)
        return;
    using functions::How;
    if (f->how == How::None) {
        formfactory::runAction(component);
        return;
    }
    // A function whose window is not part of the program yet opens nothing
    // and logs nothing.
    if (!formfactory::hasWindow(f->opens))
        return;
    if (!formfactory::runGuard(f->opens))
        return;
    if (!f->log.isEmpty())
        write_usage_log(f->log);

    switch (f->how) {
    case How::Auto: {
        QWidget* w = formfactory::autoWindow(f->opens);
        if (!w)
            return;
        sys().open_mode = 1;
        if (auto* d = qobject_cast<QDialog*>(w))
            dialogs::exec(d);
        else
            w->show();
        break;
    }
    case How::Single: {
        const QString name = functions::instanceName(f->opens);
        // A window that exists once is shown again instead of made anew.
        QWidget* w = find_form(name);
        if (!w)
            w = formfactory::create(f->opens);
        if (!w)
            return;
        w->show();
        w->raise();
        w->activateWindow();
        break;
    }
    case How::Modal: {
        QPointer<QWidget> w = formfactory::create(f->opens);
        if (auto* d = qobject_cast<QDialog*>(w.data()))
            dialogs::exec(d);
        delete w.data(); // a modal dialog is freed once closed
        break;
    }
    case How::None:
        break;
    }
}

void Tmainform::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    dockNavigationPage();
    Timer1->start();
}

void Tmainform::dockNavigationPage() {
    QWidget* page = find_form(QStringLiteral("daohang"));
    if (!page)
        page = formfactory::create(QStringLiteral("Tdaohang"));
    if (!page)
        return;
    // Take the stretch's place between the tool bar and the status bar.
    const int stretch = m_panelLayout->count() - 2;
    delete m_panelLayout->takeAt(stretch);
    page->setParent(Panel1);
    m_panelLayout->insertWidget(stretch, page, 1);
    page->show();
}

void Tmainform::Timer1Timer() {
    Timer1->stop();
    // Before the login windows exist the program simply stays open.
    if (!formfactory::hasWindow(QStringLiteral("Tlogin")))
        return;
    SysPublic& s = sys();
    s.dialog_result = QStringLiteral("0");
    if (QPointer<QWidget> w = formfactory::create(QStringLiteral("Tlogin"))) {
        if (auto* d = qobject_cast<QDialog*>(w.data()))
            dialogs::exec(d);
        delete w.data();
    }
    if (s.dialog_result != QLatin1String("0")) {
        s.dialog_result = QStringLiteral("0");
        if (QPointer<QWidget> w = formfactory::create(QStringLiteral("Tlogin1"))) {
            if (auto* d = qobject_cast<QDialog*>(w.data()))
                dialogs::exec(d);
            delete w.data();
        }
        if (s.dialog_result != QLatin1String("0"))
            return;
    }
    close();
}

void Tmainform::changeOperator() {
    SysPublic& s = sys();
    s.dialog_result = QStringLiteral("0");
    QPointer<QWidget> w = formfactory::create(QStringLiteral("Tlogin2"));
    if (auto* d = qobject_cast<QDialog*>(w.data()))
        dialogs::exec(d);
    delete w.data();
    if (s.dialog_result != QLatin1String("1"))
        return;
    closeOpenWindows();
    refresh_status_bar();
}

bool Tmainform::closeOpenWindows() {
    QList<QPointer<QWidget>> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && !w->isModal())
            open << w;
    bool all = true;
    for (const QPointer<QWidget>& w : open)
        if (w && !w->close())
            all = false;
    return all;
}

void Tmainform::closeEvent(QCloseEvent* event) {
    // The program ends with its main window. Every other window closes first
    // as it closes on its own (writing what it holds, or asking); one that
    // stays open (its row could not be written and the operator kept it)
    // keeps the main window, and the program, with it.
    if (!closeOpenWindows()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    // A window that stays on top is a window of its own: Qt would go on
    // running while one is shown. What is left (modal windows among them) is
    // hidden, not closed, so that none of them asks anything on the way out;
    // they are freed when the loop has ended.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            w->hide();
    QCoreApplication::quit();
}

void Tmainform::changeAccountSet() {
    if (!dm1 || !formfactory::hasWindow(QStringLiteral("Tlogin1")))
        return;
    // The windows of the open set are left first, while its connection still
    // serves them: each writes what it holds, or asks, as when it is closed
    // by hand. One that stays (its row could not be written and the operator
    // kept it) keeps the set open as it is.
    if (!closeOpenWindows())
        return;
    const QString previous = dm1->ADOConnection1.connectionString();
    dm1->ADOConnection1.close();
    SysPublic& s = sys();
    s.dialog_result = QStringLiteral("0");
    QPointer<QWidget> w = formfactory::create(QStringLiteral("Tlogin1"));
    if (auto* d = qobject_cast<QDialog*>(w.data()))
        dialogs::exec(d);
    delete w.data();
    if (s.dialog_result != QLatin1String("0"))
        return;
    // Cancelled: the chooser may have connected to another set meanwhile;
    // the previous set comes back with its login state untouched.
    dm1->ADOConnection1.close();
    dm1->ADOConnection1.setConnectionString(previous);
    try {
        dm1->ADOConnection1.open();
    } catch (const db::Error& e) {
        show_db_error(e);
    }
}

void Tmainform::openWebSite() {
    // The maker's address belongs to the installation, not to the program.
    const QString ini = QCoreApplication::applicationFilePath() + QStringLiteral(".ini");
    QSettings settings(ini, QSettings::IniFormat);
    const QString address =
        settings.value(QStringLiteral("site/address"), QStringLiteral("https://www.marlowood.example/"))
            .toString();
    if (!address.isEmpty())
        QDesktopServices::openUrl(QUrl(address));
}

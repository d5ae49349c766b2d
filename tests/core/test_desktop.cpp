// The program's windows on a desktop with a window manager (Xvfb with
// openbox), where stacking, focus and placement are the window manager's:
// the main road's windows stand where they belong and stay there, and every
// modal window (picker, message box, file dialog, print service) comes up in
// front of the window it is opened from, even one that stays on top, and
// takes the keyboard. What is asserted is read from the X server.

#include "core/czyxx.h"
#include "core/dm1pas.h"
#include "core/formfactory.h"
#include "core/main.h"
#include "core/printform.h"
#include "core/sjlog.h"
#include "core/syspublic.h"
#include "core/windows.h"
#include "ledger/base/kmqc.h"
#include "ledger/base/kmqc1.h"
#include "ledger/base/zw_kmzd.h"
#include "ledger/books/dlz1.h"
#include "ledger/books/mxz.h"
#include "ledger/books/mxz1.h"
#include "ledger/reports/baobiao1.h"
#include "ledger/review/pzsh.h"
#include "ledger/review/pzsh1.h"
#include "ledger/rules/voucher.h"
#include "ledger/voucher/zw_kjpz.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/editors.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/report/designer.h"
#include "tests/core/programdesk.h"
#include "tests/desktopsession.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

using desktop::modalOf;
using desktop::ModalStep;

// The sample set on the fixture's server, logged in as the administrator,
// every window of the program registered and the main window maximised as
// the program shows it. No scripted answers: the real windows run.
class Desk : public ProgramDesk {
public:
    Desk() {
        dialogs::installTranslations();
        // An account that asks for all three pickers, with what they offer.
        fx.set().exec(
            QStringLiteral("insert into iteminfo (itembm, itemmc, zl, jhd, kmjc, bmhs, xmhs, wbhs, wbmc) "
                           "values ('1122901', '外币客户', 1, 1, 2, 1, 1, 1, '美元')"));
        fx.set().exec(QStringLiteral("insert into bmbm (parent, bmbm, bmmc) values (-1, '91', '销售部')"));
        fx.set().exec(QStringLiteral("insert into xmbm (xmbm, xmmc) values ('P9', '一号工程')"));
        main->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        main->showMaximized();
        // Logged in already: the login chain that the first showing starts
        // is not wanted.
        main->Timer1->stop();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        // Maximised by the window manager, as the program's main window is.
        QVERIFY(desktop::waitFor([this] { return main->isMaximized(); }));
    }

    // A stored voucher of January 2026 on the sample chart.
    quint16 voucher() {
        ledger::Voucher v(fx.set());
        v.startNew(QDate(2026, 1, 10));
        v.lines.clear();
        for (const auto& [code, debit, credit] :
             {std::tuple{"1001", "100", "0"}, std::tuple{"1002001", "0", "100"}}) {
            ledger::VoucherLine l;
            l.itembm = QString::fromLatin1(code);
            l.jfje = *Money::parse(debit);
            l.dfje = *Money::parse(credit);
            l.pzzy = QStringLiteral("提现");
            v.lines.push_back(l);
        }
        const ledger::VoucherOutcome o = v.save_pz([](const QString&) { return true; });
        return o.ok ? v.loadedKey().pzbh : 0;
    }
};

// Where a result window and the voucher form stand.
void standsBelowTheToolArea(const QWidget* window, const QWidget* main) {
    QTRY_COMPARE(desktop::frame(window).topLeft(), QPoint(0, 50));
    QCOMPARE(window->size(), main->size() - QSize(8, 58));
}

// The window's class and its frame on the screen, for a failure.
QString whereItStands(const QWidget* window) {
    const QRect f = desktop::frame(window);
    return QStringLiteral("%1 at %2,%3 %4x%5")
        .arg(QString::fromLatin1(window->metaObject()->className()))
        .arg(f.x())
        .arg(f.y())
        .arg(f.width())
        .arg(f.height());
}

// A window in the middle of the screen (within its frame's decoration).
void standsCentred(const QWidget* window) {
    const QPoint middle = window->screen()->availableGeometry().center();
    QTRY_VERIFY2((desktop::frame(window).center() - middle).manhattanLength() <= 30,
                 qPrintable(whereItStands(window)));
}

// The whole frame on the screen, clear of the panels the desktop keeps.
void fitsTheScreen(const QWidget* window) {
    const QRect area = window->screen()->availableGeometry();
    QTRY_VERIFY2(area.contains(desktop::frame(window)), qPrintable(whereItStands(window)));
}

// The modal window is in front of `behind` and has the keyboard.
void inFrontOf(const QWidget* modal, const QWidget* behind) {
    auto stacking = [&] {
        QStringList ids;
        for (quint64 id : desktop::stacking())
            ids << QString::number(id, 16);
        return QStringLiteral("%1 %2 over %3 in %4")
            .arg(QString::fromLatin1(modal->metaObject()->className()))
            .arg(quint64(modal->winId()), 0, 16)
            .arg(quint64(behind->winId()), 0, 16)
            .arg(ids.join(u' '));
    };
    QTRY_VERIFY2(desktop::above(modal, behind), qPrintable(stacking()));
    QTRY_COMPARE(desktop::activeWindow(), quint64(modal->winId()));
}

// Escape typed through the X server, to whatever has the keyboard.
void escape(QWidget* w) {
    desktop::typeKey(QStringLiteral("Escape"));
    QVERIFY2(desktop::waitFor([w] { return !w->isVisible(); }), qPrintable(w->metaObject()->className()));
}

} // namespace

class TestDesktop : public QObject {
    Q_OBJECT
private slots:
    void theVoucherFormsPickersComeInFrontAndTakeTheKeyboard();
    void theDetailLedgerStaysWhereItStandsAroundTheVoucherForm();
    void maintenanceWindowsStandCentredWithTheirDialogsInFront();
    void theReviewAndPostingListsStandBelowTheToolArea();
    void windowsStandWhereTheyBelongAndFitTheScreen();
    void afterAChainOfMessageBoxesTheMenuKeysWork();
    void afterTheOpeningChecksMessageAFigureGoesIntoTheCurrentCell();
    void closingTheMainWindowEndsTheProgram();
};

void TestDesktop::theVoucherFormsPickersComeInFrontAndTakeTheKeyboard() {
    Desk desk;
    Tzw_kjpz* seen = nullptr;
    QString accountAfterEscape = QStringLiteral("unread");
    QString accountSeen;
    int pickers = 0;
    const int steps = desktop::whileModal(
        [&] { desk.main->runFunction(QStringLiteral("N70"), false); }, {modalOf("Tzw_kjpz", [&](QWidget* w) {
            auto* form = qobject_cast<Tzw_kjpz*>(w);
            seen = form;
            standsBelowTheToolArea(form, desk.main.get());
            QVERIFY(desktop::above(form, desk.main.get()));
            // The account button: the chart, where Escape hands back the
            // account under the cursor, which the operator now sees.
            pickers += desktop::whileModal(
                [&] { form->DBGrid1Column4ButtonClick(0); }, {modalOf("Tzw_kmzd", [&](QWidget* chart) {
                    inFrontOf(chart, form);
                    accountSeen =
                        qobject_cast<Tzw_kmzd*>(chart)->ADOQuery1->asString(QStringLiteral("itembm"));
                    escape(chart);
                })});
            accountAfterEscape = form->voucher().lines[0].itembm;
            // The summary button.
            pickers += desktop::whileModal([&] { form->summaryButtonClick(0); },
                                           {modalOf("Tzw_zy", [&](QWidget* summaries) {
                                               inFrontOf(summaries, form);
                                               escape(summaries);
                                           })});
            // A typed account that keeps a currency, a department and a
            // project: its three pickers one after the other.
            auto inFront = [&](QWidget* picker) {
                inFrontOf(picker, form);
                escape(picker);
            };
            // Back from a picker the form has the keyboard again.
            QTRY_VERIFY(form->isActiveWindow());
            QTRY_COMPARE(desktop::activeWindow(), quint64(form->winId()));
            pickers += desktop::whileModal(
                [&] {
                    form->grid()->setCurrentCell(0, form->gridColumn(ledger::VoucherLineModel::Itembm));
                    form->grid()->view()->setFocus();
                    for (QChar c : QStringLiteral("1122901"))
                        QTest::keyClicks(QApplication::focusWidget(), QString(c));
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                    // The pickers come once the grid has taken the code.
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
                },
                {modalOf("Twb2", inFront), modalOf("Tbmzd2", inFront), modalOf("Txmzd2", inFront)});
            // Back from the last picker the keyboard is in the grid, on the
            // line's amount: digits typed go there, not into 凭证号.
            QTRY_COMPARE(desktop::activeWindow(), quint64(form->winId()));
            QTRY_COMPARE(QApplication::focusWidget(), form->grid()->view());
            QCOMPARE(form->grid()->currentColumn(), form->gridColumn(ledger::VoucherLineModel::Jfje));
            const int number = form->numberEdit()->value();
            for (const char* key : {"4", "0", "0", "Tab"})
                desktop::typeKey(QString::fromLatin1(key));
            QTRY_COMPARE(form->voucher().lines[0].jfje, Money::fromUnits(400));
            QCOMPARE(form->numberEdit()->value(), number);
            // Leaving with a changed voucher asks, in front; Escape is No.
            pickers +=
                desktop::whileModal([&] { form->exitClick(); }, {modalOf("QMessageBox", [&](QWidget* box) {
                                        inFrontOf(box, form);
                                        auto* b = qobject_cast<QMessageBox*>(box);
                                        QCOMPARE(b->text(), QStringLiteral("凭证已修改是否保存  "));
                                        QCOMPARE(b->windowTitle(), QStringLiteral("操作确认"));
                                        QVERIFY(b->width() >= dialogs::captionRoom(b->windowTitle()));
                                        QStringList texts;
                                        for (QAbstractButton* button : b->buttons())
                                            texts << button->text();
                                        texts.sort();
                                        QCOMPARE(texts, (QStringList{"否", "是"}));
                                        escape(box);
                                    })});
        })});
    QCOMPARE(steps, 1);
    QVERIFY(seen);
    QCOMPARE(pickers, 6);
    QVERIFY(!accountSeen.isEmpty());
    QCOMPARE(accountAfterEscape, accountSeen);
    QVERIFY(!seen->isVisible());
    QCOMPARE(desk.fx.set().scalar(QStringLiteral("select count(*) from account")).toInt(), 0);
}

void TestDesktop::theDetailLedgerStaysWhereItStandsAroundTheVoucherForm() {
    Desk desk;
    QVERIFY(desk.voucher() > 0);
    desk.main->runFunction(QStringLiteral("N86"), false);
    auto* dialog = qobject_cast<Tmxz1*>(find_form(QStringLiteral("mxz1")));
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    standsCentred(dialog);
    QTRY_VERIFY(desktop::above(dialog, desk.main.get()));
    // The chart picker of the account range, in front of the dialog on top.
    QCOMPARE(desktop::whileModal([&] { dialog->dxButtonEdit1ButtonClick(); }, {modalOf("Tzw_kmzd",
                                                                                       [&](QWidget* chart) {
                                                                                           inFrontOf(chart,
                                                                                                     dialog);
                                                                                           escape(chart);
                                                                                       })}),
             1);
    dialog->dxButtonEdit1->setText(QStringLiteral("1001"));
    dialog->dxButtonEdit2->setText(QStringLiteral("1001"));
    dialog->BitBtn1->click();
    auto* book = qobject_cast<Tmxz*>(find_form(QStringLiteral("mxz")));
    QVERIFY(book);
    QVERIFY(QTest::qWaitForWindowExposed(book));
    standsBelowTheToolArea(book, desk.main.get());
    const QRect placed = desktop::frame(book);

    // Twice into the voucher form and back: the book stays where it stands.
    for (int visit = 0; visit < 2; ++visit) {
        QVERIFY(book->ADOQuery1->locate(QStringLiteral("pzzy"), QStringLiteral("提现")));
        book->model()->setCurrentRow(book->ADOQuery1->currentIndex());
        QCOMPARE(desktop::whileModal([&] { book->BitBtn2Click(); },
                                     {modalOf("Tzw_kjpz",
                                              [&](QWidget* w) {
                                                  inFrontOf(w, book);
                                                  QVERIFY(book->isVisible());
                                                  qobject_cast<Tzw_kjpz*>(w)->exitClick();
                                                  QVERIFY(desktop::waitFor([w] { return !w->isVisible(); }));
                                              })}),
                 1);
        QTest::qWait(200);
        QCOMPARE(desktop::frame(book), placed);
        QVERIFY(book->windowFlags() & Qt::WindowStaysOnTopHint);
    }

    // The print service, and its file dialog in Qt's Chinese.
    QCOMPARE(desktop::whileModal(
                 [&] { book->BitBtn3Click(); },
                 {modalOf("Tprintform",
                          [&](QWidget* print) {
                              inFrontOf(print, book);
                              QCOMPARE(desktop::whileModal(
                                           [&] { qobject_cast<Tprintform*>(print)->Button3Click(); },
                                           {modalOf("QFileDialog",
                                                    [&](QWidget* files) {
                                                        inFrontOf(files, print);
                                                        QStringList texts;
                                                        for (const QPushButton* b :
                                                             files->findChildren<QPushButton*>())
                                                            texts << b->text();
                                                        QVERIFY2(texts.join(u'|').contains(u"取消"),
                                                                 qPrintable(texts.join(u'|')));
                                                        escape(files);
                                                    })}),
                                       1);
                              escape(print);
                          })}),
             1);
    QCOMPARE(desktop::frame(book), placed);
}

void TestDesktop::maintenanceWindowsStandCentredWithTheirDialogsInFront() {
    Desk desk;
    desk.main->runFunction(QStringLiteral("MenuItem65"), false);
    auto* operators = qobject_cast<Tczyxx*>(find_form(QStringLiteral("czyxx")));
    QVERIFY(operators);
    QVERIFY(QTest::qWaitForWindowExposed(operators));
    standsCentred(operators);
    QTRY_VERIFY(desktop::above(operators, desk.main.get()));
    QCOMPARE(desktop::whileModal([&] { operators->Button1Click(); },
                                 {{[](QWidget* w) { return w->inherits("QDialog"); },
                                   [&](QWidget* edit) {
                                       inFrontOf(edit, operators);
                                       escape(edit);
                                   }}}),
             1);
    operators->close();

    desk.main->runFunction(QStringLiteral("MenuItem67"), false);
    auto* log = qobject_cast<Tsjlog*>(find_form(QStringLiteral("sjlog")));
    QVERIFY(log);
    QVERIFY(QTest::qWaitForWindowExposed(log));
    standsCentred(log);
    QCOMPARE(
        desktop::whileModal([&] { log->Button1Click(); }, {{[](QWidget* w) { return w->inherits("QDialog"); },
                                                            [&](QWidget* filter) {
                                                                inFrontOf(filter, log);
                                                                escape(filter);
                                                            }}}),
        1);
}

void TestDesktop::theReviewAndPostingListsStandBelowTheToolArea() {
    Desk desk;
    QVERIFY(desk.voucher() > 0);
    desk.main->runFunction(QStringLiteral("N72"), false);
    auto* month = qobject_cast<Tpzsh1*>(find_form(QStringLiteral("pzsh1")));
    QVERIFY(month);
    QVERIFY(QTest::qWaitForWindowExposed(month));
    standsCentred(month);
    month->BitBtn1Click();
    auto* list = qobject_cast<Tpzsh*>(find_form(QStringLiteral("pzsh")));
    QVERIFY(list);
    QVERIFY(QTest::qWaitForWindowExposed(list));
    standsBelowTheToolArea(list, desk.main.get());
    const QRect placed = desktop::frame(list);
    // The voucher of a line, in front of the list; the list stays put.
    QCOMPARE(desktop::whileModal([&] { list->BitBtn2Click(); },
                                 {modalOf("Tzw_kjpz",
                                          [&](QWidget* w) {
                                              inFrontOf(w, list);
                                              qobject_cast<Tzw_kjpz*>(w)->exitClick();
                                              QVERIFY(desktop::waitFor([w] { return !w->isVisible(); }));
                                          })}),
             1);
    QTest::qWait(200);
    QCOMPARE(desktop::frame(list), placed);
    list->close();

    // The posting window stands there too.
    desk.main->runFunction(QStringLiteral("N76"), false);
    QWidget* posting = find_form(QStringLiteral("pzjz"));
    QVERIFY(posting);
    QVERIFY(QTest::qWaitForWindowExposed(posting));
    standsBelowTheToolArea(posting, desk.main.get());
    QTRY_VERIFY(desktop::above(posting, desk.main.get()));
}

void TestDesktop::windowsStandWhereTheyBelongAndFitTheScreen() {
    Desk desk;
    // 报表管理 stays on top in the middle; 公式说明 below the tool area.
    desk.main->runFunction(QStringLiteral("N102"), false);
    auto* reports = qobject_cast<Tbaobiao1*>(find_form(QStringLiteral("baobiao1")));
    QVERIFY(reports);
    QVERIFY(QTest::qWaitForWindowExposed(reports));
    standsCentred(reports);
    fitsTheScreen(reports);
    reports->Button5Click();
    QWidget* help = find_form(QStringLiteral("baobiao3"));
    QVERIFY(help);
    QVERIFY(QTest::qWaitForWindowExposed(help));
    standsBelowTheToolArea(help, desk.main.get());
    fitsTheScreen(help);
    help->close();
    reports->close();

    // 帐务期初数据, where nothing places it: in the middle of the main window.
    desk.main->runFunction(QStringLiteral("MenuItem20"), false);
    auto* year = qobject_cast<Tkmqc1*>(find_form(QStringLiteral("kmqc1")));
    QVERIFY(year);
    QVERIFY(QTest::qWaitForWindowExposed(year));
    standsCentred(year);
    year->BitBtn1Click();
    Tkmqc* openings = Tkmqc::find();
    QVERIFY(openings);
    QVERIFY(QTest::qWaitForWindowExposed(openings));
    standsCentred(openings);
    fitsTheScreen(openings);
    openings->close();

    // 多栏帐定义 in the middle, with the size it shows.
    desk.main->runFunction(QStringLiteral("N87"), false);
    auto* multi = qobject_cast<Tdlz1*>(find_form(QStringLiteral("dlz1")));
    QVERIFY(multi);
    QVERIFY(QTest::qWaitForWindowExposed(multi));
    QCOMPARE(desktop::whileModal([&] { multi->Button1Click(); }, {modalOf("Tdlz2",
                                                                          [&](QWidget* editor) {
                                                                              inFrontOf(editor, multi);
                                                                              standsCentred(editor);
                                                                              fitsTheScreen(editor);
                                                                              escape(editor);
                                                                          })}),
             1);
    multi->close();

    // The report designer fits the screen.
    report::Designer designer(report::Template(), nullptr, {}, desk.main.get());
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    fitsTheScreen(&designer);
}

void TestDesktop::afterAChainOfMessageBoxesTheMenuKeysWork() {
    Desk desk;
    desk.main->activateWindow();
    QTRY_COMPARE(desktop::activeWindow(), quint64(desk.main->winId()));
    // Three boxes one after the other, each answered with Enter.
    const auto enter = [](QWidget* box) {
        desktop::typeKey(QStringLiteral("Return"));
        QVERIFY(desktop::waitFor([box] { return !box->isVisible(); }));
    };
    QCOMPARE(
        desktop::whileModal(
            [] {
                show_info(QStringLiteral("第一个"));
                show_info(QStringLiteral("第二个"));
                ask_yes_no(QStringLiteral("第三个"));
            },
            {modalOf("QMessageBox", enter), modalOf("QMessageBox", enter), modalOf("QMessageBox", enter)}),
        3);
    // The main window has the keyboard again, and Alt with a menu's letter
    // opens that menu.
    QTRY_COMPARE(desktop::activeWindow(), quint64(desk.main->winId()));
    QTRY_VERIFY(desk.main->isActiveWindow());
    desktop::typeKey(QStringLiteral("alt+d"));
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    QCOMPARE(qobject_cast<QMenu*>(QApplication::activePopupWidget())->title(),
             QStringLiteral("日常帐务(&D)"));
    desktop::typeKey(QStringLiteral("Escape"));
}

// 平衡 clicked in 帐务期初数据, its message answered with Enter: the keyboard
// is back in the grid on the cell it shows as current, and a figure typed
// there goes into that cell.
void TestDesktop::afterTheOpeningChecksMessageAFigureGoesIntoTheCurrentCell() {
    Desk desk;
    desk.main->runFunction(QStringLiteral("MenuItem20"), false);
    auto* year = qobject_cast<Tkmqc1*>(find_form(QStringLiteral("kmqc1")));
    QVERIFY(year);
    QVERIFY(QTest::qWaitForWindowExposed(year));
    year->BitBtn1Click();
    Tkmqc* openings = Tkmqc::find();
    QVERIFY(openings);
    QVERIFY(QTest::qWaitForWindowExposed(openings));
    QTRY_COMPARE(desktop::activeWindow(), quint64(openings->winId()));
    controls::DBGrid* grid = openings->dxDBGrid1;
    QTRY_COMPARE(QApplication::focusWidget(), grid->view());
    const auto enter = [](QWidget* box) {
        desktop::typeKey(QStringLiteral("Return"));
        QVERIFY(desktop::waitFor([box] { return !box->isVisible(); }));
    };
    QCOMPARE(desktop::whileModal([&] { QTest::mouseClick(openings->BitBtnPh, Qt::LeftButton); },
                                 {modalOf("QMessageBox", enter)}),
             1);
    QTRY_COMPARE(desktop::activeWindow(), quint64(openings->winId()));
    QTRY_COMPARE(QApplication::focusWidget(), grid->view());
    const int row = grid->currentRow();
    const int column = grid->currentColumn();
    QCOMPARE(row, openings->ADOQuery1->currentIndex());
    QVERIFY(!grid->column(column).readOnly);
    desktop::typeKey(QStringLiteral("7"));
    QTRY_VERIFY(grid->isEditing());
    desktop::typeKey(QStringLiteral("Return"));
    QTRY_VERIFY(!grid->isEditing());
    const QAbstractItemModel* shown = grid->view()->model();
    QCOMPARE(shown->index(row, column).data().toString(), QStringLiteral("7.00"));
    openings->close();
}

void TestDesktop::closingTheMainWindowEndsTheProgram() {
    Desk desk;
    QVERIFY(desk.voucher() > 0);
    // 试算平衡表 and 凭证复核's list open, each staying on top.
    for (const auto& [component, dialog, result] :
         {std::tuple{"N79", "phb1", "phb"}, std::tuple{"N72", "pzsh1", "pzsh"}}) {
        desk.main->runFunction(QString::fromLatin1(component), false);
        QWidget* conditions = find_form(QString::fromLatin1(dialog));
        QVERIFY(conditions);
        QVERIFY(QTest::qWaitForWindowExposed(conditions));
        QTest::mouseClick(ProgramDesk::buttonOf(conditions, QStringLiteral("确定")), Qt::LeftButton);
        QWidget* window = find_form(QString::fromLatin1(result));
        QVERIFY2(window, result);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
    }
    // The main window closed, as its close box does: the event loop ends
    // and none of the program's windows stays on the screen.
    bool ended = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &watchdog, [&ended] { ended = true; });
    QTimer::singleShot(0, desk.main.get(), [&desk] { desk.main->close(); });
    QObject::connect(&watchdog, &QTimer::timeout, qApp, &QCoreApplication::quit);
    watchdog.start(10000);
    QApplication::exec();
    QVERIFY(watchdog.isActive());
    QVERIFY(ended);
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), w->metaObject()->className());
    QTRY_VERIFY(desktop::stacking().isEmpty());
}

KESTREL_DESKTOP_MAIN(TestDesktop)
#include "test_desktop.moc"

#include "designer.h"
#include "designercanvas.h"
#include "dialogs.h"
#include "fixture.h"
#include "previewwindow.h"
#include "report.h"
#include "templateformat.h"
#include "workbook.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace report;

namespace {

void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void drag(QWidget* w, QPoint from, QPoint to) {
    sendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(w, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    sendMouse(w, QEvent::MouseMove, to, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

QListWidgetItem* listEntry(QListWidget* list, const QString& expression) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toString() == expression)
            return list->item(i);
    return nullptr;
}

void click(QWidget* parent, const char* name) {
    auto* b = parent->findChild<QToolButton*>(QString::fromLatin1(name));
    QVERIFY2(b, name);
    b->click();
}

} // namespace

class TestReportWindows : public QObject {
    Q_OBJECT
private slots:
    // Add a band and a field, move it with the mouse, save: the template then
    // prints that field at the new place.
    void designedFieldPrintsWhereItWasMoved() {
        MemoryDataSource source({QStringLiteral("kmdm"), QStringLiteral("金额")});
        source.addRow({QStringLiteral("1001"), QVariant::fromValue(Money::fromCents(250))});
        Report r;
        r.setDataSource(&source);
        r.setVariable(QStringLiteral("帐套名称"), fixture::kSetName);
        dialogs::ScriptedResponder answers;
        answers.answerExec([](QDialog* dialog) {
            auto* d = qobject_cast<Designer*>(dialog);
            if (!d)
                return int(QDialog::Rejected);
            d->show();
            if (!QTest::qWaitForWindowExposed(d))
                return int(QDialog::Rejected);
            d->action(QStringLiteral("addBand-master-data"))->trigger();
            QListWidget* fields = d->fieldList();
            QListWidgetItem* entry = listEntry(fields, QStringLiteral("金额"));
            if (!entry || !listEntry(fields, QStringLiteral("帐套名称"))) // fields and variables are offered
                return int(QDialog::Rejected);
            const QPoint at = fields->visualItemRect(entry).center();
            sendMouse(fields->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton);
            sendMouse(fields->viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton);
            sendMouse(fields->viewport(), QEvent::MouseButtonDblClick, at, Qt::LeftButton);
            sendMouse(fields->viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton);
            DesignerCanvas* canvas = d->canvas();
            const QRect item = canvas->itemArea(0, 0);
            // 40 and 8 pixels at 0.4 pixels a tenth of a mm: 10 and 2 mm.
            drag(canvas, item.center(), item.center() + QPoint(40, 8));
            d->action(QStringLiteral("save"))->trigger();
            return -1;
        });
        QVERIFY(r.design(nullptr));
        QCOMPARE(answers.unexpected(), 0);
        const Template& t = r.templ();
        QCOMPARE(t.bands.size(), 1);
        QCOMPARE(t.bands[0].items.size(), 1);
        QCOMPARE(t.bands[0].items[0].text, QStringLiteral("[金额]"));
        QCOMPARE(t.bands[0].items[0].rect.topLeft(), QPoint(100, 20));

        // Stored and loaded back, it prints the field there.
        Report stored;
        stored.setDataSource(&source);
        QString error;
        QVERIFY(stored.load(r.save(), &error));
        auto prepared = stored.prepare(&error);
        QVERIFY(prepared);
        QCOMPARE(prepared->pages[0].items.size(), 1);
        const PreparedItem& printed = prepared->pages[0].items[0];
        QCOMPARE(printed.item.text, QStringLiteral("2.50"));
        QCOMPARE(printed.item.rect.topLeft(), QPoint(100 + 100, 100 + 20));
    }

    void designerRefusesToSaveAnInvalidTemplate() {
        Report r;
        const QByteArray before = r.save();
        dialogs::ScriptedResponder answers;
        answers.answer(dialogs::Button::Ok);
        answers.answerExec([](QDialog* dialog) {
            auto* d = qobject_cast<Designer*>(dialog);
            d->addBand(BandType::GroupFooter); // no header, no group expression
            const bool saved = d->saveAndClose();
            return saved ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        QVERIFY(!r.design(nullptr));
        QCOMPARE(answers.messages().size(), 1);
        QCOMPARE(r.save(), before);
    }

    void designerEditsPageDeletesAndLoadsPictures() {
        QTemporaryDir dir;
        const QString jpgPath = dir.filePath(QStringLiteral("logo.jpg"));
        QFile jpg(jpgPath);
        QVERIFY(jpg.open(QIODevice::WriteOnly));
        jpg.write(fixture::sampleJpeg());
        jpg.close();

        Report r;
        dialogs::ScriptedResponder answers;
        answers.answerExec([&answers, jpgPath](QDialog* dialog) {
            auto* d = qobject_cast<Designer*>(dialog);
            answers.answerExec([](QDialog* setup) {
                auto* s = qobject_cast<PageSetupDialog*>(setup);
                PageSetup p = s->pageSetup();
                p.landscape = true;
                p.marginLeft = 150;
                s->setPageSetup(p);
                s->accept();
                return -1;
            });
            d->action(QStringLiteral("pageSetup"))->trigger();
            const int title = d->addBand(BandType::Title);
            d->addBand(BandType::PageFooter);
            d->canvas()->select(title, -1);
            answers.answerFile(jpgPath);
            d->action(QStringLiteral("addPicture"))->trigger();
            d->canvas()->select(title, -1);
            d->addItem(ItemType::Text);
            d->deleteSelected(); // the text just added
            d->canvas()->select(1, -1);
            d->deleteSelected(); // the page footer
            // Two data lines: the second moved above the first.
            const int line1 = d->addBand(BandType::MasterData);
            d->insertField(QStringLiteral("a"));
            const int line2 = d->addBand(BandType::MasterData);
            d->insertField(QStringLiteral("b"));
            d->canvas()->select(line2, -1);
            d->action(QStringLiteral("bandUp"))->trigger();
            if (d->templ().bands[line1].items[0].text != QStringLiteral("[b]"))
                return int(QDialog::Rejected);
            d->action(QStringLiteral("bandUp"))->trigger(); // not above the title: another kind
            d->canvas()->select(line1, -1);
            d->deleteSelected();
            d->canvas()->select(line1, -1);
            d->deleteSelected();
            // Preview from inside the designer shows what is being designed.
            int previewPages = 0;
            answers.answerExec([&previewPages](QDialog* preview) {
                if (auto* w = qobject_cast<PreviewWindow*>(preview))
                    previewPages = int(w->prepared().pages.size());
                return int(QDialog::Accepted);
            });
            d->action(QStringLiteral("preview"))->trigger();
            if (previewPages != 1)
                return int(QDialog::Rejected);
            d->action(QStringLiteral("save"))->trigger();
            return -1;
        });
        QVERIFY(r.design(nullptr));
        QCOMPARE(answers.unexpected(), 0);
        QVERIFY(r.templ().page.landscape);
        QCOMPARE(r.templ().page.marginLeft, 150);
        QCOMPARE(r.templ().bands.size(), 1);
        QCOMPARE(r.templ().bands[0].items.size(), 1);
        QCOMPARE(r.templ().bands[0].items[0].picture, fixture::sampleJpeg());

        // The designed picture survives save, reload and PDF.
        Report reloaded;
        QString error;
        QVERIFY(reloaded.load(r.save(), &error));
        QCOMPARE(reloaded.templ(), r.templ());
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        QVERIFY(reloaded.exportPdf(pdf, &error));
        QCOMPARE(fixture::pdfPageCount(pdf), 1);
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("/Subtype /Image"));
    }

    void canvasResizesObjectsAndBands() {
        Designer d(Template(), nullptr, {});
        d.addBand(BandType::Title);
        const int item = d.addItem(ItemType::Rect);
        const int data = d.addBand(BandType::MasterData);
        QCOMPARE(data, 1);
        DesignerCanvas* canvas = d.canvas();
        const QRect r = canvas->itemArea(0, item);
        drag(canvas, r.bottomRight(), r.bottomRight() + QPoint(20, 4)); // the handle: 5 mm wider, 1 mm taller
        QCOMPARE(d.templ().bands[0].items[item].rect.size(), QSize(350, 70));
        const QRect band = canvas->bandArea(0);
        drag(canvas, QPoint(band.center().x(), band.bottom()), QPoint(band.center().x(), band.bottom() + 40));
        QCOMPARE(d.templ().bands[0].height, 160);
        QCOMPARE(canvas->bandArea(1).top(), canvas->bandArea(0).bottom() + 1 + 6 + DesignerCanvas::kCaption);
        // Arrow keys nudge the selected object by a millimetre.
        canvas->select(0, item);
        QTest::keyClick(canvas, Qt::Key_Right);
        QCOMPARE(d.templ().bands[0].items[item].rect.x(), 10);
        QTest::keyClick(canvas, Qt::Key_Delete);
        QVERIFY(d.templ().bands[0].items.isEmpty());
    }

    void previewPagesThroughAndSaves() {
        auto source = fixture::ledger();
        Report r;
        r.setTemplate(fixture::ledgerTemplate());
        r.setDataSource(&source);
        QString error;
        auto prepared = r.prepare(&error);
        QVERIFY(prepared);
        const int pages = int(prepared->pages.size());
        QTemporaryDir dir;
        dialogs::ScriptedResponder answers;
        answers.answerExec([&](QDialog* dialog) {
            auto* w = qobject_cast<PreviewWindow*>(dialog);
            if (!w)
                return int(QDialog::Rejected);
            click(w, "next");
            click(w, "next");
            if (w->currentPage() != 2)
                return int(QDialog::Rejected);
            click(w, "last");
            if (w->currentPage() != pages - 1 ||
                !w->findChild<QLabel*>(QStringLiteral("pageLabel"))->text().contains(QString::number(pages)))
                return int(QDialog::Rejected);
            click(w, "next"); // stays on the last page
            click(w, "first");
            // The last row is on the last page; a search from the first page finds it there.
            if (w->findText(QStringLiteral("1199")) != pages - 1 ||
                w->findText(QStringLiteral("没有的字")) != -1)
                return int(QDialog::Rejected);
            click(w, "first");
            // Other paper from inside the preview: laid out again, landscape.
            answers.answerExec([](QDialog* setup) {
                auto* s = qobject_cast<PageSetupDialog*>(setup);
                PageSetup p = s->pageSetup();
                p.landscape = true;
                s->setPageSetup(p);
                return int(QDialog::Accepted);
            });
            click(w, "pageSetup");
            if (!w->prepared().landscape || w->prepared().pages.size() <= pages)
                return int(QDialog::Rejected);
            w->setZoom(2.0);
            w->grab(); // paints at the new zoom without a display
            answers.answerFile(dir.filePath(QStringLiteral("p.pdf")));
            click(w, "pdf");
            answers.answerFile(dir.filePath(QStringLiteral("p.xlsx")));
            click(w, "workbook");
            click(w, "close");
            return w->currentPage() == 0 ? -1 : int(QDialog::Rejected);
        });
        r.preview(nullptr);
        QCOMPARE(answers.execCount(), 2); // the preview and its page set-up
        QCOMPARE(answers.unexpected(), 0);
        QVERIFY(fixture::pdfPageCount(dir.filePath(QStringLiteral("p.pdf"))) >
                pages);                     // saved as laid out in landscape
        QVERIFY(!r.templ().page.landscape); // the template itself is unchanged
        QVERIFY(workbook::Workbook::load(dir.filePath(QStringLiteral("p.xlsx")), &error));
    }

    void printWithoutPrinterWritesPdf() {
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("a printer is installed here; the print dialog would be shown");
        auto source = fixture::ledger(10);
        Report r;
        r.setTemplate(fixture::ledgerTemplate());
        r.setDataSource(&source);
        QTemporaryDir dir;
        dialogs::ScriptedResponder answers;
        answers.answerFile(dir.filePath(QStringLiteral("printed.pdf")));
        QString error;
        QVERIFY2(r.print(nullptr, &error), qPrintable(error));
        QCOMPARE(fixture::pdfPageCount(dir.filePath(QStringLiteral("printed.pdf"))), 1);
        // Cancelled: nothing printed, no error.
        QVERIFY(!r.print(nullptr, &error));
    }
};

QTEST_MAIN(TestReportWindows)
#include "test_report_windows.moc"

/*
 * Drives the report designer and preview windows through scripted dialog answers and synthetic
 * mouse and key events, then checks the resulting template, prepared pages and written files. Each
 * test installs a dialogs::ScriptedResponder whose answerExec handler receives the modal Designer,
 * PreviewWindow or PageSetupDialog when it is executed, acts on it, and returns the exec result. A
 * handler registered inside another handler answers the dialog that the outer one opens next.
 * Message boxes and file dialogs take queued answers, and the responder records messages, file
 * requests and unexpected prompts for the checks made after the window closes.
 */
#include "platform/dialogs/dialogs.h"
#include "platform/report/designer.h"
#include "platform/report/designercanvas.h"
#include "platform/report/previewwindow.h"
#include "platform/report/report.h"
#include "platform/report/templateformat.h"
#include "platform/workbook/workbook.h"
#include "tests/platform/report/report_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace report;

namespace {

// Builds and delivers one mouse event synchronously, so the widget has handled it before the next
// line runs. The changing button is always reported as the left one, while `buttons` is the held
// state: a release passes Qt::NoButton because nothing is held once it is over.
void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A press, two moves and a release. The move to the midpoint means the widget sees a move that is
// not yet at the target before the final one.
void drag(QWidget* w, QPoint from, QPoint to) {
    sendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(w, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    sendMouse(w, QEvent::MouseMove, to, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Matches on the Qt::UserRole data, the expression the entry stands for, not on its visible text.
// It returns the first match, or nullptr when no entry carries that expression.
QListWidgetItem* listEntry(QListWidget* list, const QString& expression) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toString() == expression)
            return list->item(i);
    return nullptr;
}

// Finds a tool button by object name anywhere below `parent`. On a miss QVERIFY2 records the
// failure and returns from this helper only; the calling test goes on.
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
        // One row whose amount is 250 cents, which the printed check below expects to see
        // formatted as "2.50".
        MemoryDataSource source({QStringLiteral("kmdm"), QStringLiteral("金额")});
        source.addRow({QStringLiteral("1001"), QVariant::fromValue(Money::fromCents(250))});
        Report r;
        r.setDataSource(&source);
        // A report variable, checked below to be offered in the designer's field list next to the
        // data columns.
        r.setVariable(QStringLiteral("帐套名称"), fixture::kSetName);
        dialogs::ScriptedResponder answers;
        // Everything the user does in the designer happens here, while Report::design has the
        // designer open as a modal dialog.
        answers.answerExec([](QDialog* dialog) {
            auto* d = qobject_cast<Designer*>(dialog);
            // Rejecting makes design() return false, so the QVERIFY after it fails if any step
            // here goes wrong.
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
            // Press, release, double-click, release is the sequence Qt delivers for a real double
            // click. After it, the canvas holds one item at band 0, index 0, which is the [金额]
            // field.
            const QPoint at = fields->visualItemRect(entry).center();
            sendMouse(fields->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton);
            sendMouse(fields->viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton);
            sendMouse(fields->viewport(), QEvent::MouseButtonDblClick, at, Qt::LeftButton);
            sendMouse(fields->viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton);
            DesignerCanvas* canvas = d->canvas();
            // The item's area on screen in pixels, taken before the drag so it can start from the
            // item's centre.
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
        // The drag of (40, 8) pixels, traced at 0.4 pixels per tenth of a mm, is 100 and 20
        // tenths, so the item ends up at (100, 20) in template units.
        QCOMPARE(t.bands[0].items[0].rect.topLeft(), QPoint(100, 20));

        // Stored and loaded back, it prints the field there.
        Report stored;
        // A second Report that gets only the saved bytes and the same data source, so the check
        // below covers the template's round trip through save and load.
        stored.setDataSource(&source);
        QString error;
        QVERIFY(stored.load(r.save(), &error));
        auto prepared = stored.prepare(&error);
        QVERIFY(prepared);
        QCOMPARE(prepared->pages[0].items.size(), 1);
        const PreparedItem& printed = prepared->pages[0].items[0];
        QCOMPARE(printed.item.text, QStringLiteral("2.50"));
        // The printed place is the designed (100, 20) shifted by 100 tenths on each axis on the
        // prepared page.
        QCOMPARE(printed.item.rect.topLeft(), QPoint(100 + 100, 100 + 20));
    }

    void designerRefusesToSaveAnInvalidTemplate() {
        Report r;
        const QByteArray before = r.save();
        dialogs::ScriptedResponder answers;
        // The one queued OK answers the message the designer shows when it refuses to save.
        answers.answer(dialogs::Button::Ok);
        answers.answerExec([](QDialog* dialog) {
            auto* d = qobject_cast<Designer*>(dialog);
            // A group footer alone, with no header and no group expression, makes the template
            // invalid, so saveAndClose returns false and the handler rejects.
            d->addBand(BandType::GroupFooter); // no header, no group expression
            const bool saved = d->saveAndClose();
            return saved ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        QVERIFY(!r.design(nullptr));
        QCOMPARE(answers.messages().size(), 1);
        // Byte-for-byte equal output shows that the refused template never reached the Report.
        QCOMPARE(r.save(), before);
    }

    // 取消, Escape and the close box with changes ask first: 是 keeps what
    // the designer holds, 否 drops it, 取消 stays in the designer.
    void closingTheDesignerWithChangesAsks_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("stillOpen");
        // Each row is one answer to the save prompt: the expected design() result and whether the
        // designer is still visible right after the close attempt.
        QTest::newRow("是") << int(dialogs::Button::Yes) << true << false;
        QTest::newRow("否") << int(dialogs::Button::No) << false << false;
        QTest::newRow("取消") << int(dialogs::Button::Cancel) << false << true;
    }
    void closingTheDesignerWithChangesAsks() {
        QFETCH(int, answer);
        QFETCH(bool, kept);
        QFETCH(bool, stillOpen);
        // Each answer is tried with all three ways of closing. Each pass uses a fresh Report and
        // responder, so messages and results from earlier passes do not carry over.
        for (const char* how : {"cancel", "escape", "close box"}) {
            Report r;
            const QByteArray before = r.save();
            dialogs::ScriptedResponder answers;
            answers.answer(dialogs::Button(answer));
            bool openAfter = false;
            answers.answerExec([&](QDialog* dialog) {
                auto* d = qobject_cast<Designer*>(dialog);
                d->show();
                // Opened and left alone: closing asks nothing.
                if (d->isModified())
                    return int(QDialog::Rejected);
                // Adding a band is the change that makes closing ask for confirmation.
                d->addBand(BandType::MasterData);
                if (QByteArray(how) == "cancel")
                    d->action(QStringLiteral("cancel"))->trigger();
                else if (QByteArray(how) == "escape")
                    QTest::keyClick(d, Qt::Key_Escape);
                else
                    d->close();
                // Read before hide(): with 取消 the designer must still be visible here. hide() then
                // ends the exec loop so design() can return.
                openAfter = d->isVisible();
                d->hide();
                return d->result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
            });
            QCOMPARE(r.design(nullptr), kept);
            // Exactly one prompt per close attempt, with this text, offering three buttons.
            QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("报表已修改，是否保存修改？")});
            QCOMPARE(answers.messages().first().buttons.size(), 3);
            QCOMPARE(openAfter, stillOpen);
            // With 是 the saved bytes differ from the empty report's and hold the one added band.
            // With 否 or 取消 nothing reaches the Report.
            QCOMPARE(r.save() != before, kept);
            QCOMPARE(r.templ().bands.size(), kept ? 1 : 0);
        }
    }

    void closingAnUnchangedDesignerAsksNothing() {
        Report r;
        // Starts from a non-empty template to show that loaded content alone does not count as a
        // change.
        Template t;
        Band b;
        b.type = BandType::MasterData;
        Item i;
        i.rect = QRect(0, 0, 500, 50);
        i.text = QStringLiteral("[金额]");
        b.items << i;
        t.bands << b;
        r.setTemplate(t);
        dialogs::ScriptedResponder answers;
        answers.answerExec([](QDialog* dialog) {
            auto* d = qobject_cast<Designer*>(dialog);
            d->show();
            QTest::keyClick(d, Qt::Key_Escape);
            // Escape without changes leaves the dialog rejected, so design() returns false with no
            // prompt.
            return d->result();
        });
        QVERIFY(!r.design(nullptr));
        QCOMPARE(answers.messages().size(), 0);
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
        // The handler captures `answers` so it can queue further answers for dialogs the designer
        // opens itself: page setup, the picture file and the preview.
        answers.answerExec([&answers, jpgPath](QDialog* dialog) {
            auto* d = qobject_cast<Designer*>(dialog);
            // Registered before the pageSetup action fires, so the page setup dialog's exec goes
            // to this handler. It switches to landscape with a 150-tenth left margin.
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
            // Selecting a band with item -1 chooses the band itself, so the picture is added to
            // the title.
            d->canvas()->select(title, -1);
            answers.answerFile(jpgPath);
            d->action(QStringLiteral("addPicture"))->trigger();
            d->canvas()->select(title, -1);
            d->addItem(ItemType::Text);
            // Only the text item just added is deleted; the picture stays in the title.
            d->deleteSelected(); // the text just added
            // Bands now stand at title 0 and page footer 1, so index 1 selects the footer.
            d->canvas()->select(1, -1);
            d->deleteSelected(); // the page footer
            // Two data lines: the second moved above the first.
            const int line1 = d->addBand(BandType::MasterData);
            d->insertField(QStringLiteral("a"));
            const int line2 = d->addBand(BandType::MasterData);
            d->insertField(QStringLiteral("b"));
            d->canvas()->select(line2, -1);
            // After one move up, index line1 holds the [b] line, which is what the check below
            // tests for.
            d->action(QStringLiteral("bandUp"))->trigger();
            if (d->templ().bands[line1].items[0].text != QStringLiteral("[b]"))
                return int(QDialog::Rejected);
            // A second move up must stop below the title, since bands only move past bands of the
            // same kind.
            d->action(QStringLiteral("bandUp"))->trigger(); // not above the title: another kind
            d->canvas()->select(line1, -1);
            // Each deletion at line1 shifts the next data band into that index, so two deletions
            // remove both data lines and leave only the title.
            d->deleteSelected();
            d->canvas()->select(line1, -1);
            d->deleteSelected();
            // Preview from inside the designer shows what is being designed.
            int previewPages = 0;
            // Reports the page count of what the preview shows, which must be the one page of the
            // designer's unsaved template.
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
        // What is left is the title band holding the picture, with the exact bytes of the sample
        // JPEG that was loaded.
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
        // "/Subtype /Image" marks an image object in PDF, so the picture reached the exported
        // file.
        QVERIFY(f.readAll().contains("/Subtype /Image"));
    }

    void canvasResizesObjectsAndBands() {
        // Built directly instead of through Report::design, so there is no exec and no responder.
        Designer d(Template(), nullptr, {});
        d.addBand(BandType::Title);
        const int item = d.addItem(ItemType::Rect);
        const int data = d.addBand(BandType::MasterData);
        QCOMPARE(data, 1);
        DesignerCanvas* canvas = d.canvas();
        const QRect r = canvas->itemArea(0, item);
        // The bottom-right handle dragged by (20, 4) pixels is 50 and 10 tenths of a mm, so 350×70
        // means the rectangle began at 300×60.
        drag(canvas, r.bottomRight(), r.bottomRight() + QPoint(20, 4)); // the handle: 5 mm wider, 1 mm taller
        QCOMPARE(d.templ().bands[0].items[item].rect.size(), QSize(350, 70));
        const QRect band = canvas->bandArea(0);
        // Dragging the band's bottom edge down by 40 pixels adds 100 tenths, so the height of 160
        // means it began at 60.
        drag(canvas, QPoint(band.center().x(), band.bottom()), QPoint(band.center().x(), band.bottom() + 40));
        QCOMPARE(d.templ().bands[0].height, 160);
        // After the resize the next band begins one pixel past the first band's bottom, plus a
        // 6-pixel gap and the caption strip.
        QCOMPARE(canvas->bandArea(1).top(), canvas->bandArea(0).bottom() + 1 + 6 + DesignerCanvas::kCaption);
        // Arrow keys nudge the selected object by a millimetre.
        canvas->select(0, item);
        QTest::keyClick(canvas, Qt::Key_Right);
        // One millimetre is 10 tenths, which is the nudge each arrow key press applies.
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
        // The page count of the portrait layout, used as a reference for paging and for the
        // landscape relayout.
        const int pages = int(prepared->pages.size());
        QTemporaryDir dir;
        dialogs::ScriptedResponder answers;
        answers.answerExec([&](QDialog* dialog) {
            auto* w = qobject_cast<PreviewWindow*>(dialog);
            if (!w)
                return int(QDialog::Rejected);
            click(w, "next");
            // Page numbers here are zero-based, so two steps from the first page give 2.
            click(w, "next");
            if (w->currentPage() != 2)
                return int(QDialog::Rejected);
            click(w, "last");
            if (w->currentPage() != pages - 1 ||
                !w->findChild<QLabel*>(QStringLiteral("pageLabel"))->text().contains(QString::number(pages)))
                return int(QDialog::Rejected);
            // At the last page "next" does nothing; the following "first" then resets the view.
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
            // Landscape holds fewer rows per page, so the relayout must give more pages than the
            // portrait count.
            if (!w->prepared().landscape || w->prepared().pages.size() <= pages)
                return int(QDialog::Rejected);
            w->setZoom(2.0);
            // grab() paints into a pixmap, which runs the paint code at 2.0 zoom without a visible
            // window.
            w->grab(); // paints at the new zoom without a display
            answers.answerFile(dir.filePath(QStringLiteral("p.pdf")));
            click(w, "pdf");
            answers.answerFile(dir.filePath(QStringLiteral("p.xlsx")));
            click(w, "workbook");
            click(w, "close");
            // Closing must also leave the current page at 0, which the earlier "first" click set.
            return w->currentPage() == 0 ? -1 : int(QDialog::Rejected);
        });
        r.preview(nullptr);
        // Exactly two execs were answered: the preview and the page setup opened from inside it.
        QCOMPARE(answers.execCount(), 2); // the preview and its page set-up
        QCOMPARE(answers.unexpected(), 0);
        QVERIFY(fixture::pdfPageCount(dir.filePath(QStringLiteral("p.pdf"))) >
                pages);                     // saved as laid out in landscape
        // The landscape relayout changed only the preview's own pages, not the Report's template.
        QVERIFY(!r.templ().page.landscape); // the template itself is unchanged
        QVERIFY(workbook::Workbook::load(dir.filePath(QStringLiteral("p.xlsx")), &error));
    }

    // 保存 writes the prepared report to a file of its own; 打开 shows it
    // again as it was, pictures and exact numbers included.
    void previewSavesAndOpensThePreparedReport() {
        auto source = fixture::ledger(120);
        Template t = fixture::ledgerTemplate();
        Item logo;
        logo.type = ItemType::Picture;
        logo.rect = QRect(0, 0, 200, 100);
        logo.picture = fixture::sampleJpeg();
        // A picture item in the first band, so the saved file must carry image data as well as
        // text.
        t.bands.first().items << logo;
        Report r;
        r.setTemplate(t);
        r.setDataSource(&source);
        QString error;
        const auto prepared = r.prepare(&error);
        QVERIFY2(prepared, qPrintable(error));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("ledger.krp"));

        dialogs::ScriptedResponder answers;
        // The saving window is shown from the prepared report itself, without a Report or relayout
        // behind it.
        PreviewWindow saving(*prepared);
        answers.answerFile(file);
        click(&saving, "save");
        QCOMPARE(answers.files().last().kind, dialogs::FileRequest::Save);
        QCOMPARE(answers.files().last().defaultSuffix, QStringLiteral("krp"));

        // The opening window starts empty. Its relayout callback returns no report and is replaced
        // by what the file holds.
        PreviewWindow opened(PreparedReport{});
        opened.setRelayout(t.page, [](const PageSetup&, QString*) { return std::unique_ptr<PagedReport>(); });
        answers.answerFile(file);
        click(&opened, "open");
        QCOMPARE(answers.messages().size(), 0);
        const PreparedReport& back = opened.prepared();
        QCOMPARE(back.pages.size(), prepared->pages.size());
        QCOMPARE(back.pageWidth, prepared->pageWidth);
        QCOMPARE(back.landscape, prepared->landscape);
        bool sawPicture = false, sawNumber = false;
        for (int p = 0; p < back.pages.size(); ++p) {
            QCOMPARE(back.texts(p), prepared->texts(p));
            QCOMPARE(back.pages[p].items.size(), prepared->pages[p].items.size());
            for (int i = 0; i < back.pages[p].items.size(); ++i) {
                const PreparedItem& a = back.pages[p].items[i];
                const PreparedItem& b = prepared->pages[p].items[i];
                QCOMPARE(a.item.rect, b.item.rect);
                // Numeric items must keep their scaled integer value and decimal places exactly,
                // not just their formatted text.
                QCOMPARE(a.numeric, b.numeric);
                QCOMPARE(a.scaled, b.scaled);
                QCOMPARE(a.places, b.places);
                QCOMPARE(a.image.size(), b.image.size());
                sawPicture |= !a.image.isNull();
                // Both flags must become true, so the file is shown to carry at least one picture
                // and one non-zero number.
                sawNumber |= a.numeric && a.scaled != 0;
            }
        }
        QVERIFY(sawPicture && sawNumber);
        QCOMPARE(opened.currentPage(), 0);
        // Opened from a file there is no data to lay out again.
        QVERIFY(opened.findChild<QToolButton*>(QStringLiteral("pageSetup"))->isHidden());
    }

    void aDamagedPreviewFileIsRefused_data() {
        QTest::addColumn<QByteArray>("content");
        // A valid saved file with one numeric item. Each damaged row below is derived from it by
        // cutting or editing known text.
        const QByteArray good = savePrepared([] {
            PreparedReport r;
            PreparedItem i;
            i.item.text = QStringLiteral("1,234.50");
            i.numeric = true;
            i.scaled = 123450;
            i.places = 2;
            r.pages = {PreparedPage{{i}}};
            return r;
        }());
        QTest::newRow("cut short") << good.left(good.size() - 8);
        QTest::newRow("a template") << saveTemplate(Template());
        // The explicit length of 10 keeps all bytes, including the leading zero byte: three
        // control bytes plus the seven letters of "garbage".
        QTest::newRow("not text") << QByteArray("\x00\x01\x02garbage", 10);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("object before a page") << QByteArray(good).replace("page\n", "");
        QTest::newRow("unknown key") << QByteArray(good).replace("places=2", "places=2 colour=1");
        QTest::newRow("bad number") << QByteArray(good).replace("scaled=123450", "scaled=12x");
        QTest::newRow("bad picture") << QByteArray(good).replace("picture=\"\"", "picture=\"!!notbase64\"");
        // The same header with a higher version number than the reader accepts.
        QTest::newRow("newer version")
            << QByteArray(good).replace("kestrel-prepared-report 1", "kestrel-prepared-report 9");
    }
    void aDamagedPreviewFileIsRefused() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("bad.krp"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        PreparedReport shown;
        // Two empty pages, so the check at the end can tell whether the refused file replaced
        // them.
        shown.pages = {PreparedPage{}, PreparedPage{}};
        PreviewWindow w(shown);
        dialogs::ScriptedResponder answers;
        answers.answerFile(file);
        // The OK answers the single error message the refusal shows.
        answers.answer(dialogs::Button::Ok);
        click(&w, "open");
        QCOMPARE(answers.messages().size(), 1);
        QVERIFY(answers.messages().first().text.startsWith(
            QStringLiteral("这不是完好的报表预览文件，未能打开。")));
        // The error is shown with the critical icon, and its text begins with the fixed refusal
        // sentence.
        QCOMPARE(answers.messages().first().icon, dialogs::Icon::Critical);
        // What was shown stays.
        QCOMPARE(w.prepared().pages.size(), 2);
    }

    void printWithoutPrinterWritesPdf() {
        // With a printer present print() would show the print dialog, which this test does not
        // answer.
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("a printer is installed here; the print dialog would be shown");
        auto source = fixture::ledger(10);
        Report r;
        r.setTemplate(fixture::ledgerTemplate());
        r.setDataSource(&source);
        QTemporaryDir dir;
        dialogs::ScriptedResponder answers;
        // With no printer, print() asks for a file name and writes a PDF there; ten ledger rows
        // fit on one page.
        answers.answerFile(dir.filePath(QStringLiteral("printed.pdf")));
        QString error;
        QVERIFY2(r.print(nullptr, &error), qPrintable(error));
        QCOMPARE(fixture::pdfPageCount(dir.filePath(QStringLiteral("printed.pdf"))), 1);
        // Cancelled: nothing printed, no error.
        QVERIFY(!r.print(nullptr, &error));
    }
};

// QTEST_MAIN creates the QApplication these widgets need. The .moc include provides the
// meta-object code for the Q_OBJECT class declared in this .cpp.
QTEST_MAIN(TestReportWindows)
#include "test_report_windows.moc"

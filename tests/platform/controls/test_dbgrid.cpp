/*
 * Runs Qt Test cases against DBGrid. Each case builds a TableModel or CursorTableModel, adds
 * Column definitions, binds them with setModel, then drives the grid by keys, mouse clicks or
 * direct calls. It then compares the source model's stored values, the grid's current cell and the
 * texts of grid.view()->model(). That view model can differ from the source in row order (sorting)
 * and in text (formats, lookups), so shownRows reads what is displayed while value reads what was
 * stored. Data-driven cases pair a _data function with its test through QFETCH, and
 * dialogs::ScriptedResponder answers and records the grid's questions so deletes run without a
 * real dialog.
 */
#include "platform/controls/dbgrid.h"
#include "platform/controls/editors.h"
#include "platform/dialogs/dialogs.h"
#include "platform/money/displayformat.h"
#include "tests/platform/controls/tablemodel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace controls;

namespace {

// Dereferences the parse result directly, so the text must parse; each call here passes a literal
// amount.
Money yuan(const char* text) {
    return *Money::parse(text);
}

// Builds the plainest column: the field shown under its own name, every other setting left at
// Column's defaults. A false tabStop makes Enter and Tab pass over the column.
Column textColumn(const QString& field, bool tabStop = true) {
    Column c;
    c.field = field;
    c.caption = field;
    c.tabStop = tabStop;
    return c;
}

// Rows of a grid as shown, one text per row: the display texts of its columns joined by "|".
QStringList shownRows(const DBGrid& grid) {
    QStringList out;
    // Reads the view's model, not the source, so sorting and display formatting are part of what
    // gets compared.
    const QAbstractItemModel* m = grid.view()->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        out << cells.join(u'|');
    }
    return out;
}

// Returns the base pointer so one test body serves both kinds of model; only the cursor kind
// exposes currentRow.
std::unique_ptr<TableModel> makeModel(bool withCursor, QStringList fields, QList<QVariantList> rows) {
    if (withCursor)
        return std::make_unique<CursorTableModel>(std::move(fields), std::move(rows));
    return std::make_unique<TableModel>(std::move(fields), std::move(rows));
}

int modelCursor(const TableModel& m) {
    const QVariant v = m.property("currentRow");
    // A plain TableModel has no currentRow property, so the result is -2, which matches no row and
    // not the unset -1 either.
    return v.isValid() ? v.toInt() : -2;
}

} // namespace

class TestDBGrid : public QObject {
    Q_OBJECT
private slots:
    void enterAndTabWalkCellsAndAppendAtTheEnd_data();
    void enterAndTabWalkCellsAndAppendAtTheEnd();
    void readOnlyGridStopsAtTheLastCell();
    void typedTextIsStoredByEnterAndTheCursorMovesOn();
    void deleteAsksAndNoKeepsTheRow_data();
    void deleteAsksAndNoKeepsTheRow();
    void insertAndDownAppend();
    void footerSumIsExactAndFormatted_data();
    void footerSumIsExactAndFormatted();
    void footerOfManyAmountsIsExact();
    void countFooterWithTextFormatShowsTheText_data();
    void countFooterWithTextFormatShowsTheText();
    void checkColumnStoresOneAndZero();
    void validateRefusingKeepsTheOldValue();
    void aGridDestroyedWhileEditingStoresNothing_data();
    void aGridDestroyedWhileEditingStoresNothing();
    void customRowColourIsNotAppliedToTheSelectedRow();
    void headerClickSortsAndShiftAddsAColumn();
    void currentRowFollowsTheModelBothWays();
    void columnsShowTheirKind_data();
    void columnsShowTheirKind();
    void helperColumnsShowWholeAmountsOnTheRight();
    void runTimeColumnsReplaceTheDefinedOnes();
    void buttonColumnRaisesButtonClicked();
    void editorsStoreTheValueOfTheirKind_data();
    void editorsStoreTheValueOfTheirKind();
    void bandsSpanTheirColumns();
    void doubleClickAndFocusedColumnAreSignalled();
    void rowAppendedWhileSortedStaysAtTheEnd();
    void resetAndVanishedModelsAreFollowed();
    void aRowWrittenOnLeavingKeepsTheClickedCellAndTheScroll();
    void fixedRowsAreNeitherAddedNorDeleted();
    void aFigureIsTypedAsInASpreadsheet_data();
    void aFigureIsTypedAsInASpreadsheet();
};

// Return and Enter are each run once; Tab is run with both the grid's own cursor and a model
// cursor.
void TestDBGrid::enterAndTabWalkCellsAndAppendAtTheEnd_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("withCursor");
    QTest::newRow("enter, own cursor") << int(Qt::Key_Return) << false;
    QTest::newRow("tab, own cursor") << int(Qt::Key_Tab) << false;
    QTest::newRow("enter, model cursor") << int(Qt::Key_Enter) << true;
    QTest::newRow("tab, model cursor") << int(Qt::Key_Tab) << true;
}

void TestDBGrid::enterAndTabWalkCellsAndAppendAtTheEnd() {
    QFETCH(int, key);
    QFETCH(bool, withCursor);
    auto model = makeModel(withCursor, {"a", "b", "c"}, {{"1", "x", "p"}, {"2", "y", "q"}});
    DBGrid grid;
    grid.addColumn(textColumn("a"));
    grid.addColumn(textColumn("b", false)); // no tab stop: skipped
    Column hidden = textColumn("a");
    hidden.visible = false; // hidden: skipped too
    grid.addColumn(hidden);
    grid.addColumn(textColumn("c"));
    grid.setModel(model.get());
    grid.setCurrentCell(0, 0);

    // Only columns 0 and 3 are stops, because 1 has no tab stop and 2 is hidden. So each key goes
    // 0 to 3 within a row, then 3 to 0 on the next row. The model has rows 0 and 1, so the moves
    // onto rows 2 and 3 each append a row.
    const QList<QPair<int, int>> walk = {{0, 3}, {1, 0}, {1, 3}, {2, 0}, {2, 3}, {3, 0}};
    for (const auto& [row, column] : walk) {
        QTest::keyClick(grid.view(), Qt::Key(key));
        QCOMPARE(grid.currentRow(), row);
        QCOMPARE(grid.currentColumn(), column);
        // A model cursor must follow every move, including onto rows just appended.
        if (withCursor)
            QCOMPARE(modelCursor(*model), row);
    }
    QCOMPARE(model->rowCount(), 4); // two rows appended past the end
    // Appending left the existing rows as they were.
    QCOMPARE(model->value(1, "a").toString(), QString("2"));
    // Shift+Tab walks back over the same stops, row by row.
    QTest::keyClick(grid.view(), Qt::Key_Backtab);
    // From row 3 column 0, Backtab goes to the last stop of the row above.
    QCOMPARE(grid.currentRow(), 2);
    QCOMPARE(grid.currentColumn(), 3);
    // Tab with Shift behaves like Backtab, here going from column 3 back to 0.
    QTest::keyClick(grid.view(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(grid.currentColumn(), 0);
}

// From the last row, Return and Down would append in an editable grid; read-only, they leave the
// row count and the cursor alone, and deleteRow and insertRow report failure.
void TestDBGrid::readOnlyGridStopsAtTheLastCell() {
    TableModel model({"a"}, {{"1"}, {"2"}});
    DBGrid grid;
    grid.addColumn(textColumn("a"));
    grid.setModel(&model);
    grid.setReadOnly(true);
    grid.setCurrentCell(1, 0);
    QTest::keyClick(grid.view(), Qt::Key_Return);
    QTest::keyClick(grid.view(), Qt::Key_Down);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(grid.currentRow(), 1);
    QVERIFY(!grid.deleteRow());
    QVERIFY(!grid.insertRow());
}

void TestDBGrid::typedTextIsStoredByEnterAndTheCursorMovesOn() {
    TableModel model({"a", "b"}, {{"1", "x"}});
    DBGrid grid;
    grid.addColumn(textColumn("a"));
    grid.addColumn(textColumn("b"));
    grid.setModel(&model);
    // With the immediate editor, reaching a cell opens its editor at once, which is what lets the
    // second part find a fresh QLineEdit after Return.
    grid.setImmediateEditor(true);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setCurrentCell(0, 0);
    grid.view()->edit(grid.view()->currentIndex());
    QVERIFY(grid.isEditing());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    // Selecting all makes the typed text replace "1" instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, "77");
    // editorText shows the typed text before anything is stored.
    QCOMPARE(grid.editorText(), QString("77"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(model.value(0, "a").toString(), QString("77"));
    // Return stored the text, then moved one column to the right.
    QCOMPARE(grid.currentColumn(), 1);
    // The immediate editor is open on the next cell; Tab there stores and
    // walks past the end into a new row.
    auto* next = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(next && next != editor);
    next->selectAll();
    QTest::keyClicks(next, "z");
    QTest::keyClick(next, Qt::Key_Tab);
    QCOMPARE(model.value(0, "b").toString(), QString("z"));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(grid.currentRow(), 1);
}

// With either answer the question is asked once with No as the default button; only the row "2" at
// index 1 differs between the two outcomes.
void TestDBGrid::deleteAsksAndNoKeepsTheRow_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("no keeps it") << int(dialogs::Button::No) << QStringList{"1", "2", "3"};
    QTest::newRow("yes deletes it") << int(dialogs::Button::Yes) << QStringList{"1", "3"};
}

void TestDBGrid::deleteAsksAndNoKeepsTheRow() {
    QFETCH(int, answer);
    QFETCH(QStringList, left);
    TableModel model({"a"}, {{"1"}, {"2"}, {"3"}});
    DBGrid grid;
    grid.addColumn(textColumn("a"));
    grid.setModel(&model);
    grid.setCurrentCell(1, 0);
    dialogs::ScriptedResponder responder;
    responder.answer(dialogs::Button(answer));
    // Ctrl+Delete is the key that deletes the current row.
    QTest::keyClick(grid.view(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(responder.messages().size(), 1);
    QCOMPARE(responder.messages()[0].defaultButton, dialogs::Button::No);
    QCOMPARE(responder.unexpected(), 0);
    QCOMPARE(shownRows(grid), left);
    // After No the cursor is still on "2"; after Yes, index 1 now holds the former "3".
    QCOMPARE(grid.currentRow(), 1);

    // With confirmation off, deleteRow deletes without putting a question to the responder.
    grid.setDeleteConfirmation(false);
    QVERIFY(grid.deleteRow());
    QCOMPARE(responder.messages().size(), 1); // not asked again
}

void TestDBGrid::insertAndDownAppend() {
    CursorTableModel model({"a"}, {{"1"}, {"2"}});
    DBGrid grid;
    grid.addColumn(textColumn("a"));
    grid.setModel(&model);
    grid.setCurrentCell(1, 0);
    // From row 1 ("2"), Insert puts an empty row at index 1 and pushes "2" down to index 2.
    QTest::keyClick(grid.view(), Qt::Key_Insert);
    QCOMPARE(shownRows(grid), (QStringList{"1", "", "2"}));
    QCOMPARE(grid.currentRow(), 1);
    // The model cursor agrees with the grid on the inserted row.
    QCOMPARE(model.currentRow(), 1);
    grid.setCurrentCell(2, 0);
    // Down from the last row appends a fourth, empty row and moves onto it.
    QTest::keyClick(grid.view(), Qt::Key_Down);
    QCOMPARE(shownRows(grid), (QStringList{"1", "", "2", ""}));
    QCOMPARE(grid.currentRow(), 3);
    QTest::keyClick(grid.view(), Qt::Key_Up);
    QCOMPARE(grid.currentRow(), 2); // Up never appends
}

// Each row gives the values of one Currency column, a footer format, and the text the Sum footer
// must show.
void TestDBGrid::footerSumIsExactAndFormatted_data() {
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("footer");
    const QString money = QString::fromLatin1(kMoneyDisplayFormat);
    const auto m = [](const char* t) { return QVariant::fromValue(yuan(t)); };
    // The pattern has no "0" before the point, so a sum under one shows none.
    QTest::newRow("tenths") << QVariantList{m("0.1"), m("0.2")} << money << ".30";
    QTest::newRow("grouped") << QVariantList{m("1234567.8"), m("0.01")} << money << "1,234,567.81";
    // 1.00 + -3.50 = -2.50.
    QTest::newRow("negative") << QVariantList{m("1.00"), m("-3.50")} << money << "-2.50";
    // 5 + -5 = 0, which this format shows as an empty text.
    QTest::newRow("zero shows blank") << QVariantList{m("5"), m("-5")} << money << "";
    // A null cell adds nothing, so the sum is 5, formatted with two decimals.
    QTest::newRow("empty cells skipped") << QVariantList{m("5"), QVariant()} << money << "5.00";
    // 1.10 + 0.40 = 1.50, and "0.##" drops the trailing zero.
    QTest::newRow("0.##") << QVariantList{m("1.10"), m("0.40")} << "0.##"
                          << "1.5";
    // 0.123456 + 0.000001 = 0.123457, shown with six places and, with "#" before the point, no
    // leading zero.
    QTest::newRow("rates") << QVariantList{QVariant::fromValue(*Rate::parse("0.123456")),
                                           QVariant::fromValue(*Rate::parse("0.000001"))}
                           << "#.######"
                           << ".123457";
}

void TestDBGrid::footerSumIsExactAndFormatted() {
    QFETCH(QVariantList, values);
    QFETCH(QString, format);
    QFETCH(QString, footer);
    QList<QVariantList> rows;
    for (const QVariant& v : values)
        rows << QVariantList{v};
    TableModel model({"je"}, rows);
    DBGrid grid;
    Column c = textColumn("je");
    c.kind = ColumnKind::Currency;
    c.footer = FooterKind::Sum;
    c.footerFormat = format;
    grid.addColumn(c);
    grid.setModel(&model);
    // The footer text is ready after setModel, without showing the grid.
    QCOMPARE(grid.footerText(0), footer);
}

void TestDBGrid::footerOfManyAmountsIsExact() {
    // 100,000 lines of 0.10 .. 0.99: a sum that floating point gets wrong.
    QList<QVariantList> rows;
    qint64 cents = 0;
    for (int i = 0; i < 100000; ++i) {
        // Values cycle through 10..99 cents: i = 0 gives 10, i = 89 gives 99, and i = 90 starts
        // again at 10. cents holds the exact integer total to compare with.
        const qint64 v = 10 + i % 90;
        cents += v;
        rows << QVariantList{QVariant::fromValue(Money::fromCents(v))};
    }
    TableModel model({"je"}, rows);
    DBGrid grid;
    Column c = textColumn("je");
    c.kind = ColumnKind::Currency;
    c.footer = FooterKind::Sum;
    c.footerFormat = QString::fromLatin1(kMoneyDisplayFormat);
    grid.addColumn(c);
    grid.setModel(&model);
    // The sum must equal the integer total exactly, not just round to it.
    QCOMPARE(grid.footerSum(0), Money::fromCents(cents));
    QCOMPARE(grid.footerText(0), formatMoney(Money::fromCents(cents)));
    // The footer follows edits.
    model.setValue(0, "je", QVariant::fromValue(Money::fromCents(10 + 100)));
    QCOMPARE(grid.footerSum(0), Money::fromCents(cents + 100));
    QCOMPARE(grid.footerText(0), formatMoney(Money::fromCents(cents + 100)));
}

// A format with no digit placeholder is shown as it stands, trailing spaces included; "0" or no
// format shows the count, which is 3 rows here.
void TestDBGrid::countFooterWithTextFormatShowsTheText_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("footer");
    QTest::newRow("plain text") << QString("合计：") << QString("合计：");
    QTest::newRow("trailing blanks kept") << QString("合计：  ") << QString("合计：  ");
    QTest::newRow("digits") << QString("0") << QString("3");
    QTest::newRow("no format") << QString() << QString("3");
}

void TestDBGrid::countFooterWithTextFormatShowsTheText() {
    QFETCH(QString, format);
    QFETCH(QString, footer);
    TableModel model({"itembm"}, {{"1001"}, {"1002"}, {"1003"}});
    DBGrid grid;
    Column c = textColumn("itembm");
    c.footer = FooterKind::Count;
    c.footerFormat = format;
    grid.addColumn(c);
    grid.setModel(&model);
    grid.setFooterVisible(true);
    QCOMPARE(grid.footerText(0), footer);
}

void TestDBGrid::checkColumnStoresOneAndZero() {
    // Row 0 holds the text "0" and row 1 the integer 1; both read as check states.
    TableModel model({"flag"}, {{"0"}, {1}});
    DBGrid grid;
    Column c = textColumn("flag");
    c.kind = ColumnKind::Check;
    grid.addColumn(c);
    grid.setModel(&model);
    const QAbstractItemModel* shown = grid.view()->model();
    QCOMPARE(shown->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(shown->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    grid.setCurrentCell(0, 0);
    // Space flips the check, and the model then holds the integer 1, then the integer 0.
    QTest::keyClick(grid.view(), Qt::Key_Space);
    QCOMPARE(model.value(0, "flag"), QVariant(1));
    QTest::keyClick(grid.view(), Qt::Key_Space);
    QCOMPARE(model.value(0, "flag"), QVariant(0));
    QVERIFY(!grid.isEditing()); // a check cell has no text editor
}

void TestDBGrid::validateRefusingKeepsTheOldValue() {
    TableModel model({"a"}, {{"old"}});
    DBGrid grid;
    grid.addColumn(textColumn("a"));
    grid.setModel(&model);
    QStringList validated;
    // The receiver sets *accept and refuses only the text "bad"; it also checks that row and
    // column name the edited cell.
    connect(&grid, &DBGrid::cellValidate, this, [&](int row, int column, const QString& text, bool* accept) {
        QCOMPARE(row, 0);
        QCOMPARE(column, 0);
        validated << text;
        *accept = text != "bad";
    });
    QSignalSpy edited(&grid, &DBGrid::cellEdited);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setCurrentCell(0, 0);
    grid.view()->edit(grid.view()->currentIndex());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->setText("bad");
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(model.value(0, "a").toString(), QString("old"));
    // writes() of 0 shows that no setData ran at all, not just that the old value was written
    // back.
    QCOMPARE(model.writes(), 0);
    QCOMPARE(edited.count(), 0);
    QVERIFY(grid.isEditing()); // the editor stays, with the old text
    QCOMPARE(editor->text(), QString("old"));

    editor->setText("good");
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(model.value(0, "a").toString(), QString("good"));
    QCOMPARE(validated, (QStringList{"bad", "good"}));
    // The accepted text is reported once through cellEdited, whose third argument carries the
    // stored text.
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited[0][2].toString(), QString("good"));
}

// A grid that goes away with a cell still open stores nothing and asks its
// receivers nothing any more, on its own or inside a window that stays.
void TestDBGrid::aGridDestroyedWhileEditingStoresNothing_data() {
    QTest::addColumn<bool>("inWindow");
    QTest::newRow("grid as its own window") << false;
    QTest::newRow("grid inside a window") << true;
}

void TestDBGrid::aGridDestroyedWhileEditingStoresNothing() {
    QFETCH(bool, inWindow);
    TableModel model({"a"}, {{"old"}});
    QWidget window;
    // Whether or not the window owns it, the grid is deleted directly; deleting a child QObject
    // removes it from its parent.
    auto* grid = new DBGrid(inWindow ? &window : nullptr);
    grid->addColumn(textColumn("a"));
    grid->setModel(&model);
    int asked = 0;
    connect(grid, &DBGrid::cellValidate, this, [&](int, int, const QString&, bool*) { ++asked; });
    QWidget* shown = inWindow ? &window : grid;
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    grid->setCurrentCell(0, 0);
    grid->view()->edit(grid->view()->currentIndex());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    // The typed text is never committed before the grid goes.
    editor->setText("typed");
    delete grid;
    // Destruction asked the validator nothing.
    QCOMPARE(asked, 0);
    QCOMPARE(model.value(0, "a").toString(), QString("old"));
    QCOMPARE(model.writes(), 0);
}

void TestDBGrid::customRowColourIsNotAppliedToTheSelectedRow() {
    // hh is not a grid column: the colour function reads it straight from the model. Rows 0 and 1
    // (hh 1, odd) get the tint and row 2 gets white.
    TableModel model({"a", "hh"}, {{"x", 1}, {"y", 1}, {"z", 2}});
    DBGrid grid;
    grid.addColumn(textColumn("a"));
    grid.setModel(&model);
    grid.setRowSelect(true);
    const QColor tint(255, 255, 170);
    grid.setRowColor([&](int row) { return model.value(row, "hh").toInt() % 2 ? tint : QColor(Qt::white); });
    grid.resize(300, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Row 1 is selected, so it must show something other than its tint.
    grid.setCurrentCell(1, 0);
    const QImage image = grid.view()->viewport()->grab().toImage();
    auto pixel = [&](int row) {
        const QRect r = grid.view()->visualRect(grid.view()->model()->index(row, 0));
        // Samples at mid height, three pixels in from the cell's right edge.
        return image.pixelColor(r.right() - 3, r.center().y());
    };
    QCOMPARE(pixel(0), tint);
    QVERIFY(pixel(1) != tint);
    QCOMPARE(pixel(2), QColor(Qt::white));
}

void TestDBGrid::headerClickSortsAndShiftAddsAColumn() {
    // The current record will be model row 3, "b|1". Ties keep the model's own order throughout.
    CursorTableModel model({"k1", "k2"}, {{"b", 2}, {"a", 2}, {"a", 1}, {"b", 1}});
    DBGrid grid;
    grid.addColumn(textColumn("k1"));
    grid.addColumn(textColumn("k2"));
    grid.setModel(&model);
    grid.resize(300, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setCurrentCell(3, 0); // "b|1"
    QSignalSpy clicks(&grid, &DBGrid::headerClicked);
    QHeaderView* header = grid.view()->horizontalHeader();
    auto click = [&](int column, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers,
                          QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
    };

    click(0, Qt::NoModifier);
    // Ascending by k1 alone: the two "a" rows keep their model order (2 before 1), and so do the
    // two "b" rows.
    QCOMPARE(shownRows(grid), (QStringList{"a|2", "a|1", "b|2", "b|1"}));
    click(1, Qt::ShiftModifier);
    // With Shift, k2 ascending is added as a second key.
    QCOMPARE(shownRows(grid), (QStringList{"a|1", "a|2", "b|1", "b|2"}));
    QCOMPARE(grid.sortColumns(), (QList<int>{0, 1}));
    click(0, Qt::ShiftModifier); // toggles the first key, keeps the second
    // k1 flips to descending, and k2 still orders the rows within each k1.
    QCOMPARE(shownRows(grid), (QStringList{"b|1", "b|2", "a|1", "a|2"}));
    click(1, Qt::NoModifier); // alone again: k2 was ascending, now descending
    QCOMPARE(grid.sortColumns(), (QList<int>{1}));
    QCOMPARE(grid.sortState(0), SortState::None);
    QCOMPARE(grid.sortState(1), SortState::Descending);
    // Only k2 is a key now, descending: the k2 = 2 rows come first in model order, then the k2 = 1
    // rows.
    QCOMPARE(shownRows(grid), (QStringList{"b|2", "a|2", "a|1", "b|1"}));

    QCOMPARE(clicks.count(), 4);
    // Each headerClicked carries the column, its new sort state and whether Shift was held;
    // clicks[1] is the Shift click on column 1.
    QCOMPARE(clicks[1][0].toInt(), 1);
    QCOMPARE(clicks[1][1].value<SortState>(), SortState::Ascending);
    QCOMPARE(clicks[1][2].toBool(), true);
    QCOMPARE(clicks[3][2].toBool(), false);
    // The focused record stays the same through every sort.
    QCOMPARE(grid.currentRow(), 3);
    QCOMPARE(model.currentRow(), 3);
    // The view row is 3 here because the final order shows "b|1" last; currentRow itself reports
    // the model row.
    QCOMPARE(grid.view()->currentIndex().row(), 3);

    // Without local sorting the header only marks and reports.
    grid.clearSort();
    grid.setLocalSort(false);
    click(0, Qt::NoModifier);
    QCOMPARE(grid.sortState(0), SortState::Ascending);
    // The header shows Ascending but the rows stay in the model's own order, which clearSort
    // brought back.
    QCOMPARE(shownRows(grid), (QStringList{"b|2", "a|2", "a|1", "b|1"}));
}

void TestDBGrid::currentRowFollowsTheModelBothWays() {
    CursorTableModel model({"k"}, {{"c"}, {"a"}, {"b"}});
    DBGrid grid;
    grid.addColumn(textColumn("k"));
    grid.setModel(&model);
    QSignalSpy focused(&grid, &DBGrid::focusedRowChanged);
    // A move by the model moves the grid and emits focusedRowChanged once.
    model.setCurrentRow(2);
    QCOMPARE(grid.currentRow(), 2);
    QCOMPARE(focused.count(), 1);
    // A move by the grid moves the model's cursor.
    grid.setCurrentCell(1, 0);
    QCOMPARE(model.currentRow(), 1);
    // Sorted, the grid's rows are still the model's rows.
    grid.clickHeader(0, false);
    // Sorted ascending as a, b, c: model row 1 ("a") is shown at view row 0.
    QCOMPARE(grid.view()->currentIndex().row(), 0); // "a" shown first
    model.setCurrentRow(0);
    QCOMPARE(grid.view()->currentIndex().row(), 2); // "c" shown last
    QCOMPARE(grid.currentRow(), 0);
}

// Each row gives a column kind, its display format, the stored value and the text the cell must
// show.
void TestDBGrid::columnsShowTheirKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");
    const QString money = QString::fromLatin1(kMoneyDisplayFormat);
    QTest::newRow("currency") << int(ColumnKind::Currency) << money << QVariant::fromValue(yuan("1234.5"))
                              << "1,234.50";
    // A zero amount under the money format shows blank; with no format, it shows as 0.00.
    QTest::newRow("currency zero") << int(ColumnKind::Currency) << money << QVariant::fromValue(Money())
                                   << "";
    // A text value in a Currency column is read as an amount: "-7.1" shows as -7.10.
    QTest::newRow("currency text value") << int(ColumnKind::Currency) << money << QVariant("-7.1") << "-7.10";
    QTest::newRow("currency no format")
        << int(ColumnKind::Currency) << QString() << QVariant::fromValue(Money()) << "0.00";
    // 6.82345 is rounded to the four places of "#.####", giving 6.8235.
    QTest::newRow("rate") << int(ColumnKind::Mask) << "#.####" << QVariant::fromValue(*Rate::parse("6.82345"))
                          << "6.8235";
    QTest::newRow("date") << int(ColumnKind::Date) << QString() << QVariant(QDate(2024, 2, 29))
                          << "2024-02-29";
    // An engine that keeps dates as text: the date without its time.
    QTest::newRow("date kept as text")
        << int(ColumnKind::Date) << QString() << QVariant("2024-03-31 00:00:00") << "2024-03-31";
    // A Lookup cell shows the bmmc of the departments row whose bmbm matches, and nothing when no
    // row matches.
    QTest::newRow("lookup") << int(ColumnKind::Lookup) << QString() << QVariant("02") << "销售部";
    QTest::newRow("lookup missing") << int(ColumnKind::Lookup) << QString() << QVariant("09") << "";
    QTest::newRow("text") << int(ColumnKind::Mask) << QString() << QVariant("现金") << "现金";
}

void TestDBGrid::columnsShowTheirKind() {
    QFETCH(int, kind);
    QFETCH(QString, format);
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    TableModel departments({"bmbm", "bmmc"}, {{"01", "办公室"}, {"02", "销售部"}});
    TableModel model({"v"}, {{value}});
    DBGrid grid;
    Column c = textColumn("v");
    c.kind = ColumnKind(kind);
    c.displayFormat = format;
    c.lookupModel = &departments;
    c.lookupKeyField = "bmbm";
    c.lookupListField = "bmmc";
    grid.addColumn(c);
    grid.setModel(&model);
    QCOMPARE(grid.view()->model()->index(0, 0).data().toString(), shown);
    if (c.kind == ColumnKind::Lookup) {
        // A lookup list read again shows its new names at once.
        QSignalSpy repaint(grid.view()->model(), &QAbstractItemModel::dataChanged);
        // After the reset only "09" exists, under a new name, so "02" now shows nothing. One
        // dataChanged tells the view to repaint.
        departments.resetRows({{"09", "新部门"}});
        QCOMPARE(repaint.count(), 1);
        QCOMPARE(grid.view()->model()->index(0, 0).data().toString(),
                 value == QVariant("09") ? QString("新部门") : QString());
    }
}

void TestDBGrid::helperColumnsShowWholeAmountsOnTheRight() {
    TableModel model({"je", "rq", "bz"},
                     {{QVariant::fromValue(yuan("12345678.9")), "2024-03-31 00:00:00", "x"},
                      {QVariant::fromValue(Money()), QVariant(), "y"}});
    DBGrid grid;
    // controls::textColumn is named in full because this file has its own textColumn with
    // different parameters.
    grid.addColumn(controls::amountColumn("je", "金额", 55));
    grid.addColumn(controls::dateColumn("rq", "日期"));
    grid.addColumn(controls::textColumn("bz", "备注", 80).editable());
    grid.setModel(&model);
    const QAbstractItemModel* shown = grid.view()->model();
    // In the second row the null date shows blank too.
    QCOMPARE(shownRows(grid), (QStringList{"12,345,678.90|2024-03-31|x", "||y"})); // a zero shows blank
    QCOMPARE(shown->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(shown->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::Alignment(Qt::AlignCenter));
    // 55 was asked for; the largest amount still shows whole.
    // The cell's text stands inside the style's margins, as the view draws it.
    const QString largest = QStringLiteral("-99,999,999.99");
    // The margin is the style's focus-frame margin plus one, on each side; elidedText returns the
    // text unchanged only when it fits the width left.
    const int margin =
        grid.view()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid.view()) + 1;
    const int width = grid.view()->horizontalHeader()->sectionSize(0) - 2 * margin;
    // Checks that the amount column was widened beyond the 55 asked for.
    QCOMPARE(grid.view()->fontMetrics().elidedText(largest, Qt::ElideRight, width), largest);
    // A text column keeps the width it was given.
    QCOMPARE(grid.view()->horizontalHeader()->sectionSize(2), 80);
    // Read-only unless made editable.
    QVERIFY(!(shown->flags(shown->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(shown->flags(shown->index(0, 2)) & Qt::ItemIsEditable);
}

void TestDBGrid::runTimeColumnsReplaceTheDefinedOnes() {
    TableModel model({"kjnf", "d1", "d2"}, {{2024, "x", "y"}});
    DBGrid grid;
    grid.addColumn(textColumn("kjnf"));
    grid.setModel(&model);
    grid.clearColumns();
    QCOMPARE(grid.columnCount(), 0);
    // The two calls differ only in their caption, width and flags. The first comes out read-only
    // with a yellow background, the second editable.
    grid.addMaskColumn("d2", "栏二", 120, true, QColor(Qt::yellow), true);
    // "D1" is given in capitals yet binds to the model's "d1".
    grid.addMaskColumn("D1", "栏一", 60, false);
    QCOMPARE(grid.columnCount(), 2);
    const QAbstractItemModel* shown = grid.view()->model();
    QCOMPARE(shown->headerData(0, Qt::Horizontal).toString(), QString("栏二"));
    QCOMPARE(shown->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::Alignment(Qt::AlignCenter));
    QCOMPARE(grid.view()->horizontalHeader()->sectionSize(0), 120);
    QCOMPARE(shown->index(0, 0).data().toString(), QString("y"));
    QCOMPARE(shown->index(0, 1).data().toString(), QString("x")); // field names ignore case
    QCOMPARE(shown->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    QVERIFY(!(shown->flags(shown->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(shown->flags(shown->index(0, 1)) & Qt::ItemIsEditable);
    // columnOfField returns the grid column, not the model column (d1 is 1 in both here, but d2 is
    // grid column 0).
    QCOMPARE(grid.columnOfField("d1"), 1);
}

void TestDBGrid::buttonColumnRaisesButtonClicked() {
    TableModel model({"pzzy", "exp"}, {{"a", "x"}, {"b", "y"}});
    DBGrid grid;
    grid.addColumn(textColumn("pzzy"));
    Column c = textColumn("exp");
    c.kind = ColumnKind::Button;
    grid.addColumn(c);
    grid.setModel(&model);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy clicked(&grid, &DBGrid::buttonClicked);
    grid.setCurrentCell(1, 1);
    grid.view()->edit(grid.view()->currentIndex());
    // A Button column's editor is a ButtonEdit, and triggering its action emits buttonClicked with
    // row and column (1, 1).
    auto* editor = qobject_cast<ButtonEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->buttonAction()->trigger();
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked[0][0].toInt(), 1);
    QCOMPARE(clicked[0][1].toInt(), 1);
}

// Each row names the value that the editor of that kind must store in the model.
void TestDBGrid::editorsStoreTheValueOfTheirKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("currency") << int(ColumnKind::Currency) << QVariant::fromValue(yuan("1234.56"));
    QTest::newRow("date") << int(ColumnKind::Date) << QVariant(QDate(2024, 12, 31));
    QTest::newRow("empty date") << int(ColumnKind::Date) << QVariant();
    QTest::newRow("lookup key") << int(ColumnKind::Lookup) << QVariant("02");
    QTest::newRow("pick list") << int(ColumnKind::PickList) << QVariant("贷");
}

void TestDBGrid::editorsStoreTheValueOfTheirKind() {
    QFETCH(int, kind);
    QFETCH(QVariant, stored);
    TableModel departments({"bmbm", "bmmc"}, {{"01", "办公室"}, {"02", "销售部"}});
    TableModel model({"v"}, {{QVariant()}});
    DBGrid grid;
    Column c = textColumn("v");
    c.kind = ColumnKind(kind);
    // pickItems and the lookup settings are set in every case, whatever the column's kind.
    c.pickItems = QStringList{"借", "贷"};
    c.lookupModel = &departments;
    c.lookupKeyField = "bmbm";
    c.lookupListField = "bmmc";
    grid.addColumn(c);
    grid.setModel(&model);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setCurrentCell(0, 0);
    grid.view()->edit(grid.view()->currentIndex());
    QVERIFY(grid.isEditing());
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    // The branch is chosen by the editor's type. A DateEdit is looked for as the parent of the
    // focused widget.
    if (auto* e = qobject_cast<CurrencyEdit*>(focus)) {
        // Typed with a group separator; it must still be stored as 1234.56.
        e->setText("1,234.56");
    } else if (auto* e = qobject_cast<DateEdit*>(focus->parentWidget())) {
        // In the empty-date case, stored holds no date, so toDate gives an invalid QDate and the
        // model must end up with a null.
        e->setDate(stored.toDate());
    } else if (auto* e = qobject_cast<LookupEdit*>(focus)) {
        QCOMPARE(e->count(), 2);
        e->setValue(stored);
    } else if (auto* e = qobject_cast<QComboBox*>(focus)) {
        QCOMPARE(e->count(), 2);
        // Index 1 picks the second item of pickItems.
        e->setCurrentIndex(1);
    } else {
        QFAIL("no editor of the column's kind");
    }
    QTest::keyClick(focus, Qt::Key_Return);
    QVERIFY(!grid.isEditing());
    const QVariant v = model.value(0, "v");
    // Amounts are compared as Money, other values by text, and an empty date must leave a null.
    if (kind == int(ColumnKind::Currency))
        QCOMPARE(v.value<Money>(), stored.value<Money>());
    else if (stored.isValid())
        QCOMPARE(v.toString(), stored.toString());
    else
        QVERIFY(v.isNull());
}

void TestDBGrid::bandsSpanTheirColumns() {
    TableModel model({"itembm", "qcjf", "qcdf", "bqjf"}, {});
    DBGrid grid;
    const int opening = grid.addBand("期初余额");
    const int current = grid.addBand("本期发生");
    // Column 0 has no band (-1), columns 1 and 2 share the opening band, and column 3 has the
    // current band.
    const QList<int> bandOf = {-1, opening, opening, current};
    const QList<int> widths = {50, 60, 70, 80};
    for (int i = 0; i < 4; ++i) {
        // Field names are read back from the model's UserRole header.
        Column c = textColumn(model.headerData(i, Qt::Horizontal, Qt::UserRole).toString());
        c.band = bandOf[i];
        c.width = widths[i];
        grid.addColumn(c);
    }
    grid.setModel(&model);
    grid.setBandsVisible(true);
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const QList<DBGrid::BandSpan> spans = grid.bandSpans();
    QCOMPARE(spans.size(), 3);
    QCOMPARE(spans[0].band, -1);
    QCOMPARE(spans[1].band, opening);
    // The opening band spans columns 1 and 2: 60 + 70 = 130.
    QCOMPARE(spans[1].width, 130);
    // It starts after column 0's 50 pixels, and the current band starts 130 further on.
    QCOMPARE(spans[1].left, spans[0].left + 50);
    QCOMPARE(spans[2].band, current);
    QCOMPARE(spans[2].left, spans[1].left + 130);
    // The band sits right above the header section of its first column.
    QHeaderView* header = grid.view()->horizontalHeader();
    QCOMPARE(header->mapTo(&grid, QPoint(header->sectionViewportPosition(1), 0)).x(), spans[1].left);
}

void TestDBGrid::doubleClickAndFocusedColumnAreSignalled() {
    TableModel model({"a", "b"}, {{"1", "x"}, {"2", "y"}});
    DBGrid grid;
    grid.addColumn(textColumn("a"));
    grid.addColumn(textColumn("b"));
    grid.setModel(&model);
    grid.setReadOnly(true);
    grid.setRowSelect(true);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy columns(&grid, &DBGrid::focusedColumnChanged);
    QSignalSpy rows(&grid, &DBGrid::focusedRowChanged);
    QSignalSpy doubleClicks(&grid, &DBGrid::rowDoubleClicked);
    grid.setCurrentCell(0, 0);
    // Tab moves only the column, so focusedColumnChanged fires with 1 and focusedRowChanged does
    // not.
    QTest::keyClick(grid.view(), Qt::Key_Tab);
    QCOMPARE(columns.count(), 1);
    QCOMPARE(columns[0][0].toInt(), 1);
    QCOMPARE(rows.count(), 0);
    const QRect r = grid.view()->visualRect(grid.view()->model()->index(1, 0));
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, r.center());
    // The click moved to row 1 (one row change); the double-click reports row 1 and, the grid
    // being read-only, opens no editor.
    QTest::mouseDClick(grid.view()->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(rows.count(), 1);
    QCOMPARE(doubleClicks.count(), 1);
    QCOMPARE(doubleClicks[0][0].toInt(), 1);
    QVERIFY(!grid.isEditing());
}

void TestDBGrid::rowAppendedWhileSortedStaysAtTheEnd() {
    TableModel model({"k"}, {{"b"}, {"c"}, {"a"}});
    DBGrid grid;
    grid.addColumn(textColumn("k"));
    grid.setModel(&model);
    // The first click sorts ascending; the second turns it descending: c, b, a.
    grid.clickHeader(0, false);
    grid.clickHeader(0, false);
    QCOMPARE(shownRows(grid), (QStringList{"c", "b", "a"}));
    // The appended row becomes model row 3 and stays shown last, even though an empty text would
    // sort elsewhere.
    QVERIFY(grid.appendRow());
    QCOMPARE(shownRows(grid), (QStringList{"c", "b", "a", ""}));
    QCOMPARE(grid.currentRow(), 3);
    QCOMPARE(grid.view()->currentIndex().row(), 3);
    model.setValue(3, "k", "d"); // typing does not move it away
    QCOMPARE(shownRows(grid), (QStringList{"c", "b", "a", "d"}));
    grid.setCurrentCell(1, 0); // "c"
    // Inserted before model row 1 ("c"), so "c" moves to model row 2; the new row is still shown
    // at the end.
    QVERIFY(grid.insertRow());
    QCOMPARE(model.value(2, "k").toString(), QString("c"));
    QCOMPARE(shownRows(grid), (QStringList{"c", "b", "a", "d", ""}));
    grid.setCurrentCell(0, 0); // "b"
    dialogs::ScriptedResponder responder;
    responder.answer(dialogs::Button::Yes);
    // Deletes model row 0 ("b"), leaving the model rows "", c, a, d, which clearSort then shows in
    // order.
    QVERIFY(grid.deleteRow());
    QCOMPARE(shownRows(grid), (QStringList{"c", "a", "d", ""}));
    grid.clearSort();
    QCOMPARE(shownRows(grid), (QStringList{"", "c", "a", "d"}));
}

void TestDBGrid::resetAndVanishedModelsAreFollowed() {
    auto model = std::make_unique<CursorTableModel>(QStringList{"k"}, QList<QVariantList>{{"a"}, {"b"}});
    DBGrid grid;
    Column c = textColumn("k");
    c.footer = FooterKind::Count;
    grid.addColumn(c);
    grid.setModel(model.get());
    model->setCurrentRow(1);
    // After the reset the grid goes back to the model's cursor, row 1, and recounts the footer.
    model->resetRows({{"x"}, {"y"}, {"z"}});
    QCOMPARE(shownRows(grid), (QStringList{"x", "y", "z"}));
    QCOMPARE(grid.currentRow(), 1); // back on the model's cursor
    QCOMPARE(grid.footerText(0), QString("3"));
    // Destroying the model empties the grid: no rows, no current row, and no row can be appended.
    model.reset();
    QCOMPARE(grid.rowCount(), 0);
    QCOMPARE(grid.currentRow(), -1);
    QVERIFY(!grid.appendRow());
    // Return is pressed on a grid whose model is gone; there is nothing left to check, only that
    // the key is handled.
    QTest::keyClick(grid.view(), Qt::Key_Return);
}

void TestDBGrid::aRowWrittenOnLeavingKeepsTheClickedCellAndTheScroll() {
    // Like a window that writes the row the cursor leaves and reads its rows
    // back: the model is reset while the click that moved the cursor runs.
    QList<QVariantList> rows;
    for (int r = 0; r < 80; ++r)
        rows << QVariantList{QString::number(1000 + r), "名", "1", "2", "3", "4", "5"};
    CursorTableModel model({"code", "name", "a", "b", "c", "d", "e"}, rows);
    int resets = 0;
    // Every cursor move resets the model with the same rows, while the click that caused it is
    // still being handled.
    connect(&model, &CursorTableModel::currentRowChanged, &model, [&] {
        ++resets;
        model.resetRows(rows);
    });
    DBGrid grid;
    for (const char* field : {"code", "name", "a", "b", "c", "d", "e"}) {
        Column c = textColumn(QString::fromLatin1(field));
        // Seven columns of 150 in a 400-wide grid, and 80 rows, make the grid scroll both ways.
        c.width = 150;
        grid.addColumn(c);
    }
    grid.setModel(&model);
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setCurrentCell(50, 4);
    const int vertical = grid.view()->verticalScrollBar()->value();
    const int horizontal = grid.view()->horizontalScrollBar()->value();
    QVERIFY(vertical > 0 && horizontal > 0);
    // The cell two rows above, one column to the left, still in sight.
    const QModelIndex target = grid.view()->model()->index(48, 3);
    const QRect cell = grid.view()->visualRect(target);
    QVERIFY(grid.view()->viewport()->rect().contains(cell.center()));
    // Resets caused by setting things up are not counted.
    resets = 0;
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, cell.center());
    // Each click causes one reset, and the grid still lands on the clicked cell without scrolling.
    QCOMPARE(resets, 1);
    QCOMPARE(grid.currentRow(), 48);
    QCOMPARE(grid.currentColumn(), 3);
    QCOMPARE(model.currentRow(), 48);
    QCOMPARE(grid.view()->verticalScrollBar()->value(), vertical);
    QCOMPARE(grid.view()->horizontalScrollBar()->value(), horizontal);
    // The next click lands on the cell under the mouse too.
    const QModelIndex next = grid.view()->model()->index(49, 4);
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, grid.view()->visualRect(next).center());
    QCOMPARE(grid.currentRow(), 49);
    QCOMPARE(grid.currentColumn(), 4);
    QCOMPARE(grid.view()->verticalScrollBar()->value(), vertical);
    QCOMPARE(grid.view()->horizontalScrollBar()->value(), horizontal);
    // A row out of sight after the reset is scrolled to.
    model.setCurrentRow(0);
    QCOMPARE(grid.currentRow(), 0);
    QCOMPARE(grid.currentColumn(), 4);
    QCOMPARE(grid.view()->verticalScrollBar()->value(), 0);
}

void TestDBGrid::fixedRowsAreNeitherAddedNorDeleted() {
    CursorTableModel model({"a", "b"}, {{"1", "x"}, {"2", "y"}});
    DBGrid grid;
    grid.addColumn(textColumn("a"));
    grid.addColumn(textColumn("b"));
    grid.setModel(&model);
    grid.setFixedRows(true);
    dialogs::ScriptedResponder responder;
    grid.setCurrentCell(1, 1);
    // From the last row's last cell, each of these keys would otherwise append, insert or delete a
    // row (Tab would wrap onto a new row). Fixed rows keep the count and the cell, and no question
    // is put to the responder.
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Return, Qt::NoModifier}, std::pair{Qt::Key_Tab, Qt::NoModifier},
          std::pair{Qt::Key_Down, Qt::NoModifier}, std::pair{Qt::Key_Insert, Qt::NoModifier},
          std::pair{Qt::Key_Delete, Qt::ControlModifier}}) {
        QTest::keyClick(grid.view(), key, modifiers);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(grid.currentRow(), 1);
        QCOMPARE(grid.currentColumn(), 1);
    }
    QCOMPARE(responder.messages().size(), 0);
    // The cells are typed in as ever.
    QVERIFY(grid.view()->model()->flags(grid.view()->currentIndex()) & Qt::ItemIsEditable);
}

// Each row reaches the cell holding 400 in one way, types keys one by one, then leaves with a key.
// It checks the stored text and the note shown when a key is refused.
void TestDBGrid::aFigureIsTypedAsInASpreadsheet_data() {
    QTest::addColumn<QString>("field"); // "je" an amount, "n" a number typed as text
    QTest::addColumn<QString>("how");   // how the cell holding 400 is reached
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("leave");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("note"); // shown when a key was not taken
    const int enter = Qt::Key_Return, up = Qt::Key_Up;
    const QString none;
    const QString amountNote = QStringLiteral("金额：最多 10 位整数、2 位小数");
    // Typing on a current cell that is not yet open replaces 400: "450" is stored as 450.00.
    QTest::newRow("typed on the current cell: replaced") << "je"
                                                         << "key"
                                                         << "450" << enter << "450.00" << none;
    QTest::newRow("a click on the current cell: replaced") << "je"
                                                           << "click"
                                                           << "3" << enter << "3.00" << none;
    QTest::newRow("a click into the open editor: replaced") << "je"
                                                            << "open"
                                                            << "8000" << up << "8000.00" << none;
    // A double-click keeps 400 and adds to its end: "45" gives 40045.
    QTest::newRow("a double-click: on from the end") << "je"
                                                     << "double"
                                                     << "45" << enter << "40045.00" << none;
    // F2 keeps the caret at the end: ".25" gives 400.25.
    QTest::newRow("F2: on from the end") << "je"
                                         << "f2"
                                         << ".25" << enter << "400.25" << none;
    // After F2, a click puts the caret before the first digit, so "9" gives 9400.
    QTest::newRow("F2, a click, more: on from the caret") << "je"
                                                          << "f2click"
                                                          << "9" << enter << "9400.00" << none;
    // Only ten whole digits are taken: the eleventh 9 is refused, and the amount note is shown.
    QTest::newRow("an eleventh digit is not taken")
        << "je"
        << "key"
        << "99999999999" << enter << "9999999999.00" << amountNote;
    // The 4 after two decimals is refused, leaving 1.23.
    QTest::newRow("a third decimal is not taken") << "je"
                                                  << "key"
                                                  << "1.234" << enter << "1.23" << amountNote;
    QTest::newRow("a number: a click into the open editor replaces") << "n"
                                                                     << "open"
                                                                     << "75" << enter << "75" << none;
    QTest::newRow("a number: a double-click goes on from the end") << "n"
                                                                   << "double"
                                                                   << "5" << enter << "4005" << none;
    // The number column refuses the point, so "7." stores 7 and shows its own note.
    QTest::newRow("a whole number takes no point")
        << "n"
        << "key"
        << "7." << enter << "7" << QStringLiteral("数量：最多 10 位整数，不带小数");
}

// A cell holding 400 in the row below another, reached by the keyboard or
// the mouse, typed into with real keys.
void TestDBGrid::aFigureIsTypedAsInASpreadsheet() {
    QFETCH(QString, field);
    QFETCH(QString, how);
    QFETCH(QString, typed);
    QFETCH(int, leave);
    QFETCH(QString, stored);
    QFETCH(QString, note);
    TableModel model({"je", "n"},
                     {{QVariant::fromValue(yuan("1")), "1"}, {QVariant::fromValue(yuan("400")), "400"}});
    DBGrid grid;
    grid.addColumn(amountColumn("je", "金额", 120).editable());
    grid.addColumn(numberColumn("n", "数量", 120, "###").editable());
    grid.setModel(&model);
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    QTableView* view = grid.view();
    // Column 0 is the amount "je", column 1 the number "n".
    const int column = field == u"je" ? 0 : 1;
    grid.setCurrentCell(1, column);
    view->setFocus();
    const QPoint cell = view->visualRect(view->currentIndex()).center();
    if (how == u"click") {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
        // The editor opens some time after the click, so the test waits for it.
        QTRY_VERIFY(grid.isEditing());
    } else if (how == u"open") {
        // Open as Enter reaching the cell opens it, then clicked where the
        // caret would stand before the first digit.
        view->edit(view->currentIndex());
        QWidget* editor = QApplication::focusWidget();
        // A click at the right end, then one at the left end, before the first digit.
        QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(editor->width() - 4, editor->height() / 2));
        QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(4, editor->height() / 2));
    } else if (how == u"double") {
        // A click, then a second press that the system reports as a double-click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
        // The press before mouseDClick gives the press, double-click sequence a real double-click
        // produces; the release goes to the editor that opened.
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
        QVERIFY(grid.isEditing());
        QTest::mouseRelease(QApplication::focusWidget(), Qt::LeftButton, {}, QPoint(3, 3));
        // Delivers queued calls so anything the grid posted to the editor has run before typing
        // begins.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    } else if (how.startsWith(u"f2")) {
        QTest::keyClick(view, Qt::Key_F2);
        QVERIFY(grid.isEditing());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        // F2 leaves the caret after the last character, with nothing selected.
        QCOMPARE(editor->cursorPosition(), int(editor->text().size()));
        QVERIFY(!editor->hasSelectedText());
        if (how == u"f2click") {
            // Once the figure is being edited, a click puts the caret: here
            // left of the right-aligned figure, before its first digit.
            QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(3, editor->height() / 2));
            QCOMPARE(editor->cursorPosition(), 0);
        }
    }
    for (const QChar c : typed)
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
    // The note is empty when every key was taken.
    QCOMPARE(controls::FigureEntry::shownNote(), note);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(leave));
    QVERIFY(!grid.isEditing());
    const QVariant v = model.value(1, field);
    // Amounts are compared through Money::toString, so 450 reads "450.00"; numbers are compared as
    // stored text.
    QCOMPARE(column == 0 ? v.value<Money>().toString() : v.toString(), stored);
}

QTEST_MAIN(TestDBGrid)
#include "test_dbgrid.moc"

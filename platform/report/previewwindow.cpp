/*
 * Builds the preview dialog: a toolbar row of buttons, a page label, a zoom box and a find field
 * above a scroll area that holds one PageView showing the current page. The PagedReport in
 * m_report is the state everything shares. Navigation, zoom, find, relayout and loading all end in
 * refresh(). refresh() rewrites the label, starts the zero-interval layout timer while the report
 * is incomplete, and hands the report, page and zoom to the view. Relayout and opening a file
 * replace m_report whole, then re-clamp the page through setCurrentPage.
 */
#include "platform/report/previewwindow.h"

#include "platform/dialogs/dialogs.h"
#include "platform/report/pagesetupdialog.h"
#include "platform/report/render.h"
#include "platform/report/templateformat.h"

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSaveFile>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

// Draws one prepared page at the chosen zoom inside a gray one-pixel border. It keeps a non-owning
// pointer to the report, so setPage must run again whenever the window replaces m_report;
// refresh() always does this.
class PageView : public QWidget {
public:
    explicit PageView(QWidget* parent) : QWidget(parent) {}
    void setPage(PagedReport* report, int page, double zoom) {
        m_report = report;
        m_page = page;
        m_zoom = zoom;
        // Screen pixels per tenth of a mm.
        const double scale = m_zoom * logicalDpiX() / 254.0;
        // The two extra pixels make room for the border. For example, 2100 tenths of a mm at zoom
        // 1.0 and 96 dpi gives int(793.7) + 2 = 795 pixels.
        setFixedSize(int(m_report->pageWidth() * scale) + 2, int(m_report->pageHeight() * scale) + 2);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::gray);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        const double scale = m_zoom * logicalDpiX() / 254.0;
        // The page is drawn one pixel inside the border, scaled so that paintPage works in tenths
        // of a mm, the prepared pages' own unit.
        p.translate(1, 1);
        p.scale(scale, scale);
        // With no report, or a page number the report cannot give, only the blank sheet and its
        // border show.
        if (const PreparedPage* page = m_report ? m_report->page(m_page) : nullptr)
            paintPage(p, *page);
    }

private:
    PagedReport* m_report = nullptr;
    int m_page = 0;
    double m_zoom = 1.0;
};

// Wraps the prepared report in a PagedReport so both constructors share one setup.
PreviewWindow::PreviewWindow(const PreparedReport& report, QWidget* parent)
    : PreviewWindow(std::make_unique<PagedReport>(report), parent) {}

PreviewWindow::~PreviewWindow() = default;

PreviewWindow::PreviewWindow(std::unique_ptr<PagedReport> report, QWidget* parent)
    : QDialog(parent), m_report(std::move(report)) {
    setWindowTitle(QStringLiteral("打印预览"));
    resize(900, 700);
    auto* layout = new QVBoxLayout(this);
    m_bar = new QWidget(this);
    auto* bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);

    // The navigation lambdas pass unclamped numbers; setCurrentPage keeps them in range. On the
    // first page, "previous" asks for -1 and stays on page 0.
    connect(addButton(QStringLiteral("first"), QStringLiteral("首页")), &QToolButton::clicked, this,
            [this] { setCurrentPage(0); });
    connect(addButton(QStringLiteral("previous"), QStringLiteral("上页")), &QToolButton::clicked, this,
            [this] { setCurrentPage(m_page - 1); });
    m_pageLabel = new QLabel(m_bar);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    bar->addWidget(m_pageLabel);
    connect(addButton(QStringLiteral("next"), QStringLiteral("下页")), &QToolButton::clicked, this,
            [this] { setCurrentPage(m_page + 1); });
    connect(addButton(QStringLiteral("last"), QStringLiteral("末页")), &QToolButton::clicked, this,
            [this] { setCurrentPage(m_report->pageCount() - 1); });
    m_zoomBox = new QComboBox(m_bar);
    m_zoomBox->setObjectName(QStringLiteral("zoom"));
    // Each entry stores its factor as item data, so setZoom can find the entry for a zoom set from
    // code. Index 2 is 100%, matching m_zoom's initial 1.0.
    for (int z : {50, 75, 100, 125, 150, 200})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    m_zoomBox->setCurrentIndex(2);
    connect(m_zoomBox, &QComboBox::activated, this,
            [this](int i) { setZoom(m_zoomBox->itemData(i).toDouble()); });
    bar->addWidget(m_zoomBox);
    connect(addButton(QStringLiteral("open"), QStringLiteral("打开")), &QToolButton::clicked, this,
            &PreviewWindow::loadReport);
    connect(addButton(QStringLiteral("save"), QStringLiteral("保存")), &QToolButton::clicked, this,
            &PreviewWindow::saveReport);
    m_find = new QLineEdit(m_bar);
    m_find->setObjectName(QStringLiteral("findText"));
    m_find->setPlaceholderText(QStringLiteral("查找"));
    bar->addWidget(m_find);
    // The button reports a miss in a message box; Return in the field runs the same search but
    // stays silent on a miss.
    connect(addButton(QStringLiteral("find"), QStringLiteral("查找")), &QToolButton::clicked, this, [this] {
        if (!m_find->text().isEmpty() && findText(m_find->text()) < 0)
            dialogs::inform(this, QStringLiteral("没有找到“%1”").arg(m_find->text()));
    });
    connect(m_find, &QLineEdit::returnPressed, this, [this] { findText(m_find->text()); });
    // Stays hidden until setRelayout supplies a relayout function.
    m_pageSetupButton = addButton(QStringLiteral("pageSetup"), QStringLiteral("页面设置"));
    m_pageSetupButton->setVisible(false);
    connect(m_pageSetupButton, &QToolButton::clicked, this, &PreviewWindow::changePageSetup);
    connect(addButton(QStringLiteral("print"), QStringLiteral("打印")), &QToolButton::clicked, this,
            &PreviewWindow::printPages);
    connect(addButton(QStringLiteral("pdf"), QStringLiteral("保存为PDF")), &QToolButton::clicked, this,
            &PreviewWindow::savePdf);
    connect(addButton(QStringLiteral("workbook"), QStringLiteral("导出为电子表格")), &QToolButton::clicked,
            this, &PreviewWindow::saveWorkbook);
    bar->addStretch();
    connect(addButton(QStringLiteral("close"), QStringLiteral("退出")), &QToolButton::clicked, this,
            &QDialog::accept);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView(m_scroll);
    m_scroll->setWidget(m_view);
    layout->addWidget(m_scroll, 1);
    // The layout goes on while nothing else happens, until the page count is known.
    m_layout = new QTimer(this);
    // An interval of zero makes the timer fire whenever the event loop is idle, so the dialog
    // keeps responding between slices of layout.
    m_layout->setInterval(0);
    connect(m_layout, &QTimer::timeout, this, &PreviewWindow::layOutMore);
    // This first refresh starts the timer if the report is not laid out yet.
    refresh();
}

void PreviewWindow::layOutMore() {
    // Runs one slice of layout per tick and stops the timer once layOutFor returns false. The
    // refresh after it lets the label's page count keep up.
    if (!m_report->layOutFor(40))
        m_layout->stop();
    refresh();
}

QToolButton* PreviewWindow::addButton(const QString& name, const QString& text) {
    auto* b = new QToolButton(m_bar);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The cast holds because the constructor gives m_bar a QHBoxLayout before any button is added.
    static_cast<QHBoxLayout*>(m_bar->layout())->addWidget(b);
    return b;
}

void PreviewWindow::setCurrentPage(int page) {
    // Negative numbers become 0. When the report gives no page for the number, the last page known
    // is taken, or 0 if none is known.
    page = qMax(0, page);
    if (!m_report->page(page))
        page = qMax(0, m_report->pagesKnown() - 1); // past the end: the layout is complete now
    m_page = page;
    refresh();
}

void PreviewWindow::setZoom(double zoom) {
    // Clamped to 10%–800%. A zoom the box does not list, such as 0.3, leaves the box showing its
    // previous entry.
    m_zoom = qBound(0.1, zoom, 8.0);
    const int index = m_zoomBox->findData(m_zoom);
    if (index >= 0)
        m_zoomBox->setCurrentIndex(index);
    refresh();
}

void PreviewWindow::refresh() {
    // Until the layout is complete, the label shows how many pages are laid out so far rather than
    // a total.
    if (m_report->isComplete())
        m_pageLabel->setText(
            QStringLiteral(" 第 %1 页 / 共 %2 页 ").arg(m_page + 1).arg(m_report->pagesKnown()));
    else
        m_pageLabel->setText(
            QStringLiteral(" 第 %1 页 / 已排 %2 页 ").arg(m_page + 1).arg(m_report->pagesKnown()));
    // Restarts the timer when a new, incomplete report has replaced a complete one, as after a
    // relayout or after opening a file.
    if (!m_report->isComplete() && !m_layout->isActive())
        m_layout->start();
    m_view->setPage(m_report.get(), m_page, m_zoom);
}

void PreviewWindow::setRelayout(const PageSetup& page, Relayout relayout) {
    // An empty function hides the page set-up button, which is what openFile does for a loaded
    // report.
    m_pageSetup = page;
    m_relayout = std::move(relayout);
    m_pageSetupButton->setVisible(bool(m_relayout));
}

void PreviewWindow::changePageSetup() {
    if (!m_relayout)
        return;
    PageSetupDialog dialog(m_pageSetup, this);
    if (dialogs::exec(&dialog) != QDialog::Accepted)
        return;
    QString error;
    // The relayout builds a new PagedReport. On failure, the current report and page setup stay as
    // they were.
    auto prepared = m_relayout(dialog.pageSetup(), &error);
    if (!prepared) {
        dialogs::fail(this, error);
        return;
    }
    // The setup is stored only after success. setCurrentPage re-clamps the old page number, which
    // may not exist on the new paper.
    m_pageSetup = dialog.pageSetup();
    m_report = std::move(prepared);
    setCurrentPage(m_page);
}

int PreviewWindow::findText(const QString& text) {
    if (text.isEmpty())
        return -1;
    // A page matches when any of its text items contains the text, ignoring case. Pictures, lines
    // and rectangles are not searched, and a page the report cannot give counts as no match.
    auto holds = [&](int n) {
        const PreparedPage* page = m_report->page(n);
        if (!page)
            return false;
        for (const PreparedItem& i : page->items)
            if (i.item.type == ItemType::Text && i.item.text.contains(text, Qt::CaseInsensitive))
                return true;
        return false;
    };
    // Forward from the next page to the end, then from the first page on.
    const int from = m_page;
    // Asks for pages until the report gives none. Starting from index 1 of 5, it tries 2, 3, 4,
    // then 0, 1, so the current page is checked last and a repeated search moves on to the next
    // match.
    for (int n = from + 1; m_report->page(n); ++n)
        if (holds(n)) {
            setCurrentPage(n);
            return n;
        }
    for (int n = 0; n <= from; ++n)
        if (holds(n)) {
            setCurrentPage(n);
            return n;
        }
    return -1;
}

namespace {
const QString kPreparedFilter = QStringLiteral("报表预览文件(*.krp)|*.krp|所有文件|*.*");
}

void PreviewWindow::saveReport() {
    const QString path = dialogs::saveFileName(this, QStringLiteral("保存报表"), QString(), kPreparedFilter,
                                               QString::fromLatin1(kPreparedSuffix));
    if (path.isEmpty())
        return;
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file
    // untouched. all() lays out every page before it is saved.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(savePrepared(m_report->all())) < 0 || !file.commit())
        dialogs::fail(this, QStringLiteral("报表未能保存：") + file.errorString());
}

void PreviewWindow::loadReport() {
    const QString path = dialogs::openFileName(this, QStringLiteral("打开报表"), QString(), kPreparedFilter);
    QString error;
    // A cancelled dialog gives an empty path and no message.
    if (!path.isEmpty() && !openFile(path, &error))
        dialogs::fail(this, QStringLiteral("这不是完好的报表预览文件，未能打开。\n") + error);
}

bool PreviewWindow::openFile(const QString& path, QString* error) {
    QFile file(path);
    // An oversized file is refused before it is opened. The read is still bounded to one byte past
    // the limit.
    if (file.size() > kMaxPreparedBytes) {
        *error = QStringLiteral("预览文件大于 %1 MiB").arg(kMaxPreparedBytes / (1024 * 1024));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    auto loaded = loadPrepared(file.read(kMaxPreparedBytes + 1), error);
    if (!loaded)
        return false;
    // The old report is replaced only after loading succeeded, so a damaged file leaves the
    // preview as it was.
    m_report = std::make_unique<PagedReport>(std::move(*loaded));
    // Laid out elsewhere: the data it came from is not at hand.
    setRelayout(m_pageSetup, {});
    setCurrentPage(0);
    return true;
}

void PreviewWindow::printPages() {
    QString error;
    // False with an empty error is taken as the user cancelling, which needs no message.
    if (!printReport(*m_report, this, &error, windowTitle()) && !error.isEmpty())
        dialogs::fail(this, error);
}

void PreviewWindow::savePdf() {
    const QString path = dialogs::saveFileName(this, QStringLiteral("保存为PDF文件"), QString(),
                                               QStringLiteral("PDF文件(*.pdf)|*.pdf"), QStringLiteral("pdf"));
    QString error;
    // An empty path means the dialog was cancelled; only a failed write is reported.
    if (!path.isEmpty() && !writePdf(*m_report, path, &error, windowTitle()))
        dialogs::fail(this, error);
}

void PreviewWindow::saveWorkbook() {
    const QString path =
        dialogs::saveFileName(this, QStringLiteral("导出为电子表格"), QString(),
                              QStringLiteral("Excel工作簿(*.xlsx)|*.xlsx"), QStringLiteral("xlsx"));
    QString error;
    // As with PDF, only a failed export is reported, with the exporter's reason.
    if (!path.isEmpty() && !exportWorkbook(*m_report, path, &error))
        dialogs::fail(this, error);
}

} // namespace report

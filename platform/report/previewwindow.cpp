#include "previewwindow.h"

#include "dialogs.h"
#include "messages.h"
#include "pagesetupdialog.h"
#include "render.h"
#include "templateformat.h"

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSaveFile>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

class PageView : public QWidget {
public:
    PageView(const PreparedReport& report, QWidget* parent) : QWidget(parent), m_report(report) {}
    void setPage(int page, double zoom) {
        m_page = page;
        m_zoom = zoom;
        // Screen pixels per tenth of a mm.
        const double scale = m_zoom * logicalDpiX() / 254.0;
        setFixedSize(int(m_report.pageWidth * scale) + 2, int(m_report.pageHeight * scale) + 2);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::gray);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        const double scale = m_zoom * logicalDpiX() / 254.0;
        p.translate(1, 1);
        p.scale(scale, scale);
        paintPage(p, m_report, m_page);
    }

private:
    const PreparedReport& m_report;
    int m_page = 0;
    double m_zoom = 1.0;
};

PreviewWindow::PreviewWindow(const PreparedReport& report, QWidget* parent)
    : QDialog(parent), m_report(report) {
    setWindowTitle(QStringLiteral("打印预览"));
    resize(900, 700);
    auto* layout = new QVBoxLayout(this);
    m_bar = new QWidget(this);
    auto* bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);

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
            [this] { setCurrentPage(int(m_report.pages.size()) - 1); });
    m_zoomBox = new QComboBox(m_bar);
    m_zoomBox->setObjectName(QStringLiteral("zoom"));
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
    connect(addButton(QStringLiteral("find"), QStringLiteral("查找")), &QToolButton::clicked, this, [this] {
        if (!m_find->text().isEmpty() && findText(m_find->text()) < 0)
            showInfo(this, QStringLiteral("没有找到“%1”").arg(m_find->text()));
    });
    connect(m_find, &QLineEdit::returnPressed, this, [this] { findText(m_find->text()); });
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
    m_view = new PageView(m_report, m_scroll);
    m_scroll->setWidget(m_view);
    layout->addWidget(m_scroll, 1);
    refresh();
}

QToolButton* PreviewWindow::addButton(const QString& name, const QString& text) {
    auto* b = new QToolButton(m_bar);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    static_cast<QHBoxLayout*>(m_bar->layout())->addWidget(b);
    return b;
}

void PreviewWindow::setCurrentPage(int page) {
    m_page = qBound(0, page, qMax(0, int(m_report.pages.size()) - 1));
    refresh();
}

void PreviewWindow::setZoom(double zoom) {
    m_zoom = qBound(0.1, zoom, 8.0);
    const int index = m_zoomBox->findData(m_zoom);
    if (index >= 0)
        m_zoomBox->setCurrentIndex(index);
    refresh();
}

void PreviewWindow::refresh() {
    m_pageLabel->setText(QStringLiteral(" 第 %1 页 / 共 %2 页 ").arg(m_page + 1).arg(m_report.pages.size()));
    m_view->setPage(m_page, m_zoom);
}

void PreviewWindow::setRelayout(const PageSetup& page, Relayout relayout) {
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
    auto prepared = m_relayout(dialog.pageSetup(), &error);
    if (!prepared) {
        showError(this, error);
        return;
    }
    m_pageSetup = dialog.pageSetup();
    m_report = *prepared;
    setCurrentPage(m_page);
}

int PreviewWindow::findText(const QString& text) {
    const int pages = int(m_report.pages.size());
    for (int step = 1; step <= pages && !text.isEmpty(); ++step) {
        const int page = (m_page + step) % pages;
        for (const QString& t : m_report.texts(page))
            if (t.contains(text, Qt::CaseInsensitive)) {
                setCurrentPage(page);
                return page;
            }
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(savePrepared(m_report)) < 0 || !file.commit())
        showError(this, QStringLiteral("报表未能保存：") + file.errorString());
}

void PreviewWindow::loadReport() {
    const QString path = dialogs::openFileName(this, QStringLiteral("打开报表"), QString(), kPreparedFilter);
    QString error;
    if (!path.isEmpty() && !openFile(path, &error))
        showError(this, QStringLiteral("这不是完好的报表预览文件，未能打开。\n") + error);
}

bool PreviewWindow::openFile(const QString& path, QString* error) {
    QFile file(path);
    if (file.size() > kMaxPreparedBytes) {
        *error = QStringLiteral("the preview is larger than %1 MiB").arg(kMaxPreparedBytes / (1024 * 1024));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    auto loaded = loadPrepared(file.read(kMaxPreparedBytes + 1), error);
    if (!loaded)
        return false;
    m_report = std::move(*loaded);
    // Laid out elsewhere: the data it came from is not at hand.
    setRelayout(m_pageSetup, {});
    setCurrentPage(0);
    return true;
}

void PreviewWindow::printPages() {
    QString error;
    if (!printReport(m_report, this, &error, windowTitle()) && !error.isEmpty())
        showError(this, error);
}

void PreviewWindow::savePdf() {
    const QString path = dialogs::saveFileName(this, QStringLiteral("保存为PDF文件"), QString(),
                                               QStringLiteral("PDF文件(*.pdf)|*.pdf"), QStringLiteral("pdf"));
    QString error;
    if (!path.isEmpty() && !writePdf(m_report, path, &error, windowTitle()))
        showError(this, error);
}

void PreviewWindow::saveWorkbook() {
    const QString path =
        dialogs::saveFileName(this, QStringLiteral("导出为电子表格"), QString(),
                              QStringLiteral("Excel工作簿(*.xlsx)|*.xlsx"), QStringLiteral("xlsx"));
    QString error;
    if (!path.isEmpty() && !exportWorkbook(m_report, path, &error))
        showError(this, error);
}

} // namespace report

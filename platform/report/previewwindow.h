#pragma once
// The preview: pages through a report laid out as its pages are shown,
// zooms, prints, saves as PDF and exports to a spreadsheet file; saves the
// prepared report to a file of its own and opens such a file again. While it
// is open the layout goes on between the user's actions, and the page count
// shows once it has reached the end.

#include "platform/report/layout.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QTimer;
class QToolButton;

namespace report {

class PageView;

class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit PreviewWindow(std::unique_ptr<PagedReport> report, QWidget* parent = nullptr);
    explicit PreviewWindow(const PreparedReport& report, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    int currentPage() const { return m_page; } // 0-based
    void setCurrentPage(int page);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // Every page, laid out whole.
    PreparedReport prepared() const { return m_report->all(); }
    PagedReport& report() const { return *m_report; }

    // Lays the report out again on other paper; given, the preview offers
    // its page set-up. The change holds for this preview and what is
    // printed or saved from it.
    using Relayout = std::function<std::unique_ptr<PagedReport>(const PageSetup&, QString* error)>;
    void setRelayout(const PageSetup& page, Relayout relayout);
    const PageSetup& pageSetup() const { return m_pageSetup; }

public slots:
    // "保存" and "打开": the prepared report in the engine's own format. A
    // report opened from a file has no page set-up of its own to change.
    void saveReport();
    void loadReport();
    // The prepared report of `path`; false (with the reason) when it cannot
    // be read or is damaged, and the preview shows what it showed.
    bool openFile(const QString& path, QString* error);
    void printPages();
    void savePdf();
    void saveWorkbook();
    // The next page from the current one (wrapping) holding the text; -1 when none.
    int findText(const QString& text);
    void changePageSetup();

private:
    void refresh();
    void layOutMore();
    QToolButton* addButton(const QString& name, const QString& text);

    std::unique_ptr<PagedReport> m_report;
    QTimer* m_layout = nullptr;
    int m_page = 0;
    double m_zoom = 1.0;
    PageView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_pageLabel = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QLineEdit* m_find = nullptr;
    QWidget* m_bar = nullptr;
    QToolButton* m_pageSetupButton = nullptr;
    PageSetup m_pageSetup;
    Relayout m_relayout;
};

} // namespace report

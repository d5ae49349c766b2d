#pragma once
// The preview: pages through the prepared report, zooms, prints, saves as
// PDF and exports to a spreadsheet file.

#include "layout.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;

namespace report {

class PageView;

class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit PreviewWindow(const PreparedReport& report, QWidget* parent = nullptr);

    int currentPage() const { return m_page; } // 0-based
    void setCurrentPage(int page);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    const PreparedReport& prepared() const { return m_report; }

public slots:
    void printPages();
    void savePdf();
    void saveWorkbook();
    // The next page from the current one (wrapping) holding the text; -1 when none.
    int findText(const QString& text);

private:
    void refresh();
    QToolButton* addButton(const QString& name, const QString& text);

    PreparedReport m_report;
    int m_page = 0;
    double m_zoom = 1.0;
    PageView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_pageLabel = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QLineEdit* m_find = nullptr;
    QWidget* m_bar = nullptr;
};

} // namespace report

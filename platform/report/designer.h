#pragma once
// The report designer: a modal window that edits a template on a page
// canvas. Bands and objects are added, moved, resized and deleted; their
// properties edited in the panel beside; fields of the bound data, the
// variables and the built-ins are picked from a list; the page is set up and
// the report previewed from inside. Accepting the window ("保存") hands the
// template back; closing it otherwise (取消, Escape, the close box) with
// changes asks whether to keep them.

#include "platform/report/datasource.h"
#include "platform/report/layout.h"
#include "platform/report/pagesetupdialog.h"
#include "platform/report/template.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;

namespace report {

class DesignerCanvas;

class Designer : public QDialog {
    Q_OBJECT
public:
    Designer(const Template& t, DataSource* source, const Variables& variables, QWidget* parent = nullptr);

    const Template& templ() const { return m_template; }
    DesignerCanvas* canvas() const { return m_canvas; }
    QListWidget* fieldList() const { return m_fields; }
    QAction* action(const QString& name) const;

    // What the buttons and the list do, callable from tests as well.
    int addBand(BandType type);                 // placed in printing order; selected
    int addItem(ItemType type);                 // into the selected band; selected
    int insertField(const QString& expression); // a text object "[expression]"
    void deleteSelected();
    void moveBand(int delta); // the selected band one place up (-1) or down (+1)
    void pageSetup();
    void previewReport();
    bool saveAndClose(); // refused with a message while the template is not valid
    // The template differs from the one the designer was opened on.
    bool isModified() const;
    // 取消, Escape and the close box: with changes, "报表已修改，是否保存修改？"
    // (是 keeps them as 保存 does, 否 drops them, 取消 stays).
    void reject() override;

private:
    void buildPanel();
    void loadPanel();
    void storePanel();
    void fillFieldList();
    void loadPicture();
    Item* selectedItem();
    Band* selectedBand();

    Template m_template;
    QByteArray m_opened; // the template the designer was opened on, as stored
    DataSource* m_source;
    Variables m_variables;
    DesignerCanvas* m_canvas = nullptr;
    QListWidget* m_fields = nullptr;
    QList<QAction*> m_actions;
    bool m_loading = false;

    QGroupBox* m_bandBox = nullptr;
    QLabel* m_bandType = nullptr;
    QDoubleSpinBox* m_bandHeight = nullptr;
    QLineEdit* m_bandGroup = nullptr;
    QCheckBox* m_bandStretch = nullptr;
    QCheckBox* m_bandCurrentRow = nullptr;
    QCheckBox* m_bandNewPage = nullptr;
    QCheckBox* m_bandReprint = nullptr;

    QGroupBox* m_itemBox = nullptr;
    QLineEdit* m_text = nullptr;
    QDoubleSpinBox* m_geometry[4] = {};
    QLineEdit* m_font = nullptr;
    QDoubleSpinBox* m_fontSize = nullptr;
    QCheckBox* m_bold = nullptr;
    QCheckBox* m_italic = nullptr;
    QCheckBox* m_underline = nullptr;
    QComboBox* m_halign = nullptr;
    QComboBox* m_valign = nullptr;
    QCheckBox* m_wrap = nullptr;
    QCheckBox* m_stretch = nullptr;
    QCheckBox* m_frame[4] = {};
    QDoubleSpinBox* m_lineWidth = nullptr;
    QComboBox* m_format = nullptr;
    QLineEdit* m_color = nullptr;
    QLineEdit* m_fill = nullptr;
    QCheckBox* m_keepAspect = nullptr;
};

} // namespace report

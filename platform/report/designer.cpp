/*
 * A modal editor that works on its own copy of a report template. Toolbar and menu actions change
 * the band list or the selected band's items, and a DesignerCanvas draws that copy and reports
 * which band and item are selected. The property panel mirrors the selection both ways: loadPanel
 * copies the selected band and item into the widgets whenever the canvas selection or content
 * changes, and every widget edit calls storePanel, which writes all of them back and lays the
 * canvas out again. Closing compares the serialized copy with the text taken on opening to decide
 * whether to ask about saving, and saving accepts only once the template validates.
 */
#include "platform/report/designer.h"

#include "platform/dialogs/dialogs.h"
#include "platform/jpeg/jpeg.h"
#include "platform/report/designercanvas.h"
#include "platform/report/previewwindow.h"
#include "platform/report/templateformat.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

namespace {

// Offered in the field list after the data fields and variables, and inserted as bracketed text
// like any field.
const char* kBuiltIns[] = {"PAGE#", "TOTALPAGES", "DATE", "TIME", "LINE#"};

// Preset entries for the editable format box, which also accepts any typed pattern; the second
// entry matches kMoneyDisplayFormat.
const char* kFormats[] = {
    "", "##,###.00;-##,###.00;#;#", "#,##0.00", "0.00", "0.##", "#", "yyyy-MM-dd", "yyyy年MM月dd日"};

} // namespace

// m_opened keeps the serialized template as it was opened, the baseline that isModified compares
// against.
Designer::Designer(const Template& t, DataSource* source, const Variables& variables, QWidget* parent)
    : QDialog(parent), m_template(t), m_opened(saveTemplate(t)), m_source(source), m_variables(variables) {
    setWindowTitle(QStringLiteral("设计报表"));
    resize(1100, 750);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);
    // Each toolbar action is also kept in m_actions under its object name, which is how action()
    // finds it.
    auto add = [&](const QString& name, const QString& text, auto slot) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        bar->addAction(a);
        m_actions << a;
        return a;
    };
    auto* bandMenu = new QMenu(this);
    // One menu entry per band type, named addBand-<type name> and kept in m_actions; the tool
    // button that opens the menu is not in that list.
    for (BandType type : allBandTypes()) {
        auto* a = bandMenu->addAction(bandTypeCaption(type));
        a->setObjectName(QStringLiteral("addBand-") + bandTypeName(type));
        connect(a, &QAction::triggered, this, [this, type] { addBand(type); });
        m_actions << a;
    }
    auto* bandButton = new QToolButton(bar);
    bandButton->setText(QStringLiteral("添加栏"));
    bandButton->setObjectName(QStringLiteral("addBand"));
    bandButton->setMenu(bandMenu);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(bandButton);
    add(QStringLiteral("addText"), QStringLiteral("文本"), [this] { addItem(ItemType::Text); });
    add(QStringLiteral("addLine"), QStringLiteral("线条"), [this] { addItem(ItemType::Line); });
    add(QStringLiteral("addRect"), QStringLiteral("矩形"), [this] { addItem(ItemType::Rect); });
    add(QStringLiteral("addPicture"), QStringLiteral("图片"), [this] { addItem(ItemType::Picture); });
    add(QStringLiteral("delete"), QStringLiteral("删除"), [this] { deleteSelected(); });
    add(QStringLiteral("bandUp"), QStringLiteral("栏上移"), [this] { moveBand(-1); });
    add(QStringLiteral("bandDown"), QStringLiteral("栏下移"), [this] { moveBand(1); });
    bar->addSeparator();
    add(QStringLiteral("pageSetup"), QStringLiteral("页面设置"), [this] { pageSetup(); });
    add(QStringLiteral("preview"), QStringLiteral("预览"), [this] { previewReport(); });
    bar->addSeparator();
    add(QStringLiteral("save"), QStringLiteral("保存"), [this] { saveAndClose(); });
    add(QStringLiteral("cancel"), QStringLiteral("取消"), [this] { reject(); });

    auto* splitter = new QSplitter(this);
    layout->addWidget(splitter, 1);
    m_fields = new QListWidget(splitter);
    m_fields->setObjectName(QStringLiteral("fields"));
    connect(m_fields, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { insertField(item->data(Qt::UserRole).toString()); });
    auto* scroll = new QScrollArea(splitter);
    // The canvas draws and edits m_template through a pointer, so it sees every change made here
    // without a copy.
    m_canvas = new DesignerCanvas(&m_template, scroll);
    scroll->setWidget(m_canvas);
    // The properties scroll, so that the designer fits a small screen.
    auto* panelScroll = new QScrollArea(splitter);
    panelScroll->setWidgetResizable(true);
    panelScroll->setFrameShape(QFrame::NoFrame);
    auto* panel = new QWidget(panelScroll);
    panelScroll->setWidget(panel);
    auto* panelLayout = new QVBoxLayout(panel);
    m_bandBox = new QGroupBox(QStringLiteral("栏"), panel);
    m_itemBox = new QGroupBox(QStringLiteral("对象"), panel);
    panelLayout->addWidget(m_bandBox);
    panelLayout->addWidget(m_itemBox);
    panelLayout->addStretch();
    // Only the canvas column takes extra width when the dialog grows; setSizes gives the starting
    // widths of the three columns.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 620, 300});
    // The panel widgets must exist before the canvas signals are connected to loadPanel and before
    // it first runs.
    buildPanel();
    fillFieldList();
    connect(m_canvas, &DesignerCanvas::selectionChanged, this, &Designer::loadPanel);
    connect(m_canvas, &DesignerCanvas::changed, this, &Designer::loadPanel);
    connect(m_canvas, &DesignerCanvas::deleteRequested, this, &Designer::deleteSelected);
    loadPanel();
}

// Linear search over m_actions by object name; nullptr when no action has that name.
QAction* Designer::action(const QString& name) const {
    for (QAction* a : m_actions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void Designer::buildPanel() {
    auto* bandForm = new QFormLayout(m_bandBox);
    m_bandType = new QLabel(m_bandBox);
    m_bandHeight = millimetreBox(m_bandBox);
    m_bandGroup = new QLineEdit(m_bandBox);
    m_bandGroup->setObjectName(QStringLiteral("group"));
    m_bandStretch = new QCheckBox(QStringLiteral("随内容伸展"), m_bandBox);
    m_bandCurrentRow = new QCheckBox(QStringLiteral("只打印当前记录"), m_bandBox);
    bandForm->addRow(QStringLiteral("类型"), m_bandType);
    bandForm->addRow(QStringLiteral("高度"), m_bandHeight);
    bandForm->addRow(QStringLiteral("分组表达式"), m_bandGroup);
    bandForm->addRow(m_bandStretch);
    bandForm->addRow(m_bandCurrentRow);
    m_bandNewPage = new QCheckBox(QStringLiteral("之后换页"), m_bandBox);
    bandForm->addRow(m_bandNewPage);
    m_bandReprint = new QCheckBox(QStringLiteral("续页重复打印"), m_bandBox);
    m_bandReprint->setObjectName(QStringLiteral("reprint"));
    bandForm->addRow(m_bandReprint);

    auto* form = new QFormLayout(m_itemBox);
    m_text = new QLineEdit(m_itemBox);
    m_text->setObjectName(QStringLiteral("text"));
    form->addRow(QStringLiteral("文本"), m_text);
    const QString names[4] = {QStringLiteral("左"), QStringLiteral("上"), QStringLiteral("宽"),
                              QStringLiteral("高")};
    // Left and top accept negative positions down to -1000 in the box's unit, so an object can
    // start above or left of its band; width and height keep the minimum millimetreBox sets.
    for (int i = 0; i < 4; ++i) {
        m_geometry[i] = millimetreBox(m_itemBox);
        if (i < 2)
            m_geometry[i]->setMinimum(-1000);
        form->addRow(names[i], m_geometry[i]);
    }
    m_font = new QLineEdit(m_itemBox);
    m_fontSize = new QDoubleSpinBox(m_itemBox);
    m_fontSize->setRange(1, 200);
    m_fontSize->setDecimals(1);
    m_fontSize->setSuffix(QStringLiteral(" pt"));
    form->addRow(QStringLiteral("字体"), m_font);
    form->addRow(QStringLiteral("字号"), m_fontSize);
    auto* styleRow = new QHBoxLayout;
    m_bold = new QCheckBox(QStringLiteral("粗体"), m_itemBox);
    m_italic = new QCheckBox(QStringLiteral("斜体"), m_itemBox);
    m_underline = new QCheckBox(QStringLiteral("下划线"), m_itemBox);
    styleRow->addWidget(m_bold);
    styleRow->addWidget(m_italic);
    styleRow->addWidget(m_underline);
    form->addRow(styleRow);
    m_halign = new QComboBox(m_itemBox);
    m_halign->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    m_valign = new QComboBox(m_itemBox);
    m_valign->addItems({QStringLiteral("顶端"), QStringLiteral("中间"), QStringLiteral("底端")});
    form->addRow(QStringLiteral("水平对齐"), m_halign);
    form->addRow(QStringLiteral("垂直对齐"), m_valign);
    m_wrap = new QCheckBox(QStringLiteral("自动换行"), m_itemBox);
    m_stretch = new QCheckBox(QStringLiteral("随内容伸展"), m_itemBox);
    form->addRow(m_wrap);
    form->addRow(m_stretch);
    auto* frameRow = new QHBoxLayout;
    const QString sides[4] = {QStringLiteral("左"), QStringLiteral("上"), QStringLiteral("右"),
                              QStringLiteral("下")};
    for (int i = 0; i < 4; ++i) {
        m_frame[i] = new QCheckBox(sides[i], m_itemBox);
        frameRow->addWidget(m_frame[i]);
    }
    form->addRow(QStringLiteral("边框"), frameRow);
    m_lineWidth = millimetreBox(m_itemBox, 10);
    form->addRow(QStringLiteral("线宽"), m_lineWidth);
    m_format = new QComboBox(m_itemBox);
    m_format->setEditable(true);
    m_format->setObjectName(QStringLiteral("format"));
    for (const char* f : kFormats)
        m_format->addItem(QString::fromUtf8(f));
    form->addRow(QStringLiteral("显示格式"), m_format);
    m_color = new QLineEdit(m_itemBox);
    m_fill = new QLineEdit(m_itemBox);
    m_fill->setPlaceholderText(QStringLiteral("无"));
    form->addRow(QStringLiteral("颜色"), m_color);
    form->addRow(QStringLiteral("填充"), m_fill);
    m_keepAspect = new QCheckBox(QStringLiteral("保持比例"), m_itemBox);
    auto* pictureButton = new QPushButton(QStringLiteral("载入图片..."), m_itemBox);
    pictureButton->setObjectName(QStringLiteral("loadPicture"));
    connect(pictureButton, &QPushButton::clicked, this, &Designer::loadPicture);
    form->addRow(m_keepAspect);
    form->addRow(pictureButton);

    // Every edit writes the whole panel back, not just the changed field. textEdited fires only on
    // user typing, so setText in loadPanel does not reach storePanel; the spin boxes, check boxes
    // and combo boxes do signal on programmatic changes, which is why storePanel checks m_loading.
    auto store = [this] { storePanel(); };
    for (QDoubleSpinBox* s :
         {m_bandHeight, m_fontSize, m_lineWidth, m_geometry[0], m_geometry[1], m_geometry[2], m_geometry[3]})
        connect(s, &QDoubleSpinBox::valueChanged, this, store);
    for (QLineEdit* e : {m_bandGroup, m_text, m_font, m_color, m_fill})
        connect(e, &QLineEdit::textEdited, this, store);
    for (QCheckBox* c :
         {m_bandStretch, m_bandCurrentRow, m_bandNewPage, m_bandReprint, m_bold, m_italic, m_underline,
          m_wrap, m_stretch, m_keepAspect, m_frame[0], m_frame[1], m_frame[2], m_frame[3]})
        connect(c, &QCheckBox::toggled, this, store);
    for (QComboBox* c : {m_halign, m_valign})
        connect(c, &QComboBox::currentIndexChanged, this, store);
    connect(m_format, &QComboBox::currentTextChanged, this, store);
}

// Returns a pointer into m_template.bands, valid only until that list changes; null when the
// canvas selection is empty or out of range.
Band* Designer::selectedBand() {
    const int b = m_canvas->selectedBand();
    return b >= 0 && b < m_template.bands.size() ? &m_template.bands[b] : nullptr;
}

// Null unless both a band and an item index inside that band are selected.
Item* Designer::selectedItem() {
    Band* band = selectedBand();
    const int i = m_canvas->selectedItem();
    return band && i >= 0 && i < band->items.size() ? &band->items[i] : nullptr;
}

void Designer::loadPanel() {
    // The setValue, setChecked and setCurrentIndex calls below emit signals that reach storePanel;
    // the flag makes it ignore them so a half-loaded panel is never written back.
    m_loading = true;
    const Band* band = selectedBand();
    const Item* item = selectedItem();
    // With no band or item selected, the box is only disabled and keeps the last values shown.
    m_bandBox->setEnabled(band);
    m_itemBox->setEnabled(item);
    if (band) {
        m_bandType->setText(bandTypeCaption(band->type));
        // The model holds tenths: a stored height of 125 shows as 12.5, and a font size of 105 as
        // 10.5 pt.
        m_bandHeight->setValue(band->height / 10.0);
        m_bandGroup->setText(band->group);
        // Only group bands take a group expression, only master data can be limited to the current
        // row, and only group headers reprint on a new page; the other boxes stay visible but
        // disabled.
        m_bandGroup->setEnabled(band->type == BandType::GroupHeader || band->type == BandType::GroupFooter);
        m_bandStretch->setChecked(band->stretch);
        m_bandCurrentRow->setChecked(band->currentRowOnly);
        m_bandCurrentRow->setEnabled(band->type == BandType::MasterData);
        m_bandNewPage->setChecked(band->newPageAfter);
        m_bandReprint->setChecked(band->reprintOnNewPage);
        m_bandReprint->setEnabled(band->type == BandType::GroupHeader);
    }
    if (item) {
        m_text->setText(item->text);
        m_text->setEnabled(item->type == ItemType::Text);
        const int g[4] = {item->rect.x(), item->rect.y(), item->rect.width(), item->rect.height()};
        for (int i = 0; i < 4; ++i)
            m_geometry[i]->setValue(g[i] / 10.0);
        m_font->setText(item->fontFamily);
        m_fontSize->setValue(item->fontSize / 10.0);
        m_bold->setChecked(item->bold);
        m_italic->setChecked(item->italic);
        m_underline->setChecked(item->underline);
        m_halign->setCurrentIndex(int(item->halign));
        m_valign->setCurrentIndex(int(item->valign));
        m_wrap->setChecked(item->wordWrap);
        m_stretch->setChecked(item->stretch);
        for (int i = 0; i < 4; ++i)
            m_frame[i]->setChecked(item->frame & (1 << i));
        m_lineWidth->setValue(item->lineWidth / 10.0);
        m_format->setCurrentText(item->format);
        m_color->setText(item->color.name());
        m_fill->setText(item->fill.isValid() ? item->fill.name() : QString());
        m_keepAspect->setChecked(item->keepAspect);
    }
    m_loading = false;
}

void Designer::storePanel() {
    if (m_loading)
        return;
    if (Band* band = selectedBand()) {
        // Rounded back to tenths: 12.46 becomes 125.
        band->height = qRound(m_bandHeight->value() * 10);
        band->group = m_bandGroup->text();
        band->stretch = m_bandStretch->isChecked();
        band->currentRowOnly = m_bandCurrentRow->isChecked();
        band->newPageAfter = m_bandNewPage->isChecked();
        band->reprintOnNewPage = m_bandReprint->isChecked();
    }
    if (Item* item = selectedItem()) {
        item->text = m_text->text();
        item->rect = QRect(qRound(m_geometry[0]->value() * 10), qRound(m_geometry[1]->value() * 10),
                           qRound(m_geometry[2]->value() * 10), qRound(m_geometry[3]->value() * 10));
        item->fontFamily = m_font->text();
        // Held at no less than 10 tenths, that is 1.0 pt.
        item->fontSize = qMax(10, qRound(m_fontSize->value() * 10));
        item->bold = m_bold->isChecked();
        item->italic = m_italic->isChecked();
        item->underline = m_underline->isChecked();
        item->halign = HAlign(m_halign->currentIndex());
        item->valign = VAlign(m_valign->currentIndex());
        item->wordWrap = m_wrap->isChecked();
        item->stretch = m_stretch->isChecked();
        // Frame sides are bits 0 to 3 in the order left, top, right, bottom, so left and bottom
        // together give 1 + 8 = 9.
        item->frame = 0;
        for (int i = 0; i < 4; ++i)
            item->frame |= m_frame[i]->isChecked() ? (1 << i) : 0;
        item->lineWidth = qRound(m_lineWidth->value() * 10);
        item->format = m_format->currentText();
        // Colour text that QColor cannot parse leaves the colour unchanged, while empty or
        // unparsable fill text clears the fill, which loadPanel then shows as an empty box.
        if (const QColor c = QColor::fromString(m_color->text()); c.isValid())
            item->color = c;
        item->fill =
            m_fill->text().trimmed().isEmpty() ? QColor() : QColor::fromString(m_fill->text().trimmed());
        item->keepAspect = m_keepAspect->isChecked();
    }
    // Relaid out after each store so that height and geometry changes appear at once.
    m_canvas->relayout();
}

void Designer::fillFieldList() {
    m_fields->clear();
    // The label shows the name in brackets, marked when it is a variable; the item data holds the
    // bare name, which insertField wraps in brackets for the text.
    auto add = [this](const QString& label, const QString& expression) {
        auto* item = new QListWidgetItem(label, m_fields);
        item->setData(Qt::UserRole, expression);
    };
    if (m_source)
        for (const QString& f : m_source->fieldNames())
            add(QStringLiteral("[%1]").arg(f), f);
    for (const auto& v : m_variables)
        add(QStringLiteral("[%1]  (变量)").arg(v.first), v.first);
    for (const char* b : kBuiltIns)
        add(QStringLiteral("[%1]").arg(QLatin1String(b)), QString::fromLatin1(b));
}

int Designer::addBand(BandType type) {
    Band band;
    band.type = type;
    // The new group band copies the group expression of the last group header in the list, or
    // stays empty when there is none.
    if (type == BandType::GroupHeader || type == BandType::GroupFooter) {
        // A footer closes the innermost header still without one.
        for (const Band& b : m_template.bands)
            if (b.type == BandType::GroupHeader)
                band.group = b.group;
    }
    // Inserted after every band whose type value is not greater, so bands stay sorted by type and
    // the new one ends its kind: with types 0, 1, 1, 3, adding type 1 gives position 3.
    int at = 0;
    while (at < m_template.bands.size() && int(m_template.bands[at].type) <= int(type))
        ++at;
    m_template.bands.insert(at, band);
    m_canvas->relayout();
    m_canvas->select(at, -1);
    loadPanel();
    return at;
}

int Designer::addItem(ItemType type) {
    Band* band = selectedBand();
    if (!band) {
        dialogs::inform(this, QStringLiteral("请先选择一个栏"));
        return -1;
    }
    Item item;
    item.type = type;
    // Lines start 500 wide and flat; other objects start 300 wide and as high as the band, held
    // between 10 and 60: a band of 45 gives 45, one of 5 gives 10, one of 200 gives 60.
    item.rect = QRect(0, 0, type == ItemType::Line ? 500 : 300,
                      type == ItemType::Line ? 0 : qMin(60, qMax(10, band->height)));
    if (type == ItemType::Text)
        item.text = QStringLiteral("文本");
    band->items.append(item);
    const int index = int(band->items.size()) - 1;
    // Selects the new item, the last in the band, and reloads the panel so that edits go to it.
    m_canvas->select(m_canvas->selectedBand(), index);
    m_canvas->update();
    loadPanel();
    // A picture object asks for its file at once; cancelling leaves it without a picture.
    if (type == ItemType::Picture)
        loadPicture();
    return index;
}

int Designer::insertField(const QString& expression) {
    // With nothing selected, the field goes to the last master data band, because the loop keeps
    // overwriting the selection; with no such band the user is told to pick one.
    if (!selectedBand()) {
        for (int b = 0; b < m_template.bands.size(); ++b)
            if (m_template.bands[b].type == BandType::MasterData)
                m_canvas->select(b, -1);
    }
    Band* band = selectedBand();
    if (!band) {
        dialogs::inform(this, QStringLiteral("请先选择一个栏"));
        return -1;
    }
    // Next to the objects already there, so fields picked one after another line up.
    int x = 0;
    // Only items on the top row count. QRect::right() is x + width - 1, so an item at 0 with width
    // 300 has right 299, and the next field starts at 300.
    for (const Item& i : band->items)
        if (i.rect.y() == 0)
            x = qMax(x, i.rect.right() + 1);
    Item item;
    item.text = u'[' + expression + u']';
    item.rect = QRect(x, 0, 300, qMin(60, qMax(10, band->height)));
    band->items.append(item);
    const int index = int(band->items.size()) - 1;
    m_canvas->select(m_canvas->selectedBand(), index);
    m_canvas->update();
    loadPanel();
    return index;
}

void Designer::deleteSelected() {
    const int b = m_canvas->selectedBand();
    const int i = m_canvas->selectedItem();
    // With an item index set, only that item is removed; without one the whole band goes with its
    // items. The selection is cleared afterwards because the old indexes may now point elsewhere.
    if (b < 0)
        return;
    if (i >= 0)
        m_template.bands[b].items.removeAt(i);
    else
        m_template.bands.removeAt(b);
    m_canvas->select(-1, -1);
    m_canvas->relayout();
    loadPanel();
}

void Designer::moveBand(int delta) {
    const int b = m_canvas->selectedBand();
    const int to = b + delta;
    if (b < 0 || to < 0 || to >= m_template.bands.size())
        return;
    // Only the order among bands of one kind means anything (two data
    // lines, the nesting of groups); a band keeps its place among the kinds.
    if (m_template.bands[to].type != m_template.bands[b].type)
        return;
    // Reached only for a same-type neighbour; at either end or next to another kind nothing moves.
    // The selected item index moves with the band.
    m_template.bands.swapItemsAt(b, to);
    m_canvas->relayout();
    m_canvas->select(to, m_canvas->selectedItem());
}

void Designer::loadPicture() {
    Item* item = selectedItem();
    if (!item || item->type != ItemType::Picture)
        return;
    const QString path =
        dialogs::openFileName(this, QStringLiteral("载入图片"), QString(),
                              QStringLiteral("图片文件(*.jpg;*.jpeg;*.png)|*.jpg;*.jpeg;*.png|所有文件|*.*"));
    if (path.isEmpty())
        return;
    QFile file(path);
    // The size is checked before anything is read, so a large file is never loaded; a missing file
    // reports size 0 and then fails to open.
    if (file.size() > kMaxPictureBytes || !file.open(QIODevice::ReadOnly)) {
        dialogs::inform(this, QStringLiteral("图片文件无法读取或太大"));
        return;
    }
    QByteArray bytes = file.readAll();
    // Bytes that decodePicture accepts are stored as read; anything else must load through Qt and
    // is stored re-encoded.
    QImage image = decodePicture(bytes);
    if (image.isNull()) {
        // Other formats Qt reads are kept as JPEG.
        image.loadFromData(bytes);
        auto jpg = image.isNull() ? std::nullopt : jpeg::encode(image);
        if (!jpg) {
            dialogs::inform(this, QStringLiteral("不能识别的图片格式"));
            return;
        }
        bytes = *jpg;
    }
    item->picture = bytes;
    m_canvas->update();
}

void Designer::pageSetup() {
    PageSetupDialog dialog(m_template.page, this);
    // A cancelled dialog leaves the page as it was; a setup with no room left for content is
    // refused and the old one kept.
    if (dialogs::exec(&dialog) != QDialog::Accepted)
        return;
    const PageSetup p = dialog.pageSetup();
    if (!p.hasRoom()) {
        dialogs::inform(this, QString::fromUtf8(kNoRoomOnPage));
        return;
    }
    m_template.page = p;
    m_canvas->relayout();
}

void Designer::previewReport() {
    QString error;
    // Builds the pages from the unsaved working copy, so the preview shows edits before they are
    // saved; create reports a failure through error.
    auto paged = PagedReport::create(m_template, m_source, m_variables, &error);
    if (!paged) {
        dialogs::inform(this, error);
        return;
    }
    PreviewWindow window(std::move(paged), this);
    dialogs::exec(&window);
}

// Compares serialized text, so an edit undone by hand counts as no change.
bool Designer::isModified() const {
    return saveTemplate(m_template) != m_opened;
}

void Designer::reject() {
    if (isModified()) {
        // Yes tries to save and closes only if the template validates; No discards the edits;
        // Cancel or dismissing the question keeps the designer open.
        switch (dialogs::ask(this, QStringLiteral("操作确认"), QStringLiteral("报表已修改，是否保存修改？"),
                             dialogs::Icon::Question,
                             {dialogs::Button::Yes, dialogs::Button::No, dialogs::Button::Cancel},
                             dialogs::Button::Yes)) {
        case dialogs::Button::Yes:
            saveAndClose(); // an invalid template keeps the designer open
            return;
        case dialogs::Button::No:
            break;
        default:
            return;
        }
    }
    QDialog::reject();
}

bool Designer::saveAndClose() {
    QString error;
    // Only a template that validates closes the dialog as accepted; otherwise the message is shown
    // and the designer stays open.
    if (!validateTemplate(m_template, &error)) {
        dialogs::inform(this, error);
        return false;
    }
    accept();
    return true;
}

} // namespace report

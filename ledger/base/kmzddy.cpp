/*
 * Lists iteminfo accounts read only, down to the level chosen in the spin box, sorted by code. The
 * query adds computed texts for direction, auxiliary accounting and class. Each level change
 * closes the query and reopens it with the level as its parameter. "打印预览" hands the open set to
 * print_dataset under kFormKey, and registerTemplate supplies the default layout for that key.
 */
#include "ledger/base/kmzddy.h"

#include "core/printservice.h"
#include "core/syspublic.h"
#include "ledger/base/chart.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/editors.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

Tkmzddy::Tkmzddy(db::Connection& connection, QWidget* parent) : ModalWindow(parent) {
    setWindowTitle(QStringLiteral("科目字典"));
    ADOQuery1 = new db::Query(&connection, this);
    // kmjc <= level: at level 1 only first-level accounts show; at level 3, levels 1 to 3 show.
    ADOQuery1->setSql(QStringLiteral("select * from iteminfo where kmjc <= :kmjc  order by itembm"));
    ADOQuery1->addCalculatedField(QStringLiteral("jhdmc"), [](const db::Query& q) {
        // A jhd of 1 reads 借; every other value reads 贷.
        return q.asInt(QStringLiteral("jhd")) == 1 ? QStringLiteral("借") : QStringLiteral("贷");
    });
    ADOQuery1->addCalculatedField(QStringLiteral("fzhsmc"), [](const db::Query& q) {
        return auxiliaryText(q.asInt(QStringLiteral("wbhs")), q.asInt(QStringLiteral("bmhs")),
                             q.asInt(QStringLiteral("xmhs")));
    });
    ADOQuery1->addCalculatedField(QStringLiteral("zlmc"), [](const db::Query& q) {
        // Feeds the hidden 类别 column.
        return ledger::account_class_name(q.asInt(QStringLiteral("zl")));
    });
    m_model = new db::DatasetModel(ADOQuery1, this);

    dxDBGrid1 = new controls::DBGrid(this);
    dxDBGrid1->setModel(m_model);
    dxDBGrid1->setReadOnly(true);
    dxDBGrid1->setRowSelect(true);
    const struct {
        const char* field;
        const char* caption;
        int width;
        bool visible;
    } columns[] = {{"itembm", "科目编码", 120, true},
                   {"itemmc", "科目名称", 220, true},
                   {"jhdmc", "方向", 50, true},
                   {"fzhsmc", "辅助核算", 200, true},
                   {"zlmc", "类别", 60, false}};
    for (const auto& c : columns)
        dxDBGrid1->addColumn(
            controls::textColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.caption), c.width)
                .shown(c.visible));

    SpinEdit1 = new controls::SpinEdit(this);
    // The level runs from 1 to 6 and starts at 1.
    SpinEdit1->setRange(1, 6);
    SpinEdit1->setValue(1);
    BitBtn1 = new QPushButton(QStringLiteral("打印预览"), this);
    BitBtn2 = new QPushButton(QStringLiteral("返回"), this);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("级次"), this));
    top->addWidget(SpinEdit1);
    top->addStretch();
    top->addWidget(BitBtn1);
    top->addWidget(BitBtn2);
    layout->addLayout(top);
    layout->addWidget(dxDBGrid1, 1);
    for (QPushButton* b : {BitBtn1, BitBtn2})
        b->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &Tkmzddy::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tkmzddy::BitBtn2Click);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, [this](int level) {
        // Before FormShow first opens the query, a level change only moves the spin box.
        if (ADOQuery1->isOpen())
            openLevel(level);
    });
    resize(680, 480);
}

QString Tkmzddy::auxiliaryText(int wbhs, int bmhs, int xmhs) {
    return ledger::auxiliary_text(wbhs, bmhs, xmhs);
}

void Tkmzddy::FormShow() {
    openLevel(SpinEdit1->value());
}

void Tkmzddy::FormClose() {
    ADOQuery1->close();
}

void Tkmzddy::openLevel(int level) {
    // Closed before the parameter is set, so the new level takes effect when the query opens.
    ADOQuery1->close();
    ADOQuery1->setParam(QStringLiteral("kmjc"), level);
    ADOQuery1->open();
}

void Tkmzddy::BitBtn1Click() {
    // An empty list is not printed.
    if (ADOQuery1->isEmpty())
        return;
    print_dataset(ADOQuery1, QString::fromLatin1(kFormKey));
}

void Tkmzddy::BitBtn2Click() {
    reject();
}

void Tkmzddy::registerTemplate() {
    // The printed layout has its own widths and leaves out the class column.
    registerDefaultTemplate(QString::fromLatin1(kFormKey), [] {
        QList<ListColumn> columns;
        for (const auto& [caption, field, width] : {std::tuple{"科目编码", "itembm", 300},
                                                    {"科目名称", "itemmc", 600},
                                                    {"方向", "jhdmc", 120},
                                                    {"辅助核算", "fzhsmc", 500}}) {
            ListColumn c;
            c.caption = QString::fromUtf8(caption);
            c.field = QString::fromLatin1(field);
            c.width = width;
            columns << c;
        }
        return listTemplate(QStringLiteral("科目字典"), columns);
    });
}

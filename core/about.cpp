/*
 * Builds the about dialog from top to bottom: the picture, a sunken panel of four labels, the
 * legal notice and a default 确定 button that accepts the dialog. The four panel labels are kept in
 * m_lines in panel order. The constructor fills only the first two; showEvent writes the maker and
 * product names into the last two each time the dialog is shown. line() reads the labels back by a
 * number counted from 1.
 */
#include "core/about.h"

#include "core/pictures.h"
#include "core/syspublic.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The maker's product data.
const char kMakerName[] = "Marlowood 软件";
} // namespace

TAbout::TAbout(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("关于"));
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(jpegResource(QStringLiteral(":/pictures/about.jpg")));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* lines = new QVBoxLayout(panel);
    // Four entries make four labels, and showEvent relies on indexes 2 and 3 existing; the two
    // empty strings leave those labels blank until then.
    const QString texts[] = {QStringLiteral("小企业财务管理软件"),
                             QStringLiteral("版本 %1").arg(QStringLiteral("0.1")), QString(), QString()};
    for (const QString& t : texts) {
        auto* l = new QLabel(t, panel);
        lines->addWidget(l);
        m_lines << l;
    }
    layout->addWidget(panel);

    auto* notice = new QLabel(
        QStringLiteral(
            "警告：本计算机程序受著作权法和国际条约保护。未经授权擅自复制或传播本程序的部分或全部，"
            "可能受到严厉的民事及刑事制裁，并将在法律许可的范围内受到最大可能的起诉。"),
        this);
    notice->setObjectName(QStringLiteral("Label5"));
    notice->setWordWrap(true);
    layout->addWidget(notice);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignCenter);
}

// Counts from 1: line(1) is the title label. QList::value returns a null pointer outside 1..4, so
// line(0) or line(5) gives nullptr.
QLabel* TAbout::line(int index) const {
    return m_lines.value(index - 1);
}

void TAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The third and fourth labels made empty in the constructor are written here, so they are set
    // again on every show.
    m_lines[2]->setText(QString::fromUtf8(kMakerName));
    m_lines[3]->setText(QString::fromLatin1(kProductName));
}

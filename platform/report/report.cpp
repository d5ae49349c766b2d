/*
 * Implements the Report engine on top of the template text format, the layout and the output
 * functions. Templates load from a byte body or a size-capped file and save to a file, with ".rep"
 * added to names that have no extension. Printing, PDF and workbook export each build a
 * PagedReport through paged() first, so a failed layout stops before any output and leaves its
 * message in error. Preview lays out again whenever its page setup changes, but the engine's own
 * template is not altered. All error reporting goes through setError.
 */
#include "platform/report/report.h"

#include "platform/dialogs/dialogs.h"
#include "platform/report/designer.h"
#include "platform/report/previewwindow.h"
#include "platform/report/render.h"
#include "platform/report/templateformat.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace report {

namespace {
// Adds the suffix only when the name has none: "out/bill" becomes "out/bill.rep", while
// "out/bill.txt" stays as given.
QString withSuffix(const QString& path) {
    return QFileInfo(path).suffix().isEmpty() ? path + u'.' + QLatin1String(kTemplateSuffix) : path;
}
// Every public method accepts a null error pointer because of this check.
void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}
} // namespace

QByteArray Report::save() const {
    return saveTemplate(m_template);
}

// m_template is assigned only after loadTemplate succeeds, so a refused body leaves the previous
// template in place.
bool Report::load(const QByteArray& data, QString* error) {
    if (data.isEmpty()) {
        clear();
        return true;
    }
    // The reason is collected locally, so the caller's error is written only on failure.
    QString why;
    auto t = loadTemplate(data, &why);
    if (!t) {
        setError(error, why);
        return false;
    }
    m_template = *t;
    return true;
}

// The suffix is tried only when the name as given does not exist and has no extension; the error
// message still quotes the path the caller passed.
bool Report::loadFile(const QString& path, QString* error) {
    QString name = path;
    if (!QFileInfo::exists(name) && QFileInfo(name).suffix().isEmpty())
        name = withSuffix(name);
    QFile file(name);
    if (!file.exists()) {
        setError(error, QStringLiteral("文件不存在: ") + path);
        return false;
    }
    // Size is checked before reading, so an oversized file is refused without being read.
    if (file.size() > kMaxTemplateBytes) {
        setError(error, QStringLiteral("模板大于 %1 MiB").arg(kMaxTemplateBytes / (1024 * 1024)));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, file.errorString());
        return false;
    }
    // Reading one byte past the limit means a file that grew after the size check still arrives
    // too large, and loadTemplate refuses it.
    const QByteArray body = file.read(kMaxTemplateBytes + 1);
    // An empty file is an error here, unlike load(), where an empty body means the empty template.
    if (body.isEmpty()) {
        setError(error, QStringLiteral("模板文件为空"));
        return false;
    }
    return load(body, error);
}

bool Report::saveFile(const QString& path, QString* error) const {
    QSaveFile file(withSuffix(path));
    // QSaveFile replaces the target only on commit, so a failure at any step leaves an existing
    // file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(save()) < 0 || !file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

void Report::setVariable(const QString& name, const QString& value) {
    // A linear search keeps one entry per name; replacing a value keeps that name's first
    // position.
    for (auto& v : m_variables)
        if (v.first == name) {
            v.second = value;
            return;
        }
    m_variables.append({name, value});
}

std::optional<PreparedReport> Report::prepare(QString* error) const {
    return prepareReport(m_template, m_source, m_variables, error);
}

bool Report::design(QWidget* parent) {
    Designer designer(m_template, m_source, m_variables, parent);
    designer.setWindowTitle(QStringLiteral("设计报表 - ") + m_fileName);
    // The template is replaced only when the dialog is accepted; cancelling leaves it unchanged.
    if (dialogs::exec(&designer) != QDialog::Accepted)
        return false;
    m_template = designer.templ();
    return true;
}

std::unique_ptr<PagedReport> Report::paged(QString* error) const {
    return PagedReport::create(m_template, m_source, m_variables, error);
}

void Report::preview(QWidget* parent) {
    QString error;
    auto paged = this->paged(&error);
    if (!paged) {
        dialogs::fail(parent, error);
        return;
    }
    PreviewWindow window(std::move(paged), parent);
    // Each relayout copies the template with the new page setup, so changes made in the preview
    // never reach m_template.
    window.setRelayout(m_template.page, [this](const PageSetup& page, QString* why) {
        Template t = m_template;
        t.page = page;
        return PagedReport::create(t, m_source, m_variables, why);
    });
    window.setWindowTitle(m_fileName.isEmpty() ? QStringLiteral("打印预览")
                                               : QStringLiteral("打印预览 - ") + m_fileName);
    dialogs::exec(&window);
}

bool Report::print(QWidget* parent, QString* error) {
    auto paged = this->paged(error);
    // printReport runs only when layout succeeded; otherwise paged() has already set error.
    return paged && printReport(*paged, parent, error, m_fileName);
}

bool Report::exportPdf(const QString& path, QString* error) const {
    auto paged = this->paged(error);
    return paged && writePdf(*paged, path, error, m_fileName);
}

bool Report::exportWorkbook(const QString& path, QString* error) const {
    auto paged = this->paged(error);
    return paged && report::exportWorkbook(*paged, path, error);
}

} // namespace report

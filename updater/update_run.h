#pragma once
// One update run: delete what the delete list names, then download every name
// of the update list and put it in place only when it matches the signed
// release manifest. Plain logic without a window; the window shows progress
// and the messages from the report.

#include "platform/download/download.h"
#include "updater/manifest.h"
#include "updater/update_config.h"

#include <QObject>
#include <QStringList>

#include <optional>

namespace updater {

struct RunReport {
    int renewed = 0;
    QStringList problems; // "name（reason）" for every file refused or not renewed
};

class UpdateRun : public QObject {
    Q_OBJECT
public:
    UpdateRun(const QString& folder, const QString& selfName, const UpdateSettings& settings,
              QObject* parent = nullptr);

    RunReport run(const QStringList& deleteList, const QStringList& updateList);

    // Where a listed file is fetched from: base address + "/updata/kestrel/" + name.
    QUrl address(const QString& name) const;
    download::Downloader& downloader() { return m_downloader; }

signals:
    // One step of the progress bar: once at the start, once per update name.
    void stepped();

private:
    std::optional<QList<manifest::Entry>> fetchManifest(QString* why);
    QString renew(const QString& name, const manifest::Entry& entry);

    QString m_folder;
    QString m_selfName;
    UpdateSettings m_settings;
    download::Downloader m_downloader;
};

} // namespace updater

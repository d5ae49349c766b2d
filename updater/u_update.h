#pragma once
// The updater's one window: reads the list file when it is made, runs the
// update on "开始升级" and starts the main program on "运行软件".

#include "updater/update_run.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

class TF_Update : public QWidget {
    Q_OBJECT
public:
    // folder: where the updater, its list file and the program files live;
    // selfName: the updater's own file name there.
    TF_Update(const QString& folder, const QString& selfName, QWidget* parent = nullptr);

    QProgressBar* ProBar = nullptr;
    QPushButton* bbtnUpdate = nullptr;
    QPushButton* bbtnRunSoft = nullptr;

    const QStringList& deleteList() const { return m_deleteList; }
    const QStringList& updateList() const { return m_updateList; }
    updater::UpdateRun& updateRun() { return m_run; }

public slots:
    void bbtnUpdateClick();
    void bbtnRunSoftClick();

private:
    QString read_config_value(const QString& fileName, const QString& section, const QString& key);
    void load_update_lists();

    QString m_folder; // with a trailing "/"
    QStringList m_deleteList;
    QStringList m_updateList;
    updater::UpdateRun m_run;
    QLabel* Image1 = nullptr;
};

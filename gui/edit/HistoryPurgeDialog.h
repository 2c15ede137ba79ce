// The usage-history purge window HistoryPurgeDialog: counts or deletes the USEHIST
// rows whose exit date lies up to the end of a chosen month, optionally
// writing them to a CSV backup first (the work is the core's HistoryPurge).
#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <functional>

class QCheckBox;
class QPushButton;
class QSpinBox;

class HistoryPurgeDialog : public QDialog {
    Q_OBJECT
public:
    using DbGetter = std::function<QSqlDatabase()>;
    using FolderGetter = std::function<QString()>;

    // `db`: the connection to use (asked on every action). `saveFolder`: the
    // main window's Ed_SaveD text, the preferred backup folder.
    // `fallbackFolder` (the data folder): the backup folder when that one
    // does not exist.
    HistoryPurgeDialog(DbGetter db, FolderGetter saveFolder, QString fallbackFolder, QWidget* parent = nullptr);
    HistoryPurgeDialog(QSqlDatabase db, FolderGetter saveFolder, QString fallbackFolder, QWidget* parent = nullptr);

    QSpinBox* Ed_Year = nullptr;
    QSpinBox* Ed_Month = nullptr;
    QCheckBox* Ck_BakupCSV = nullptr;
    QPushButton* Bt_REF = nullptr;
    QPushButton* Bt_DEL = nullptr;
    QPushButton* Bt_CLS = nullptr;

    // Shows the window modally.
    int Execute();

    // "REF": shows the count. "DEL": warns, asks twice, writes the backup
    // when ticked and deletes in one transaction. Throws TvError (a backup
    // that cannot be written, or the program being ended: nothing is then
    // deleted) and DbError.
    void RunAction(const QString& mode);

    // The backup path that a purge of the shown month would use now.
    QString BackupPath() const;
    // The path of the last backup written, empty when none.
    QString LastBackupPath() const { return lastBackupPath_; }

private:
    void FormCreate();
    void BuildUi();
    void Bt_DELClick(QObject* sender);
    void Refer(int year, int month);
    void Purge(int year, int month);

    DbGetter db_;
    FolderGetter saveFolder_;
    QString fallbackFolder_; // the data folder: never the program's own
    QString lastBackupPath_;
};

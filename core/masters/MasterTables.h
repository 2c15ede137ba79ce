// The eight master tables of the local database: service logins, cards and
// vehicles, drivers, groups, road companies, roads, toll gates and
// toll-gate names not yet in the road master. Each is an editable dataset;
// after each posted row a check looks for bad values and collapses
// duplicates of the row's key into one row, and says what the user must
// hear through CheckWarning() or CheckFailed(). Also how a range-list entry
// gives back its code, and what the index-order choices and delete-all's
// CSV backup are made of.
#pragma once

#include "core/database/DbDataset.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

struct PostCheck;

class MasterTables : public QObject {
    Q_OBJECT
public:
    explicit MasterTables(QObject* parent = nullptr);
    ~MasterTables() override;
    MasterTables(const MasterTables&) = delete;
    MasterTables& operator=(const MasterTables&) = delete;

    // The datasets, made closed with their fields; owned here.
    DbDataset* Tbl_ENTDRVE = nullptr;
    DbDataset* Tbl_ENTGRUP = nullptr;
    DbDataset* Tbl_ENTLIST = nullptr;
    DbDataset* Tbl_EIDLIST = nullptr;
    DbDataset* Tbl_CORPMAS = nullptr;
    DbDataset* Tbl_ROADMAS = nullptr;
    DbDataset* Tbl_ICMAS = nullptr;
    DbDataset* Tbl_ORICMAS = nullptr;

    // In opening order: a dataset that another one looks into comes first.
    QList<DbDataset*> Datasets() const;
    // The dataset of a table name ("ENTLIST" …), null for another name.
    DbDataset* DatasetOf(const QString& table) const;

    // Opens the eight datasets on DB in order. Throws DbError.
    void Open(const QSqlDatabase& db);
    // Writes pending edits (drops those the engine refuses), closes the
    // datasets and lets go of the connection.
    void Close();
    QSqlDatabase Database() const { return db_; }

    // Posts the pending edits of all eight datasets (the settings tab is
    // being left); false when one was refused.
    bool ApplyPendingEdits();

    // ---- the lists imported and emptied as a whole ----------------------------------
    // ENTLIST, ENTGRUP and ENTDRVE: 0, 1, 2; -1 for any other table.
    static int ListSlot(const QString& table);
    // The CSV backup file path that delete-all would write now.
    static QString BackupFileName(const QString& folder, const QString& table);
    // The lines of the CSV backup of a list, its title line first; none when
    // the list is empty. Throws DbError.
    static QStringList BackupLines(const QSqlDatabase& db, const QString& table);
    // Deletes every row of a list and refreshes its dataset. Throws DbError.
    void DeleteAllRows(const QString& table);

    // ---- shared helpers --------------------------------------------------------------
    // Refreshes a dataset after its table was changed by SQL, keeping the
    // display labels. Throws DbError.
    static void RefreshKeepLabels(DbDataset* dataset);
    // A range-list entry (or typed text) as comma text whose first field is
    // the code.
    static QString ComboTextToCode(const QString& text);
    static QString GetComboCode(const QString& text) { return ComboTextToCode(text); }

    // The indexes of a table as "n=col1,col2" in index order. Throws DbError.
    static QStringList IndexEntries(const QSqlDatabase& db, const QString& table);
    // The text shown for an index entry of TABLE.
    static QString IndexEntryText(const QString& table, const QString& entry);

signals:
    // A posted row holds a bad value, or was a duplicate and was collapsed.
    void CheckWarning(const QString& text);
    // The check of a posted row failed in the database.
    void CheckFailed(const QString& text);

private:
    DbDataset* Make(const QString& table, const QList<DbField>& fields, const QString& order);
    // The warning for a posted row, empty when none. Throws DbError.
    QString CheckPosted(const PostCheck& check, DbDataset* dataset, const QVariantMap& row);

    QSqlDatabase db_;
};

// The eight master tables of the local database as the main window keeps
// them: service logins, cards and vehicles, drivers, groups, road companies,
// roads, toll gates and nonFinite toll-gate names. Each is an editable dataset
// shown in a settings grid; after each posted row a check warns about bad
// values and collapses duplicates of the row's key into one row. Also the
// range lists of the main tab, the index-order choices under the login and
// card grids, delete-all with its CSV backup, and the import buttons.
#pragma once

#include "gui/widgets/DatasetBinding.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class MainWindowUi;
class QComboBox;
class QPushButton;
class QWidget;
class MainWindow;

class MasterTables : public QObject {
    Q_OBJECT
public:
    enum class RangeList { UID, CAR, ETC, GRP, DRV, NOT };

    // One entry of a range list: the text shown and the code it stands for.
    struct RangeEntry {
        QString text;
        QString code;
        bool operator==(const RangeEntry&) const = default;
    };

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

    // Opens the eight datasets on DB in order. WINDOW gives the font of the
    // delete-all message. Throws DbError.
    void Open(const QSqlDatabase& db, QWidget* window);
    // Writes pending edits (drops those the engine refuses), closes the
    // datasets and lets go of the connection.
    void Close();

    // Binds the grids, navigators, index-order combos and buttons of the
    // main window; the import buttons keep their files in the window's run
    // state.
    void Attach(MainWindow& window);
    // The same for any window built from MainWindowUi; IMPORTFILES holds
    // three paths (ENTLIST, ENTGRUP, ENTDRVE).
    void Attach(MainWindowUi& ui, QString* importFiles, QWidget* window);

    // Start-up: the six range-list reloads in order (UID, CAR, ETC, GRP,
    // DRV, NOT), and the index-order choices (the login one only when the
    // login tab is shown).
    void ReloadAllRangeLists();
    void FillIndexChoices(bool withLogins);

    // Posts the pending edits of all eight datasets (the settings tab is
    // being left); false when one was refused.
    bool ApplyPendingEdits();

    // ---- handlers of the attached controls -------------------------------------
    void Bt_ReLoadGRPClick(QPushButton* sender);
    void Bt_InportLClick(QPushButton* sender);
    void Bt_AllDelLClick(QPushButton* sender);
    void Cb_EIDLISTChange();
    void Cb_EntCARChange();

    // ---- operations --------------------------------------------------------------
    // Refills the lists of one kind among the attached combos. Errors are shown.
    void ReloadRangeLists(RangeList which);
    // Import into ENTLIST, ENTGRUP or ENTDRVE through importHook; true when
    // it imported (the dataset is refreshed and the lists reloaded).
    bool Import(const QString& table);
    // Delete-all of ENTLIST, ENTDRVE or ENTGRUP with its confirmations and
    // optional CSV backup; true when the rows were deleted.
    bool DeleteAll(const QString& table);
    // The CSV backup file path that delete-all would write now.
    static QString BackupFileName(const QString& folder, const QString& table);

    // The import window: gets the table and the file last imported for it,
    // returns true when it imported and leaves the file it ended with.
    std::function<bool(const QString& table, QString& file)> importHook =
        [](const QString&, QString&) { return false; };

    // ---- after-post checks ---------------------------------------------------------
    void Tbl_EIDLISTAfterPost(const QVariantMap& row);
    void Tbl_ENTLISTAfterPost(const QVariantMap& row);
    void Tbl_ENTGRUPAfterPost(const QVariantMap& row);
    void Tbl_ENTDRVEAfterPost(const QVariantMap& row);
    void Tbl_CORPMASAfterPost(const QVariantMap& row);
    void Tbl_ROADMASAfterPost(const QVariantMap& row);
    void Tbl_ICMASAfterPost(const QVariantMap& row);

    // ---- shared helpers --------------------------------------------------------------
    // Refreshes a dataset after its table was changed by SQL, keeping the
    // display labels. Throws DbError.
    static void RefreshKeepLabels(DbDataset* dataset);
    // A range-list entry (or typed text) as comma text whose first field is
    // the code.
    static QString ComboTextToCode(const QString& text);
    static QString GetComboCode(const QString& text) { return ComboTextToCode(text); }
    // The code a range list stands for: the stored code of the chosen entry,
    // or the code of the typed text.
    static QString RangeCode(const QComboBox* combo);

    // The entries of a range list after its leading single blank. Throws DbError.
    static QList<RangeEntry> RangeListEntries(const QSqlDatabase& db, RangeList which);
    // Clears COMBO and fills it with a single blank, then the entries (each
    // entry's code kept in its Qt::UserRole data).
    static void FillRangeList(QComboBox* combo, const QList<RangeEntry>& entries);

    // The indexes of a table as "n=col1,col2" in index order. Throws DbError.
    static QStringList IndexEntries(const QSqlDatabase& db, const QString& table);
    // The text shown for an index entry of TABLE.
    static QString IndexEntryText(const QString& table, const QString& entry);
    // Fills an index-order combo and applies its first entry.
    void FillIndexChoice(QComboBox* combo, DbDataset* dataset, const QString& table);
    // Applies the chosen entry's order (by the entry's position).
    static void IndexChoiceChanged(QComboBox* combo, DbDataset* dataset);

private:
    DbDataset* make(const QString& table, const QList<DbField>& fields, const QString& order);
    void check(const std::function<void()>& body);
    QList<QComboBox*> rangeCombos(RangeList which) const;
    int importSlot(const QString& table) const;
    bool writeBackup(const QString& table, bool* wrote);

    QSqlDatabase db_;
    QPointer<QWidget> window_;
    MainWindowUi* ui_ = nullptr;
    QString* importFiles_ = nullptr;
    QString ownImportFiles_[3];
};

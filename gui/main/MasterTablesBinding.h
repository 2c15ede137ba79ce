// The master tables as the main window shows them: each dataset in its
// settings grid with its navigator, the range lists of the main tab, the
// index-order choices under the login and card grids, delete-all with its
// questions and CSV backup, and the import buttons. The checks' warnings and
// the datasets' errors are shown in message boxes.
#pragma once

#include "core/fetch/FetchRequest.h"
#include "core/masters/MasterTables.h"
#include "core/masters/RangeLists.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class MainWindowUi;
class QComboBox;
class QPushButton;
class QWidget;

class MasterTablesBinding : public QObject {
    Q_OBJECT
public:
    explicit MasterTablesBinding(MasterTables& masters, QObject* parent = nullptr);
    MasterTables& Masters() const { return masters_; }

    // Binds the grids, navigators, index-order combos and buttons of a
    // window built from MainWindowUi; IMPORTFILES holds the import buttons'
    // three paths (ENTLIST, ENTGRUP, ENTDRVE). WINDOW gives the font of the
    // delete-all message.
    void Attach(MainWindowUi& ui, QString* importFiles, QWidget* window);

    // Start-up: the six range-list reloads in order (UID, CAR, ETC, GRP,
    // DRV, NOT), and the index-order choices (the login one only when the
    // login tab is shown).
    void ReloadAllRangeLists();
    void FillIndexChoices(bool withLogins);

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

    // The import window: gets the table and the file last imported for it,
    // returns true when it imported and leaves the file it ended with.
    std::function<bool(const QString& table, QString& file)> importHook =
        [](const QString&, QString&) { return false; };

    // ---- combos ------------------------------------------------------------------
    // The code a range list stands for: the stored code of the chosen entry,
    // or the code of the typed text.
    // The code of a typed text in a range list: its entry of exactly that
    // text, else the text's own code.
    static QString RangeCodeOfText(const QComboBox* list, const QString& text);
    // The codes of typed texts in the window's login, group and driver lists.
    static RangeCodeOf RangeCodesOf(const MainWindowUi& w);
    static QString RangeCode(const QComboBox* combo);
    // Clears COMBO and fills it with the entries (each entry's code kept in
    // its Qt::UserRole data); nothing is chosen.
    static void FillRangeList(QComboBox* combo, const QList<RangeEntry>& entries);
    // Fills an index-order combo and applies its first entry.
    void FillIndexChoice(QComboBox* combo, DbDataset* dataset, const QString& table);
    // Applies the chosen entry's order (by the entry's position).
    static void IndexChoiceChanged(QComboBox* combo, DbDataset* dataset);

private:
    QList<QComboBox*> RangeCombos(RangeList which) const;
    bool WriteBackup(const QString& table);

    MasterTables& masters_;
    QPointer<QWidget> window_;
    MainWindowUi* ui_ = nullptr;
    QString* importFiles_ = nullptr;
    QString ownImportFiles_[3];
};

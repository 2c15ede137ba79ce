// The list import: a comma-separated text file read into the card and
// vehicle list (ENTLIST), the group list (ENTGRUP) or the driver list
// (ENTDRVE), with the file's columns mapped to the table's columns. Each
// line inserts a row or updates the row with the same key. The import runs
// in one transaction: a bad line or a refused statement leaves the table as
// it was.
#pragma once

#include "core/base/Errors.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

class MasterTablesBinding;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

// A file that cannot be read or a line that cannot be taken as it stands.
class InportError : public TvError {
public:
    using TvError::TvError;
};

// File columns (1-based, 0 = not mapped) for the table's columns. ENTLIST
// uses card, car, group and driver; ENTGRUP and ENTDRVE use code and name.
struct InportMapping {
    int card = 0;
    int car = 0;
    int group = 0;
    int driver = 0;
    int code = 0;
    int name = 0;
};

struct InportCounts {
    int added = 0;
    int updated = 0;
    int total = 0; // statements executed
    bool operator==(const InportCounts&) const = default;
};

// Imports FILEPATH (Windows-31J) into TABLE ("ENTLIST", "ENTGRUP",
// "ENTDRVE") in one transaction. Lines that fail the checks (card empty or
// over 32 bytes, vehicle outside 1..9999, code not above 0) are skipped.
// Throws InportError (unreadable file, undecodable bytes, an unclosed
// quote; the message names the line) or DbError; nothing is kept then.
InportCounts ImportList(const QSqlDatabase& db, const QString& table, const QString& filePath,
                        bool firstLineIsTitle, const InportMapping& mapping);

class ListImportDialog : public QDialog {
    Q_OBJECT
public:
    explicit ListImportDialog(const QSqlDatabase& db, QWidget* parent = nullptr);
    void setDatabase(const QSqlDatabase& db);

    // Shows the window modally for TABLE with FILE as the import file;
    // true when it closed with OK. FILE comes back as the window left it.
    bool Execute(const QString& table, QString& file);

    // Makes the window (hidden, kept for the program's run) and plugs it
    // into the masters' import buttons.
    static void InstallInto(MasterTablesBinding& masters, QWidget* parent);

    // The choices of the mapping lists for a file's first line: "(未選択)"
    // and the line's values (blanks as "_"), or "n列目" when the line is
    // data. N gets the number of values of the line.
    static QStringList MappingChoices(const QString& firstLine, bool firstLineIsData, int* n = nullptr);
    // Whether the mapping names the columns the table needs.
    static bool MappingComplete(const QString& table, const InportMapping& mapping);

    // The file dialog: (parent, caption, start path, filter) → chosen file
    // or empty. Tests put their own in.
    std::function<QString(QWidget*, const QString&, const QString&, const QString&)> openFileDialog;
    // Runs the window modally and returns its result; tests drive it here.
    std::function<int(QDialog&)> runModal;

    // ---- handlers ---------------------------------------------------------------
    void Bt_OpenClick();
    void Rg_FirstClick();
    void Bt_ExecClick();

    // ---- state -------------------------------------------------------------------
    QString TableName() const { return table_; }
    QString ImportFile() const { return file_; }
    InportMapping Mapping() const;
    // 0 "ﾀｲﾄﾙ", 1 "ﾃﾞｰﾀ".
    int FirstIndex() const;
    void SetFirstIndex(int index);

    // ---- controls ----------------------------------------------------------------
    QLabel* Lb_TypeName = nullptr;
    QPushButton* Bt_Open = nullptr;
    QLabel* Lb_FileName = nullptr;
    QGroupBox* Rg_First = nullptr;
    QButtonGroup* Rg_FirstItems = nullptr; // ids 0 and 1
    QWidget* Pn_ENTLIST = nullptr;
    QComboBox* Cb_LETCCARD = nullptr;
    QComboBox* Cb_LCARNO = nullptr;
    QComboBox* Cb_LGROUPID = nullptr;
    QComboBox* Cb_LDRIVER = nullptr;
    QWidget* Pn_ENTGRUP = nullptr;
    QComboBox* Cb_GGROUPCD = nullptr;
    QComboBox* Cb_GGROUPNM = nullptr;
    QWidget* Pn_ENTDRVE = nullptr;
    QComboBox* Cb_DDRVERCD = nullptr;
    QComboBox* Cb_DDRVERNM = nullptr;
    QPushButton* Bt_Exec = nullptr;
    QPushButton* Bt_Cancel = nullptr;

private:
    QList<QComboBox*> visibleLists() const;
    void showFileName();
    void runImport();

    QSqlDatabase db_;
    QString table_;
    QString file_;
};

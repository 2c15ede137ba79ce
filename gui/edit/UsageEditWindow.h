// What the two usage-record edit windows share: the selection panel (period
// and range lists) and the after-fetch panel, the record grid with its
// navigator, row colours and key guard, the two ways of opening, and the
// CSV save. Each window adds its own columns, controls and actions.
#pragma once

#include "core/edit/EditColumns.h"
#include "core/edit/UsageRecords.h"
#include "gui/widgets/DatasetBinding.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;
class DataGrid;
class ProgramContext;
class RecordNavigator;

// "I" integer, "F" float, anything else text.
DbField::Kind FieldTypeOfLetter(const QString& letter);

// A query shown in an edit grid: the masked texts and alignments of a column
// list, and odd and even row colours (row 0 is record 1, an odd one).
class EditGridDataset : public DbDataset {
public:
    EditGridDataset(QObject* parent, const QList<EditColumn>& columns, const EditGridColours& colours);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    // A field's display text and alignment; invalid: the dataset's own.
    virtual QVariant fieldText(const QString& field, const QVariant& value) const;
    virtual QVariant fieldAlignment(const QString& field) const;

private:
    const QList<EditColumn>& columns_;
    const EditGridColours& colours_;
};

class UsageEditWindow : public QDialog {
    Q_OBJECT
public:
    // The texts and names that make one window of the two.
    struct Design {
        const char* objectName;
        const char* caption;        // after the main window's caption
        const char* guide;          // the line above the record grid
        const char* editField;      // the column the user edits
        QStringList columnLines;    // the column list
        const char* csvStem;        // the CSV file name before its time stamp
        const char* csvFilter;
    };

    ~UsageEditWindow() override;

    // Opens the window modally: "GETMAINT" lists the records of the last
    // fetch at once, any other mode shows the selection. Returns when the
    // window is closed.
    void Execute(const QString& mode);
    // Everything Execute does before showing the window.
    void Open(const QString& mode);
    QString Mode() const { return mode_; }

    // Builds and opens the record query from the criteria; false (after a
    // message) when a criterion or the database refused.
    virtual bool LoadRows() = 0;
    virtual void Bt_ReadSetClick();
    // Fills both combos of a range kind: "CARNO", "ETCCARD", "DRIVER",
    // "GROUP", "NOTE".
    virtual void LoadRangeCombo(const QString& kind);
    // Saves the listed records as CSV; the file name comes from saveFileDialog.
    void Bt_CSVClick();
    // Whether a key press in the record grid is swallowed: every key while
    // no record is listed, Ctrl+Delete, Insert, Down at the last record, and
    // Tab at the last record from a column after the editable one.
    bool Dg_USEHISTKeyDown(QKeyEvent* event);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The folder of the last CSV save (empty before one) and its file.
    QString CsvFolder() const { return csvFolder_; }
    QString LastCsvPath() const { return lastCsvPath_; }
    // Save dialog (parent, proposed full name, filter); empty when cancelled.
    std::function<QString(QWidget*, const QString&, const QString&)> saveFileDialog;

    // ---- controls ---------------------------------------------------------------
    QWidget* Pn_SelData = nullptr;
    QDateEdit* Dt_Date1 = nullptr;
    QDateEdit* Dt_Date2 = nullptr;
    QPushButton* Bt_ReadSet = nullptr;
    QTabWidget* Pg_InpRange = nullptr;
    QWidget* Tb_InpCARETC = nullptr;
    QWidget* Tb_InpOther = nullptr;
    QComboBox* Cb_CAR1 = nullptr; QComboBox* Cb_CAR2 = nullptr;
    QComboBox* Cb_ETC1 = nullptr; QComboBox* Cb_ETC2 = nullptr;
    QComboBox* Cb_DRV1 = nullptr; QComboBox* Cb_DRV2 = nullptr;
    QComboBox* Cb_GRP1 = nullptr; QComboBox* Cb_GRP2 = nullptr;
    QLabel* Lb_NOT = nullptr;
    QComboBox* Cb_NOT1 = nullptr; QComboBox* Cb_NOT2 = nullptr;
    QWidget* Pn_GetMaint = nullptr;
    QLabel* Lb_GDatTim = nullptr;
    DataGrid* Dg_USEHIST = nullptr;
    RecordNavigator* Nv_USEHIST = nullptr;
    QPushButton* Bt_CSV = nullptr;
    QPushButton* Bt_CLS = nullptr;

protected:
    UsageEditWindow(ProgramContext& main, const Design& design, QWidget* parent);

    // Closes the datasets and attaches them to the database for an opening.
    virtual void PrepareOpening() = 0;
    // The period and ranges of this window's selection, or of the main
    // window's with the last fetch's start time in the mode "GETMAINT".
    UsageSelection ReadSelection() const;
    // The fields of the column list; LOOKUP (its title and width taken from
    // its line) stands for the lookup column of its name.
    QList<DbField> RecordGridFields(const DbField& lookup) const;
    virtual QString ColumnTitle(const EditColumn& column) const { return column.title; }
    // Opens the record query afresh; false (after a message) when the
    // database refused, the grid then without columns.
    bool OpenRecords(const QList<DbField>& fields, const QString& sql, const QVariantMap& params);
    // A value in a CSV line.
    virtual QString CsvText(const QString& field, const QVariant& value) const;
    // Shows RECORDS in the record grid, with the navigator.
    void BindRecords(EditGridDataset* records);
    static void SetGridBackground(DataGrid* grid, const QColor& colour);
    // Puts WIDGET in the top area, right of the panels.
    void AddTopWidget(QWidget* widget);
    // An editable range combo without input method; and the code of its
    // text (empty for an empty text).
    QComboBox* NewRangeCombo(const char* name);
    static QString RangeComboCode(const QComboBox* combo);

    ProgramContext& main_;
    QList<EditColumn> columns_;
    EditGridColours colours_;
    // The range lists filled at an opening, in this order.
    QStringList rangeKinds_{QStringLiteral("CARNO"), QStringLiteral("ETCCARD"), QStringLiteral("DRIVER"),
                            QStringLiteral("GROUP"), QStringLiteral("NOTE")};
    QHBoxLayout* top_ = nullptr;         // the panels, then what the window adds
    QGridLayout* basicRanges_ = nullptr; // the rows of the first tab
    QHBoxLayout* bar_ = nullptr;         // the bottom bar

private:
    void BuildUi();
    QString CsvTargetFolder() const;
    QStringList CsvLines() const;

    Design design_;
    EditGridDataset* records_ = nullptr;
    QString mode_;
    QString csvFolder_;
    QString lastCsvPath_;
};

// The driver and allocation edit window DriverFlagEditor: lists usage records,
// lets the user change a record's driver, allocate a record to one of the
// three allocation flags by double click, shows how many records (and what
// amount) each flag holds, and saves the listed records as CSV.
#pragma once

#include <QColor>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class DbDataset;
class QAction;
class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;
class RecordNavigator;
class MainWindow;
class DataGrid;

// The caption of an allocation flag from its edit text: trimmed, padded and
// cut to 8 bytes, blank pairs made full-width blanks.
QString MaintFlagCaption(const QString& editText);

class DriverFlagEditor : public QDialog {
    Q_OBJECT
public:
    explicit DriverFlagEditor(MainWindow& main, QWidget* parent = nullptr);
    ~DriverFlagEditor() override;

    // Opens the window for MODE and shows it modally. "GETMAINT" lists the
    // rows of the last fetch at once; any other mode shows the selection.
    void Execute(const QString& mode);
    // Everything Execute does except showing the window.
    void Open(const QString& mode);

    // Selection panel.
    QWidget* Pn_SelData = nullptr;
    QDateEdit* Dt_Date1 = nullptr;
    QDateEdit* Dt_Date2 = nullptr;
    QPushButton* Bt_ReadSet = nullptr;
    QTabWidget* Pg_InpRange = nullptr;
    QComboBox* Cb_CAR1 = nullptr; QComboBox* Cb_CAR2 = nullptr;
    QComboBox* Cb_ETC1 = nullptr; QComboBox* Cb_ETC2 = nullptr;
    QComboBox* Cb_DRV1 = nullptr; QComboBox* Cb_DRV2 = nullptr;
    QComboBox* Cb_GRP1 = nullptr; QComboBox* Cb_GRP2 = nullptr;
    QLabel* Lb_NOT = nullptr;
    QComboBox* Cb_NOT1 = nullptr; QComboBox* Cb_NOT2 = nullptr;
    // After-fetch panel.
    QWidget* Pn_GetMaint = nullptr;
    QLabel* Lb_GDatTim = nullptr;
    // Grids and bottom bar.
    DataGrid* Dg_USEHIST = nullptr;
    DataGrid* Dg_SumHIST = nullptr;
    QAction* Mn_FRelease = nullptr;
    RecordNavigator* Nv_USEHIST = nullptr;
    QPushButton* Bt_CSV = nullptr;
    QPushButton* Bt_CLS = nullptr;

    DbDataset* Qr_USEHIST = nullptr;
    DbDataset* Qr_SumHIST = nullptr;
    DbDataset* Tb_ENTDRVE = nullptr;

    QString Mode() const { return mode_; }
    QString FlagCaption(int n) const { return flagCaptions_.value(n - 1); }
    QColor OddColor(bool summary) const { return summary ? sumOdd_ : selOdd_; }
    QColor EvenColor(bool summary) const { return summary ? sumEven_ : selEven_; }

    // Builds and opens the record query from the criteria, then the summary.
    // A criterion that cannot be read or a database error is reported and
    // leaves the grid empty.
    void LoadRows();
    // Re-runs the summary; a non-empty W (where text) builds a new statement.
    void LoadSummary(const QString& w);
    // Display text of a record-grid field (masks) and of a summary field.
    QString FieldGetText(const QString& field, const QVariant& value) const;
    QString SummaryFieldGetText(const QString& field, const QVariant& value) const;
    // Fills both combos of a range kind (CARNO, ETCCARD, DRIVER, GROUP, NOTE).
    void LoadRangeCombo(const QString& kind);

    // The field of the record-grid column last clicked.
    void Dg_USEHISTCellClick(const QString& field);
    QString ClickedField() const { return clickedField_; }
    // SENDER Mn_FRelease releases; otherwise allocates to the clicked flag.
    void Dg_USEHISTDblClick(QObject* sender);
    void Mn_FReleaseClick();
    // True when the key is swallowed.
    bool Dg_USEHISTKeyDown(QKeyEvent* event);
    void Bt_ReadSetClick() { LoadRows(); }
    void Bt_CSVClick();

    // The default CSV file name in FOLDER for now.
    static QString CsvFileName(const QString& folder);
    // Asks for the save name: (initial folder, proposed path) → chosen path
    // or the empty text. Tests put their own in place.
    std::function<QString(const QString&, const QString&)> SaveDialog;
    QString CsvFolder() const { return csvFolder_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ColumnLine {
        QString name;
        bool editable = false;
        QString title;
        int width = 10;
        QString type;
        QString mask;
        QString align;
    };

    void FormCreate();
    void buildUi();
    void readColours();
    void rebuildRecordColumns();
    void rebuildSummaryColumns();
    const ColumnLine* columnOf(const QString& field) const;
    QString titleOf(const ColumnLine& line) const;
    QString recordSql(const QString& w) const;
    QStringList csvLines() const;

    MainWindow& main_;
    QString mode_;
    QList<ColumnLine> columns_;
    QStringList flagCaptions_{QString(), QString(), QString()};
    QString clickedField_;
    QString csvFolder_;
    QString summarySql_;
    QVariantMap params_;
    QColor selOdd_, selEven_, sumOdd_, sumEven_;
};

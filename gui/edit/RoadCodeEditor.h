// The road-code edit window RoadCodeEditor: lists usage records (a chosen
// period and ranges, or the rows of the last fetch), lets the user correct
// their road code or pick a road name, re-runs the road inference over the
// listed rows and saves them as CSV.
#pragma once

#include "gui/edit/EditColumns.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
class DbDataset;
class MainWindow;
class DataGrid;
class RoadEditDataset;

class RoadCodeEditor : public QDialog {
    Q_OBJECT
public:
    explicit RoadCodeEditor(MainWindow& main, QWidget* parent = nullptr);
    ~RoadCodeEditor() override;

    // The column lines of this window.
    static const QStringList& EditColumnLines();

    // Opens the window modally: "GETMAINT" lists the rows of the last fetch,
    // any other mode the selection. Returns when the window is closed.
    void Execute(const QString& mode);
    // Everything Execute does before showing the window.
    void Open(const QString& mode);

    // ---- actions ----------------------------------------------------------------
    void Bt_ReadSetClick();
    void Ck_RDCXClick();
    // Builds and opens the record query; false (after a message) when the
    // criteria or the database refused.
    bool LoadRows();
    // Fills both combos of a range kind: "CARNO", "ETCCARD", "DRIVER",
    // "GROUP", "NOTE", "ROADCD".
    void LoadRangeCombo(const QString& kind);
    // Re-runs the road inference over the listed rows after a confirmation.
    void Bt_RDCXClick();
    // Saves the listed rows as CSV; the file name comes from saveFileDialog.
    void Bt_CSVClick();
    // Puts the current row in edit with this road code; the company follows
    // from ROADMAS. False when the row cannot be edited.
    bool SetRoadCode(const QString& code);

    // The statement of the last load and its parameters.
    QString LastSql() const { return lastSql_; }
    QString Mode() const { return mode_; }
    DbDataset* Records() const;
    QColor OddColour() const { return colours_.odd; }
    QColor EvenColour() const { return colours_.even; }
    // The file written by the last CSV save, empty when none.
    QString LastCsvPath() const { return lastCsvPath_; }

    // Save dialog (parent, proposed full name, filter); empty when cancelled.
    std::function<QString(QWidget*, const QString&, const QString&)> saveFileDialog;

    // ---- controls ---------------------------------------------------------------
    QWidget* Pn_SelData = nullptr;
    QWidget* Pn_GetMaint = nullptr;
    QDateEdit* Dt_Date1 = nullptr;
    QDateEdit* Dt_Date2 = nullptr;
    QPushButton* Bt_ReadSet = nullptr;
    QTabWidget* Pg_InpRange = nullptr;
    QWidget* Tb_InpCARETC = nullptr;
    QWidget* Tb_InpOther = nullptr;
    QComboBox* Cb_CAR1 = nullptr; QComboBox* Cb_CAR2 = nullptr;
    QComboBox* Cb_ETC1 = nullptr; QComboBox* Cb_ETC2 = nullptr;
    QComboBox* Cb_RDC1 = nullptr; QComboBox* Cb_RDC2 = nullptr;
    QCheckBox* Ck_RDCX = nullptr;
    QLineEdit* Ed_ICIN = nullptr;
    QLineEdit* Ed_ICOT = nullptr;
    QComboBox* Cb_DRV1 = nullptr; QComboBox* Cb_DRV2 = nullptr;
    QComboBox* Cb_GRP1 = nullptr; QComboBox* Cb_GRP2 = nullptr;
    QLabel* Lb_NOT = nullptr;
    QComboBox* Cb_NOT1 = nullptr; QComboBox* Cb_NOT2 = nullptr;
    QLabel* Lb_GDatTim = nullptr;
    DataGrid* Dg_USEHIST = nullptr;
    QToolButton* Bt_First = nullptr;
    QToolButton* Bt_Prior = nullptr;
    QToolButton* Bt_Next = nullptr;
    QToolButton* Bt_Last = nullptr;
    QPushButton* Bt_RDCX = nullptr;
    QPushButton* Bt_CSV = nullptr;
    QPushButton* Bt_CLS = nullptr;

    // The grid's key guard; public so that keys can be tried without a screen.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void buildUi();
    // Whether the key guard swallows this key press of the grid.
    bool Dg_USEHISTKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void applyColumns();
    QString csvFolder() const;

    MainWindow& main_;
    QList<EditColumn> columns_;
    EditGridColours colours_;
    RoadEditDataset* records_ = nullptr;
    DbDataset* roads_ = nullptr;
    QString mode_;
    QString lastSql_;
    QString csvFolder_;
    QString lastCsvPath_;
    bool bound_ = false;
};

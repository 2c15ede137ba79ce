// The totals-table window TFm_Output2: period, ranges, the allocation
// filter and up to three keys; the table itself is made by the core
// (RunTotalsTable) and printed, previewed or saved by the report frame.
#pragma once

#include "gui/reports/FlagFilter.h"

#include "core/reports/totals/TotalsTable.h"

#include <QDialog>

#include <array>

class MainWindow;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;
class ReportRunnerFrame;

class TotalsTableWindow : public QDialog {
    Q_OBJECT
public:
    explicit TotalsTableWindow(MainWindow& main, QWidget* parent = nullptr);
    ~TotalsTableWindow() override;

    ReportRunnerFrame* Fr_UPR21 = nullptr;
    QGroupBox* Gb_Print = nullptr;
    QDateEdit* Dt_Date1 = nullptr;
    QDateEdit* Dt_Date2 = nullptr;
    QComboBox *Cb_CAR1 = nullptr, *Cb_CAR2 = nullptr, *Cb_ETC1 = nullptr, *Cb_ETC2 = nullptr;
    QComboBox *Cb_DRV1 = nullptr, *Cb_DRV2 = nullptr, *Cb_GRP1 = nullptr, *Cb_GRP2 = nullptr;
    QComboBox *Cb_NOT1 = nullptr, *Cb_NOT2 = nullptr, *Cb_COP1 = nullptr, *Cb_COP2 = nullptr;
    QComboBox *Cb_ROD1 = nullptr, *Cb_ROD2 = nullptr;
    QLabel* Lb_NOT = nullptr;
    QWidget* Pn_Furi = nullptr;
    QRadioButton *Rb_FuriAll = nullptr, *Rb_FuriSel = nullptr;
    QCheckBox *Ck_FLAG1 = nullptr, *Ck_FLAG2 = nullptr, *Ck_FLAG3 = nullptr, *Ck_FLAGm = nullptr;
    QWidget* Pn_Keys = nullptr;
    QComboBox *Cb_KEY1 = nullptr, *Cb_KEY2 = nullptr, *Cb_KEY3 = nullptr;
    QLabel *Lb_KEY1_TXT = nullptr, *Lb_KEY2_TXT = nullptr, *Lb_KEY3_TXT = nullptr;
    QCheckBox *Ck_KEY1 = nullptr, *Ck_KEY2 = nullptr, *Ck_KEY3 = nullptr;
    QPushButton *Bt_PRN = nullptr, *Bt_PRV = nullptr, *Bt_CSV = nullptr, *Bt_CLS = nullptr;

    // Refreshes the printer, CSV folder, range lists, flag boxes and the
    // note caption, then shows the window modally.
    int Execute();
    // Builds the table and prints ("PRN"), previews ("PRV") or saves it
    // ("CSV"); the combos show the compacted keys afterwards. Errors are
    // shown, never thrown.
    void RunReport(const QString& mode);

    // The keys as the combos and boxes stand.
    reports::TotalsKeys Keys() const;
    // The period, ranges and allocation filter as the controls stand.
    reports::TotalsCriteria Criteria() const;

protected:
    void done(int r) override;

private:
    FlagFilter flagFilter() const;
    void buildUi();
    void FormCreate();
    void saveKeys();
    void Rb_FuriAllClick();
    void refreshRanges();
    std::array<QComboBox*, reports::kTotalsKeyCount> keyCombos() const { return {Cb_KEY1, Cb_KEY2, Cb_KEY3}; }
    std::array<QCheckBox*, reports::kTotalsKeyCount> keyBoxes() const { return {Ck_KEY1, Ck_KEY2, Ck_KEY3}; }

    MainWindow& main_;
    QList<reports::TotalsKeyChoice> choices_;
};

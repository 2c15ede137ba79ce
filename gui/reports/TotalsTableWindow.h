// The totals-table window TFm_Output2: period, ranges, the allocation
// filter and up to three keys; the table itself is made by the core
// (RunTotalsTable) and printed, previewed or saved by the report frame.
#pragma once

#include "gui/reports/ReportCriteriaPanel.h"

#include "core/reports/totals/TotalsTable.h"

#include <QDialog>

#include <array>

class ProgramContext;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;
class ReportRunnerFrame;

class TotalsTableWindow : public QDialog, public ReportCriteriaControls {
    Q_OBJECT
public:
    explicit TotalsTableWindow(ProgramContext& main, QWidget* parent = nullptr);
    ~TotalsTableWindow() override;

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
    void BuildUi();
    void FormCreate();
    void SaveKeys();
    void RefreshRanges();
    std::array<QComboBox*, reports::kTotalsKeyCount> KeyCombos() const { return {Cb_KEY1, Cb_KEY2, Cb_KEY3}; }
    std::array<QCheckBox*, reports::kTotalsKeyCount> KeyBoxes() const { return {Ck_KEY1, Ck_KEY2, Ck_KEY3}; }

    ProgramContext& main_;
    QList<reports::TotalsKeyChoice> choices_;
};

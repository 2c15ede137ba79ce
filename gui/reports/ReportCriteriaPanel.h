// What the output and totals-table windows both ask for: the printer row and,
// in the group box "出力の指定", the period, the seven ranges and the
// allocation-flag filter. Each window adds its own choices to the box.
#pragma once

#include "gui/reports/FlagFilter.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QRadioButton;
class ReportRunnerFrame;

// The panel's controls by the names the windows know them by; a window that
// shows the panel holds them too.
struct ReportCriteriaControls {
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

    FlagFilter flagFilter() const;
    // The fourteen range combos, "from" before "to", in the order of the rows.
    QList<QComboBox*> rangeCombos() const;
};

class ReportCriteriaPanel : public QWidget, public ReportCriteriaControls {
    Q_OBJECT
public:
    explicit ReportCriteriaPanel(QWidget* parent);

    // The grid of the group box: the period, ranges and filter take its
    // cell (0, 0); the window puts its own choices beside or below them.
    QGridLayout* boxLayout() const { return box_; }

private:
    QGridLayout* box_ = nullptr;
};

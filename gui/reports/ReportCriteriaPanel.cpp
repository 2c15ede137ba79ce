/*
 * Builds the criteria panel that report windows share. The top row holds the printer frame. Below
 * it, cell (0, 0) of the group box's grid holds a nested grid of from–to rows for the period and
 * seven ranges, with the allocation-flag filter underneath. The control pointers live in the
 * ReportCriteriaControls base, and flagFilter and rangeCombos hand them out by group.
 */
#include "gui/reports/ReportCriteriaPanel.h"

#include "gui/reports/ReportRunnerFrame.h"
#include "gui/widgets/DatePicker.h"
#include "gui/widgets/Named.h"
#include "gui/widgets/WindowLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

ReportCriteriaPanel::ReportCriteriaPanel(QWidget* parent) : QWidget(parent)
{
    auto* top = new QVBoxLayout(this);
    WindowLayout::Nested(top);

    auto* printerRow = new QHBoxLayout;
    WindowLayout::Nested(printerRow);
    printerRow->addWidget(new QLabel(QStringLiteral("ﾌﾟﾘﾝﾀｰ"), this));
    Fr_UPR21 = Named(new ReportRunnerFrame(this), "Fr_UPR21");
    printerRow->addWidget(Fr_UPR21);
    printerRow->addStretch();
    top->addLayout(printerRow);

    Gb_Print = Named(new QGroupBox(QStringLiteral("出力の指定"), this), "Gb_Print");
    top->addWidget(Gb_Print);
    box_ = new QGridLayout(Gb_Print);
    WindowLayout::Inner(box_);

    auto* criteria = new QGridLayout;
    WindowLayout::Nested(criteria);
    box_->addLayout(criteria, 0, 0, Qt::AlignTop);
    int row = 0;
    // This captures row by reference. Each call fills columns 0 to 3 with label, from, separator
    // and to, then advances the counter, so rows appear in call order.
    const auto pair = [&](QLabel* label, QWidget* from, QWidget* to) {
        criteria->addWidget(label, row, 0);
        criteria->addWidget(from, row, 1);
        criteria->addWidget(new QLabel(QStringLiteral("～"), Gb_Print), row, 2);
        criteria->addWidget(to, row, 3);
        ++row;
    };
    Dt_Date1 = Named(new DatePicker(Gb_Print), "Dt_Date1");
    Dt_Date2 = Named(new DatePicker(Gb_Print), "Dt_Date2");
    for (QDateEdit* d : {Dt_Date1, Dt_Date2}) {
        d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        d->setCalendarPopup(true);
    }
    pair(new QLabel(QStringLiteral("期間"), Gb_Print), Dt_Date1, Dt_Date2);
    // Left alignment keeps each date editor at its own width instead of stretching it across the
    // column that the wider combos set.
    criteria->setAlignment(Dt_Date1, Qt::AlignLeft);
    criteria->setAlignment(Dt_Date2, Qt::AlignLeft);

    // The lists are as wide whatever their entries: a long road name does
    // not widen the window.
    const auto range = [&](QLabel* label, QComboBox*& from, const char* fromName, QComboBox*& to, const char* toName) {
        from = Named(new QComboBox(Gb_Print), fromName);
        to = Named(new QComboBox(Gb_Print), toName);
        for (QComboBox* c : {from, to}) {
            c->setEditable(true);
            c->setMinimumContentsLength(22);
            c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        }
        pair(label, from, to);
    };
    const auto caption = [this](const char* text) { return new QLabel(QString::fromUtf8(text), Gb_Print); };
    range(caption("車両番号"), Cb_CAR1, "Cb_CAR1", Cb_CAR2, "Cb_CAR2");
    range(caption("ETC番号"), Cb_ETC1, "Cb_ETC1", Cb_ETC2, "Cb_ETC2");
    range(caption("ﾄﾞﾗｲﾊﾞｰ"), Cb_DRV1, "Cb_DRV1", Cb_DRV2, "Cb_DRV2");
    range(caption("ｸﾞﾙｰﾌﾟ"), Cb_GRP1, "Cb_GRP1", Cb_GRP2, "Cb_GRP2");
    Lb_NOT = Named(caption("(汎用項目)"), "Lb_NOT");
    // This is the only caption kept in a member, so it can still be reached after construction.
    range(Lb_NOT, Cb_NOT1, "Cb_NOT1", Cb_NOT2, "Cb_NOT2");
    range(caption("道路会社"), Cb_COP1, "Cb_COP1", Cb_COP2, "Cb_COP2");
    range(caption("道路名"), Cb_ROD1, "Cb_ROD1", Cb_ROD2, "Cb_ROD2");

    Pn_Furi = Named(new QWidget(Gb_Print), "Pn_Furi");
    auto* furi = new QHBoxLayout(Pn_Furi);
    WindowLayout::Nested(furi);
    furi->addWidget(new QLabel(QStringLiteral("振分抽出"), Pn_Furi));
    Rb_FuriAll = Named(new QRadioButton(QStringLiteral("全て"), Pn_Furi), "Rb_FuriAll");
    Rb_FuriSel = Named(new QRadioButton(QStringLiteral("選択"), Pn_Furi), "Rb_FuriSel");
    Ck_FLAG1 = Named(new QCheckBox(Pn_Furi), "Ck_FLAG1");
    Ck_FLAG2 = Named(new QCheckBox(Pn_Furi), "Ck_FLAG2");
    Ck_FLAG3 = Named(new QCheckBox(Pn_Furi), "Ck_FLAG3");
    Ck_FLAGm = Named(new QCheckBox(QStringLiteral("未処理"), Pn_Furi), "Ck_FLAGm");
    for (QWidget* w : std::initializer_list<QWidget*>{Rb_FuriAll, Rb_FuriSel, Ck_FLAG1, Ck_FLAG2, Ck_FLAG3, Ck_FLAGm})
        furi->addWidget(w);
    furi->addStretch();
    // The filter panel takes the row after the last range and spans all four columns.
    criteria->addWidget(Pn_Furi, row, 0, 1, 4);
    // The boxes take part only while 選択 is chosen.
    for (QRadioButton* r : {Rb_FuriAll, Rb_FuriSel})
        connect(r, &QRadioButton::clicked, this, [this] { EnableFlagBoxes(flagFilter()); });
}

FlagFilter ReportCriteriaControls::flagFilter() const
{
    return {Rb_FuriAll, Rb_FuriSel, {Ck_FLAG1, Ck_FLAG2, Ck_FLAG3}, Ck_FLAGm};
}

QList<QComboBox*> ReportCriteriaControls::rangeCombos() const
{
    // Index 2k is a range's from box and 2k+1 its to box. For example, index 4 is Cb_DRV1.
    return {Cb_CAR1, Cb_CAR2, Cb_ETC1, Cb_ETC2, Cb_DRV1, Cb_DRV2, Cb_GRP1,
            Cb_GRP2, Cb_NOT1, Cb_NOT2, Cb_COP1, Cb_COP2, Cb_ROD1, Cb_ROD2};
}

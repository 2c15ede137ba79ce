/*
 * Reads the main window's controls into core values at the moment they are called, keeping no
 * state of their own. PeriodAndRangesOf collects the period and the range bounds.
 * FetchRequestFromWindow builds on it, adding login, folders, layout and PDF choices and the
 * storing options from StoreOptionsFromWindow. GuardPeriodPickers connects both date pickers so
 * each change is passed through the period rules against today.
 */
#include "gui/main/FetchControls.h"

#include "core/base/Clock.h"
#include "gui/main/MainWindowUi.h"
#include "gui/main/MasterTablesBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>

UsageStoreOptions StoreOptionsFromWindow(const MainWindowUi& w)
{
    UsageStoreOptions o;
    // When none of the three radios is checked, defaultFlag keeps the value UsageStoreOptions
    // starts with.
    if (w.Rb_DFlag1->isChecked())
        o.defaultFlag = 1;
    else if (w.Rb_DFlag2->isChecked())
        o.defaultFlag = 2;
    else if (w.Rb_DFlag3->isChecked())
        o.defaultFlag = 3;
    o.driversAfresh = w.Ck_UDdrv->isChecked();
    o.flagsAfresh = w.Ck_UDflg->isChecked();
    o.inferRoads = w.Ck_AddRD->isChecked();
    return o;
}

UsageSelection PeriodAndRangesOf(const MainWindowUi& w)
{
    auto code = [](const QComboBox* c) {
        // An empty combo gives an empty code without asking RangeCode, so an unset bound stays
        // empty.
        return c->currentText().isEmpty() ? QString() : MasterTablesBinding::RangeCode(c);
    };
    auto trimmed = [](const QComboBox* c) { return c->currentText().trimmed(); };
    UsageSelection s;
    s.from = w.Dt_Date1->date();
    s.to = w.Dt_Date2->date();
    s.car1 = trimmed(w.Cb_CAR1);
    s.car2 = trimmed(w.Cb_CAR2);
    s.card1 = trimmed(w.Cb_ETC1);
    s.card2 = trimmed(w.Cb_ETC2);
    s.group1 = code(w.Cb_GRP1);
    s.group2 = code(w.Cb_GRP2);
    s.driver1 = code(w.Cb_DRV1);
    s.driver2 = code(w.Cb_DRV2);
    s.note1 = w.Cb_NOT1->currentText();
    s.note2 = w.Cb_NOT2->currentText();
    return s;
}

FetchRequest FetchRequestFromWindow(const MainWindowUi& w, bool exactCardGiven)
{
    const UsageSelection s = PeriodAndRangesOf(w);
    FetchRequest r;
    r.first = s.from;
    r.last = s.to;
    r.loginId = w.Cb_UIDOn->currentText().isEmpty() ? QString() : MasterTablesBinding::RangeCode(w.Cb_UIDOn);
    r.car = {s.car1, s.car2};
    r.card = {s.card1, s.card2};
    r.group = {s.group1, s.group2};
    r.driver = {s.driver1, s.driver2};
    r.note = {s.note1, s.note2};
    r.vehicleNo = w.Ed_CAROn->text();
    r.exactCardGiven = exactCardGiven;
    r.topUrl = w.Ed_URL->text();
    r.saveFolder = w.Ed_SaveD2->text();
    r.hyphenCar = w.Ck_OptCAR2->isChecked();
    r.hyphenCard = w.Ck_OptETC2->isChecked();
    r.extendedLayout = w.Rb_S_v25->isChecked();
    // The PDF folder is only filled when the PDF tab is shown and its box is checked; otherwise
    // pdfFolder stays empty.
    r.pdfWanted = w.IsTabShown(w.Tb_PDF) && w.Ck_PDFGet->isChecked();
    if (r.pdfWanted)
        r.pdfFolder = w.Ed_PDFSaveD->text();
    // Gives 1 or 2 for the checked radio, and 0 when neither is checked.
    r.editAfter = w.Rb_GetAMnt1->isChecked() ? 1 : w.Rb_GetAMnt2->isChecked() ? 2 : 0;
    r.store = StoreOptionsFromWindow(w);
    return r;
}

void GuardPeriodPickers(QDateEdit* first, QDateEdit* last, QObject* owner)
{
    // Each rule works on copies of both dates. Only a date the rule changed is written back, which
    // limits the setDate calls that would fire dateChanged and run a rule again.
    auto apply = [first, last](void (*rule)(QDate&, QDate&, const QDate&)) {
        QDate f = first->date(), l = last->date();
        rule(f, l, Clock::Today());
        if (f != first->date())
            first->setDate(f);
        if (l != last->date())
            last->setDate(l);
    };
    // Owner is the connection context, so both connections end when owner is destroyed.
    QObject::connect(first, &QDateEdit::dateChanged, owner, [apply] { apply(&FirstDayChanged); });
    QObject::connect(last, &QDateEdit::dateChanged, owner, [apply] { apply(&LastDayChanged); });
}

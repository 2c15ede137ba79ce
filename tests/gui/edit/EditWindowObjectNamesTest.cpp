// The two edit windows, opened from the main window's buttons, carry their
// own names and those of their controls, so that settings, tests and
// automation find them.
#include "gui/edit/UsageEditWindow.h"
#include "program/ProgramAssembly.h"

#include "support/EditWindowFixture.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

namespace {

struct Named {
    const char* name;
    const char* type;
};

// The controls both windows have.
const std::vector<Named> kShared = {
    {"Pn_SelData", "QWidget"},     {"Dt_Date1", "QDateEdit"},      {"Dt_Date2", "QDateEdit"},
    {"Bt_ReadSet", "QPushButton"}, {"Pg_InpRange", "QTabWidget"},  {"Tb_InpCARETC", "QWidget"},
    {"Tb_InpOther", "QWidget"},    {"Cb_CAR1", "QComboBox"},       {"Cb_CAR2", "QComboBox"},
    {"Cb_ETC1", "QComboBox"},      {"Cb_ETC2", "QComboBox"},       {"Cb_DRV1", "QComboBox"},
    {"Cb_DRV2", "QComboBox"},      {"Cb_GRP1", "QComboBox"},       {"Cb_GRP2", "QComboBox"},
    {"Lb_NOT", "QLabel"},          {"Cb_NOT1", "QComboBox"},       {"Cb_NOT2", "QComboBox"},
    {"Pn_GetMaint", "QWidget"},    {"Lb_GDatTim", "QLabel"},       {"Dg_USEHIST", "DataGrid"},
    {"Ds_USEHIST", "QAbstractItemModel"}, {"Bt_CSV", "QPushButton"}, {"Bt_CLS", "QPushButton"},
};

const std::vector<Named> kRoadOnly = {
    {"Cb_RDC1", "QComboBox"}, {"Cb_RDC2", "QComboBox"}, {"Ck_RDCX", "QCheckBox"},
    {"Ed_ICIN", "QLineEdit"}, {"Ed_ICOT", "QLineEdit"}, {"Bt_RDCX", "QPushButton"},
};

const std::vector<Named> kDriverOnly = {
    {"Dg_SumHIST", "DataGrid"}, {"Ds_SumHIST", "QAbstractItemModel"}, {"Mn_FRelease", "QAction"},
};

std::vector<Named> Joined(std::vector<Named> a, const std::vector<Named>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A window as the main window opens it: its button, its name, its controls
// and the other window's controls it must not have.
struct WindowCase {
    QPushButton* MainWindow::*button;
    const char* name;
    std::vector<Named> controls;
    std::vector<Named> absent;
};

class EditWindowNames : public EditWindowFixture {
protected:
    void SetUp() override
    {
        EditWindowFixture::SetUp();
        AssembleProgram(*main);
    }

    // Clicks BUTTON and hands the modal window it opens to CHECK, then
    // closes that window. False when no window opened.
    static bool whileOpen(QPushButton* button, const std::function<void(QDialog*)>& check)
    {
        bool seen = false;
        QTimer opened; // dropped with this call when no window ever runs it
        opened.setSingleShot(true);
        QObject::connect(&opened, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = true;
            check(dialog);
            dialog->reject();
        });
        opened.start(0);
        button->click();
        return seen;
    }
};

} // namespace

TEST_F(EditWindowNames, EachWindowAndControlFoundByName)
{
    const WindowCase windows[] = {
        {&MainWindow::Bt_Mant2, "TFm_MaintTr2", Joined(kShared, kRoadOnly), kDriverOnly},
        {&MainWindow::Bt_Maint, "TFm_MaintTrn", Joined(kShared, kDriverOnly), kRoadOnly},
    };
    for (const WindowCase& c : windows) {
        SCOPED_TRACE(c.name);
        const bool opened = whileOpen((*main).*c.button, [&](QDialog* w) {
            EXPECT_EQ(w->objectName(), U(c.name));
            EXPECT_EQ(main->findChild<QDialog*>(U(c.name)), w);
            auto* edit = qobject_cast<UsageEditWindow*>(w);
            ASSERT_NE(edit, nullptr);
            EXPECT_TRUE(edit->Mode().isEmpty()) << "the buttons open the selection";
            for (const Named& n : c.controls) {
                const QList<QObject*> found = w->findChildren<QObject*>(QLatin1String(n.name));
                ASSERT_EQ(found.size(), 1) << n.name;
                EXPECT_TRUE(found[0]->inherits(n.type)) << n.name << " is a " << found[0]->metaObject()->className();
            }
            for (const Named& n : c.absent)
                EXPECT_EQ(w->findChild<QObject*>(QLatin1String(n.name)), nullptr) << n.name;
        });
        EXPECT_TRUE(opened);
    }
}

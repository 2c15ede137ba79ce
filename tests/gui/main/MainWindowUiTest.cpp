#include "gui/main/MainWindowUi.h"
#include "gui/widgets/ByteLimit.h"
#include "gui/widgets/DataGrid.h"

#include "support/TestUtil.h"
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class Window : public QMainWindow, public MainWindowUi {
public:
    Window() { BuildControls(this); }
};

struct Named { const char* name; QObject* control; };

#define C(x) Named{#x, w.x}

std::vector<Named> AllControls(Window& w)
{
    return {
        C(Pg_Main), C(StatusBar1), C(Tb_ShareMain), C(Tb_Entry), C(Tb_RoadM), C(Tb_PDF), C(Tb_Proxy),
        C(Tb_Abort), C(Tb_Abort2), C(Tb_FreeMain),
        C(Lb_Date), C(Dt_Date1), C(Lb_DateFr), C(Dt_Date2), C(Lb_DateTx), C(Cb_UIDOn), C(Bt_ReLoadUID),
        C(Ed_CAROn), C(Lb_SMain1), C(Lb_SMain2),
        C(Lb_CAR), C(Lb_CARFr), C(Cb_CAR1), C(Cb_CAR2), C(Bt_ReLoadCAR),
        C(Lb_ETC), C(Lb_ETCFr), C(Cb_ETC1), C(Cb_ETC2), C(Bt_ReLoadETC),
        C(Lb_GRP), C(Lb_GRPFr), C(Cb_GRP1), C(Cb_GRP2), C(Bt_ReLoadGRP),
        C(Lb_DRV), C(Lb_DRVFr), C(Cb_DRV1), C(Cb_DRV2), C(Bt_ReLoadDRV),
        C(Lb_NOT), C(Lb_NOTFr), C(Cb_NOT1), C(Cb_NOT2), C(Bt_ReLoadNOT),
        C(Bt_Exec), C(Bt_Maint), C(Bt_Mant2), C(Bt_Output), C(Bt_Outpu2), C(Bt_Waribiki), C(Bt_Delete),
        C(Lb_DeleteTx), C(Bt_Close),
        C(Pn_SrvInfo), C(Ed_URL), C(Lx_Repdesign), C(Pn_FetchCarry), C(Ed_SaveD), C(Ck_OptCAR), C(Ck_OptETC),
        C(Lx_ID), C(Lx_ID2),
        C(Pg_Entry), C(Tb_EIDList), C(Tb_EntryL), C(Tb_EntryD), C(Tb_EntryG), C(Tb_Other),
        C(Dg_EIDLIST), C(Pn_EIDListM), C(Pn_EIDListB), C(Nv_EIDLIST), C(Cb_EIDLIST),
        C(Dg_ENTLIST), C(Pn_EntryLB), C(Nv_ENTLIST), C(Bt_InportL), C(Bt_AllDelL), C(Cb_EntCAR),
        C(Dg_ENTDRVE), C(Pn_EntryDB), C(Nv_ENTDRVE), C(Bt_InportD), C(Bt_AllDelD),
        C(Dg_ENTGRUP), C(Pn_EntryGB), C(Nv_ENTGRUP), C(Bt_InportG), C(Bt_AllDelG),
        C(Tv_Config), C(Pn_Cfg_Save), C(Pn_Cfg_Print), C(Pn_Cfg_FLAG), C(Pn_Cfg_Other), C(Bt_IniEdit),
        C(Ed_SaveD2), C(Bt_SaveD2), C(Ck_OptCAR2), C(Ck_OptETC2), C(Rb_S_v24), C(Rb_S_v25),
        C(Rb_P_v24), C(Rb_P_v25), C(Rb_P_v26), C(Rb_P_v27), C(Rb_P_DCL), C(Rb_P_DUL),
        C(Ed_FLAG1), C(Ed_FLAG2), C(Ed_FLAG3), C(Rb_DFlag1), C(Rb_DFlag2), C(Rb_DFlag3), C(Rb_DFlagN),
        C(Rb_GetAMnt0), C(Rb_GetAMnt1), C(Rb_GetAMnt2), C(Cb_NoteNm), C(Ed_MyAdd1), C(Ed_MyAdd2),
        C(Ed_MyName), C(Ck_UDdrv), C(Ck_UDflg), C(Ck_AddRD),
        C(Pg_RoadM), C(Tb_RDM_Corp), C(Tb_RDM_Road), C(Tb_RDM_IC), C(Tb_RDM_ORIC), C(Tb_RDM_Main),
        C(Dg_RDM_Corp), C(Dg_RDM_Road), C(Dg_RDM_IC), C(Dg_RDM_ORIC),
        C(Pn_RDM_CorpB), C(Pn_RDM_RoadB), C(Pn_RDM_ICB), C(Pn_RDM_ORICB),
        C(Nv_CORPMAS), C(Nv_ROADMAS), C(Nv_ICMAS), C(Nv_ORICMAS), C(Cb_CORPMAS), C(Cb_ROADMAS),
        C(Bt_MakeCSV_RD), C(Bt_DeleteRD), C(Bt_GetRdInfo), C(Lb_DoraPura),
        C(Ck_PDFGet), C(Lb_PDFSaveD), C(Ed_PDFSaveD), C(Bt_PDFSaveD), C(Bt_PDF_OpenDir),
        C(Lb_PDFSvLvl), C(Rb_PDFSvLvlN), C(Rb_PDFSvLvlD), C(Rb_PDFSvLvlC), C(Rb_PDFSvLvlE),
        C(Lb_PDFFn), C(Rb_PDFFnDC), C(Rb_PDFFnDE), C(Rb_PDFFnCD), C(Rb_PDFFnED), C(Ck_PDFFnIC), C(Lb_LinkAdobe),
        C(Ck_Proxy), C(Lb_P_Host), C(Ed_P_Host), C(Lb_P_HostTx), C(Lb_P_Port), C(Ed_P_Port),
        C(Lb_P_User), C(Ed_P_User), C(Lb_P_Pass), C(Ed_P_Pass), C(Lb_P_AuthTx),
        C(Pn_AbTitle), C(Im_Icon), C(Lb_PgmName), C(Lb_PgmVer), C(Lb_CopyR), C(Lb_DBServer), C(Panel3),
        C(Pn_AbLink), C(Lb_Link1), C(Lb_Link2), C(Lb_Link3), C(Lb_LinkFB),
        C(Pn_AbMySite), C(Lb_PgmSite), C(Lb_PgmMail), C(Bt_DispKitei),
        C(Pn_AboutT), C(Pn_AboutL), C(Pn_AboutR), C(Pn_AboutB), C(Pn_AboutBR), C(Bt_AbKitei),
    };
}

#undef C

} // namespace

TEST(MainWindowUi, EveryControlExistsUnderItsOwnName)
{
    Window w;
    for (const Named& n : AllControls(w)) {
        ASSERT_NE(n.control, nullptr) << n.name;
        EXPECT_EQ(n.control->objectName(), QLatin1String(n.name));
        // Every control belongs to this window.
        QObject* o = n.control;
        while (o && o != &w)
            o = o->parent();
        EXPECT_EQ(o, &w) << n.name;
    }
}

TEST(MainWindowUi, PagesInOrderWithCaptionsAndInitialVisibility)
{
    Window w;
    struct Row { QTabWidget* pages; QWidget* tab; const char* caption; bool shown; };
    const Row rows[] = {
        {w.Pg_Main, w.Tb_ShareMain, "メイン", true},
        {w.Pg_Main, w.Tb_Entry, "設定", true},
        {w.Pg_Main, w.Tb_RoadM, "設定(道路)", true},
        {w.Pg_Main, w.Tb_PDF, "利用証明書", false},
        {w.Pg_Main, w.Tb_Proxy, "Proxy", true},
        {w.Pg_Main, w.Tb_Abort, "About", true},
        {w.Pg_Main, w.Tb_Abort2, "(About)", false},
        {w.Pg_Main, w.Tb_FreeMain, "(Free)", false},
        {w.Pg_Entry, w.Tb_EIDList, "IDﾘｽﾄ", true},
        {w.Pg_Entry, w.Tb_EntryL, "ｶｰﾄﾞ番号/車番", true},
        {w.Pg_Entry, w.Tb_EntryD, "ﾄﾞﾗｲﾊﾞｰ", true},
        {w.Pg_Entry, w.Tb_EntryG, "ｸﾞﾙｰﾌﾟﾘｽﾄ", true},
        {w.Pg_Entry, w.Tb_Other, "その他", true},
        {w.Pg_RoadM, w.Tb_RDM_Corp, "道路会社", true},
        {w.Pg_RoadM, w.Tb_RDM_Road, "道路", true},
        {w.Pg_RoadM, w.Tb_RDM_IC, "料金所(I.C.)", true},
        {w.Pg_RoadM, w.Tb_RDM_ORIC, "料金所(未登録)", false},
        {w.Pg_RoadM, w.Tb_RDM_Main, "ﾃﾞｰﾀ取得", false},
    };
    int index[3] = {};
    for (const Row& r : rows) {
        const int k = r.pages == w.Pg_Main ? 0 : r.pages == w.Pg_Entry ? 1 : 2;
        const int i = index[k]++;
        EXPECT_EQ(r.pages->widget(i), r.tab) << r.caption;
        EXPECT_EQ(r.pages->tabText(i), U(r.caption));
        EXPECT_EQ(w.IsTabShown(r.tab), r.shown) << r.caption;
    }
    EXPECT_EQ(w.Pg_Main->count(), index[0]);
    EXPECT_EQ(w.Pg_Entry->count(), index[1]);
    EXPECT_EQ(w.Pg_RoadM->count(), index[2]);
    EXPECT_EQ(w.Pg_Main->currentWidget(), w.Tb_ShareMain);
    EXPECT_EQ(w.Pg_RoadM->currentWidget(), w.Tb_RDM_Corp);

    w.SetTabShown(w.Tb_PDF, true);
    EXPECT_TRUE(w.IsTabShown(w.Tb_PDF));
    w.SetTabShown(w.Tb_RDM_Main, true);
    EXPECT_TRUE(w.IsTabShown(w.Tb_RDM_Main));
    w.SetTabShown(w.Tb_Proxy, false);
    EXPECT_FALSE(w.IsTabShown(w.Tb_Proxy));
    // A widget that is no page of the three page controls.
    EXPECT_FALSE(w.IsTabShown(w.Bt_Exec));
}

TEST(MainWindowUi, RadioGroupsAreIndependent)
{
    Window w;
    const std::vector<std::vector<QRadioButton*>> groups = {
        {w.Rb_S_v24, w.Rb_S_v25},
        {w.Rb_P_v24, w.Rb_P_v25, w.Rb_P_v26, w.Rb_P_v27},
        {w.Rb_P_DCL, w.Rb_P_DUL},
        {w.Rb_DFlag1, w.Rb_DFlag2, w.Rb_DFlag3, w.Rb_DFlagN},
        {w.Rb_GetAMnt0, w.Rb_GetAMnt1, w.Rb_GetAMnt2},
        {w.Rb_PDFSvLvlN, w.Rb_PDFSvLvlD, w.Rb_PDFSvLvlC, w.Rb_PDFSvLvlE},
        {w.Rb_PDFFnDC, w.Rb_PDFFnDE, w.Rb_PDFFnCD, w.Rb_PDFFnED},
    };
    w.Rb_P_v24->setChecked(true);
    w.Rb_S_v25->setChecked(true);
    EXPECT_TRUE(w.Rb_P_v24->isChecked());

    // Each group in turn: checking one of its buttons leaves one checked
    // button in every other group.
    for (size_t g = 0; g < groups.size(); ++g) {
        for (const auto& other : groups)
            other.front()->setChecked(true);
        groups[g].back()->setChecked(true);
        for (size_t h = 0; h < groups.size(); ++h) {
            for (size_t b = 0; b < groups[h].size(); ++b) {
                const bool expected = h == g ? b + 1 == groups[h].size() : b == 0;
                EXPECT_EQ(groups[h][b]->isChecked(), expected)
                    << groups[h][b]->objectName().toStdString() << " after checking "
                    << groups[g].back()->objectName().toStdString();
            }
        }
    }
}

TEST(MainWindowUi, UncheckAllLeavesAGroupEmptyAndExclusive)
{
    Window w;
    w.Rb_P_v26->setChecked(true);
    MainWindowUi::UncheckAll(w.Gp_P_Fmt);
    for (QRadioButton* r : {w.Rb_P_v24, w.Rb_P_v25, w.Rb_P_v26, w.Rb_P_v27})
        EXPECT_FALSE(r->isChecked());
    w.Rb_P_v25->setChecked(true);
    w.Rb_P_v27->setChecked(true);
    EXPECT_FALSE(w.Rb_P_v25->isChecked());
}

TEST(MainWindowUi, ConfigTreeNodesCarryTheirPanelNumbers)
{
    Window w;
    const struct { const char* caption; int panel; QFrame* shown; } nodes[] = {
        {"CSVﾌｧｲﾙ", 1, w.Pn_Cfg_Save},
        {"印刷関連", 2, w.Pn_Cfg_Print},
        {"振分区分", 3, w.Pn_Cfg_FLAG},
        {"その他", 4, w.Pn_Cfg_Other},
    };
    ASSERT_EQ(w.Tv_Config->topLevelItemCount(), 4);
    // Selecting a node shows its panel, from the last node back to the first.
    for (int i = 3; i >= 0; --i) {
        QTreeWidgetItem* item = w.Tv_Config->topLevelItem(i);
        EXPECT_EQ(item->text(0), U(nodes[i].caption));
        EXPECT_EQ(item->data(0, Qt::UserRole).toInt(), nodes[i].panel);
        w.Tv_Config->setCurrentItem(item);
        for (const auto& n : nodes)
            EXPECT_EQ(n.shown->isHidden(), n.shown != nodes[i].shown) << nodes[i].caption;
    }
}

TEST(MainWindowUi, ShowConfigPanelShowsExactlyOne)
{
    Window w;
    QFrame* const panels[] = {w.Pn_Cfg_Save, w.Pn_Cfg_Print, w.Pn_Cfg_FLAG, w.Pn_Cfg_Other};
    auto shown = [&] {
        std::vector<int> v;
        for (int i = 0; i < 4; ++i)
            if (!panels[i]->isHidden())
                v.push_back(i + 1);
        return v;
    };
    EXPECT_EQ(shown(), std::vector<int>{1});
    for (int n : {3, 4, 2, 1}) {
        w.ShowConfigPanel(n);
        EXPECT_EQ(shown(), std::vector<int>{n});
    }
    w.ShowConfigPanel(2);
    for (int n : {0, 5, -1}) {
        w.ShowConfigPanel(n);
        EXPECT_EQ(shown(), std::vector<int>{2}) << n;
    }
}

TEST(MainWindowUi, EditLimits)
{
    Window w;
    const struct { QLineEdit* edit; int max; } edits[] = {
        {w.Ed_CAROn, 4},
        {w.Ed_FLAG1, 8}, {w.Ed_FLAG2, 8}, {w.Ed_FLAG3, 8},
        {w.Ed_MyAdd1, 30}, {w.Ed_MyAdd2, 30}, {w.Ed_MyName, 30},
    };
    // Limits in Windows-31J bytes, not characters.
    for (const auto& e : edits) {
        auto* limit = qobject_cast<const SjisByteLimit*>(e.edit->validator());
        ASSERT_NE(limit, nullptr) << e.edit->objectName().toStdString();
        EXPECT_EQ(limit->maxBytes(), e.max) << e.edit->objectName().toStdString();
    }
    EXPECT_EQ(w.Ed_P_Port->minimum(), 0);
    EXPECT_EQ(w.Ed_P_Port->maximum(), 65535);
    EXPECT_EQ(w.Ed_P_Port->value(), 0);
    for (QDateEdit* d : {w.Dt_Date1, w.Dt_Date2}) {
        EXPECT_EQ(d->displayFormat(), QStringLiteral("yyyy/MM/dd"));
        EXPECT_TRUE(d->calendarPopup());
    }
    // Range lists and the login list take typed text.
    for (QComboBox* c : {w.Cb_UIDOn, w.Cb_CAR1, w.Cb_CAR2, w.Cb_ETC1, w.Cb_ETC2, w.Cb_GRP1, w.Cb_GRP2,
                         w.Cb_DRV1, w.Cb_DRV2, w.Cb_NOT1, w.Cb_NOT2})
        EXPECT_TRUE(c->isEditable()) << c->objectName().toStdString();
}

TEST(MainWindowUi, FixedWindowWithHiddenCarriers)
{
    Window w;
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_EQ(w.height(), w.Pg_Main->height() + w.StatusBar1->height());
    EXPECT_EQ(w.Pg_Main->tabBar()->tabRect(0).width(), 90);

    for (QWidget* c : std::initializer_list<QWidget*>{w.Ed_URL, w.Lx_Repdesign, w.Ed_SaveD, w.Ck_OptCAR,
                                                      w.Ck_OptETC, w.Lx_ID, w.Lx_ID2, w.Bt_IniEdit})
        EXPECT_FALSE(c->isVisibleTo(&w)) << c->objectName().toStdString();
    EXPECT_TRUE(w.Bt_Exec->isVisible());

    w.StatusText(U("取得ﾃﾞｰﾀ件数 3件"));
    EXPECT_EQ(w.StatusText(), U("取得ﾃﾞｰﾀ件数 3件"));
}

TEST(MainWindowUi, GridsFillTheirTabsLessTheButtonPanels)
{
    Window w;
    w.SetTabShown(w.Tb_RDM_ORIC, true);
    w.show();
    struct Row { QWidget* outer; QWidget* tab; DataGrid* grid; std::vector<QWidget*> panels; };
    const Row rows[] = {
        {w.Tb_Entry, w.Tb_EIDList, w.Dg_EIDLIST, {w.Pn_EIDListM, w.Pn_EIDListB}},
        {w.Tb_Entry, w.Tb_EntryL, w.Dg_ENTLIST, {w.Pn_EntryLB}},
        {w.Tb_Entry, w.Tb_EntryD, w.Dg_ENTDRVE, {w.Pn_EntryDB}},
        {w.Tb_Entry, w.Tb_EntryG, w.Dg_ENTGRUP, {w.Pn_EntryGB}},
        {w.Tb_RoadM, w.Tb_RDM_Corp, w.Dg_RDM_Corp, {w.Pn_RDM_CorpB}},
        {w.Tb_RoadM, w.Tb_RDM_Road, w.Dg_RDM_Road, {w.Pn_RDM_RoadB}},
        {w.Tb_RoadM, w.Tb_RDM_IC, w.Dg_RDM_IC, {w.Pn_RDM_ICB}},
        {w.Tb_RoadM, w.Tb_RDM_ORIC, w.Dg_RDM_ORIC, {w.Pn_RDM_ORICB}},
    };
    for (const Row& r : rows) {
        w.Pg_Main->setCurrentWidget(r.outer);
        (r.outer == w.Tb_Entry ? w.Pg_Entry : w.Pg_RoadM)->setCurrentWidget(r.tab);
        QApplication::processEvents();
        int panels = 0;
        for (QWidget* p : r.panels)
            panels += p->height();
        const QString name = r.grid->objectName();
        EXPECT_EQ(r.grid->geometry(),
                  QRect(4, 4, r.tab->width() - 2 * 4, r.tab->height() - panels - 2 * 4))
            << name.toStdString();
        EXPECT_GT(r.grid->height(), 100) << name.toStdString();
    }
}

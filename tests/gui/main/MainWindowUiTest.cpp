// The main window's controls as BuildControls makes them: pages, groups,
// limits and geometry. Their names are checked with every other window's in
// ObjectNamesTest.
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

// Joins QMainWindow with MainWindowUi so that BuildControls fills a real top-level window; each
// test makes its own instance, so nothing a test checks, hides or selects carries over to the
// next.
class Window : public QMainWindow, public MainWindowUi {
public:
    Window() { BuildControls(this); }
};

} // namespace

// Walks a table of the three page controls' pages and checks each page's position, caption and
// starting visibility, then that SetTabShown can switch a page either way.
TEST(MainWindowUi, PagesInOrderWithCaptionsAndInitialVisibility)
{
    Window w;
    struct Row { QTabWidget* pages; QWidget* tab; const char* caption; bool shown; };
    // Rows for one page control are in page order. A hidden page still takes the next position, so
    // hiding a page leaves it in the control's page list.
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
    // Per-control counters that give each row the next position in its own page control. Any page
    // control other than Pg_Main or Pg_Entry is counted as Pg_RoadM.
    int index[3] = {};
    for (const Row& r : rows) {
        const int k = r.pages == w.Pg_Main ? 0 : r.pages == w.Pg_Entry ? 1 : 2;
        const int i = index[k]++;
        EXPECT_EQ(r.pages->widget(i), r.tab) << r.caption;
        EXPECT_EQ(r.pages->tabText(i), U(r.caption));
        // Visibility is checked apart from position: Tb_PDF is at position 3 of Pg_Main and starts
        // hidden.
        EXPECT_EQ(w.IsTabShown(r.tab), r.shown) << r.caption;
    }
    // After the loop each counter equals the number of rows for its control, so this also proves
    // that no control has a page the table does not list.
    EXPECT_EQ(w.Pg_Main->count(), index[0]);
    EXPECT_EQ(w.Pg_Entry->count(), index[1]);
    EXPECT_EQ(w.Pg_RoadM->count(), index[2]);
    EXPECT_EQ(w.Pg_Main->currentWidget(), w.Tb_ShareMain);
    EXPECT_EQ(w.Pg_RoadM->currentWidget(), w.Tb_RDM_Corp);

    // Switching hidden pages on and a shown page off proves that IsTabShown reports the current
    // state and not the state BuildControls set.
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
    // Checking a button in the second group does not uncheck one in the first, so the groups are
    // not one exclusive set.
    w.Rb_P_v24->setChecked(true);
    w.Rb_S_v25->setChecked(true);
    EXPECT_TRUE(w.Rb_P_v24->isChecked());

    // Each group in turn: checking one of its buttons leaves one checked
    // button in every other group.
    for (size_t g = 0; g < groups.size(); ++g) {
        // Each pass starts with every group on its first button, so a wrongly shared group shows
        // up as a lost first check.
        for (const auto& other : groups)
            other.front()->setChecked(true);
        groups[g].back()->setChecked(true);
        for (size_t h = 0; h < groups.size(); ++h) {
            for (size_t b = 0; b < groups[h].size(); ++b) {
                // In the group under test only its last button is checked; in every other group
                // only its first. For g = 1: Rb_P_v27 is checked, Rb_P_v24 to Rb_P_v26 are not,
                // and Rb_S_v24 stays checked.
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
    // UncheckAll is static and takes the group box, here Gp_P_Fmt, whose four buttons had Rb_P_v26
    // checked.
    MainWindowUi::UncheckAll(w.Gp_P_Fmt);
    for (QRadioButton* r : {w.Rb_P_v24, w.Rb_P_v25, w.Rb_P_v26, w.Rb_P_v27})
        EXPECT_FALSE(r->isChecked());
    // Once emptied, the group must still be exclusive: checking Rb_P_v27 after Rb_P_v25 has to
    // uncheck Rb_P_v25.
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
        // The node carries its panel number, 1 to 4, as Qt::UserRole data; these are the same
        // numbers ShowConfigPanel takes.
        EXPECT_EQ(item->data(0, Qt::UserRole).toInt(), nodes[i].panel);
        // Going from the last node to the first makes every selection a change, because panel 1 is
        // the one shown at the start.
        w.Tv_Config->setCurrentItem(item);
        // Exactly one of the four panels is not hidden, and it is the one for the selected node.
        for (const auto& n : nodes)
            EXPECT_EQ(n.shown->isHidden(), n.shown != nodes[i].shown) << nodes[i].caption;
    }
}

TEST(MainWindowUi, ShowConfigPanelShowsExactlyOne)
{
    Window w;
    QFrame* const panels[] = {w.Pn_Cfg_Save, w.Pn_Cfg_Print, w.Pn_Cfg_FLAG, w.Pn_Cfg_Other};
    // Collects the 1-based numbers of the panels that are not hidden, so an empty or multi-entry
    // result means zero or several panels are shown.
    auto shown = [&] {
        std::vector<int> v;
        for (int i = 0; i < 4; ++i)
            if (!panels[i]->isHidden())
                v.push_back(i + 1);
        return v;
    };
    EXPECT_EQ(shown(), std::vector<int>{1});
    // The order 3, 4, 2, 1 moves away from the shown panel on every call.
    for (int n : {3, 4, 2, 1}) {
        w.ShowConfigPanel(n);
        EXPECT_EQ(shown(), std::vector<int>{n});
    }
    w.ShowConfigPanel(2);
    // Numbers outside 1 to 4 are ignored and panel 2 stays the only one shown.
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
        // qobject_cast gives null when the edit has no validator or one of another type, and the
        // ASSERT stops the test there.
        auto* limit = qobject_cast<const SjisByteLimit*>(e.edit->validator());
        ASSERT_NE(limit, nullptr) << e.edit->objectName().toStdString();
        EXPECT_EQ(limit->maxBytes(), e.max) << e.edit->objectName().toStdString();
    }
    // The proxy port spin box covers 0 to 65535 and starts at 0.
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
    // Lets the shown window finish its layout before the sizes are read.
    QApplication::processEvents();
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    // The page control and status bar together fill the window height, so nothing else takes
    // vertical space.
    EXPECT_EQ(w.height(), w.Pg_Main->height() + w.StatusBar1->height());
    EXPECT_EQ(w.Pg_Main->tabBar()->tabRect(0).width(), 90);

    // isVisibleTo(&w) is false for these controls even though the window is shown, so they exist
    // but stay hidden from the user.
    for (QWidget* c : std::initializer_list<QWidget*>{w.Ed_URL, w.Lx_Repdesign, w.Ed_SaveD, w.Ck_OptCAR,
                                                      w.Ck_OptETC, w.Lx_ID, w.Lx_ID2, w.Bt_IniEdit})
        EXPECT_FALSE(c->isVisibleTo(&w)) << c->objectName().toStdString();
    EXPECT_TRUE(w.Bt_Exec->isVisible());

    // StatusText with an argument sets the status bar text; without one it reads the text back.
    w.StatusText(U("取得ﾃﾞｰﾀ件数 3件"));
    EXPECT_EQ(w.StatusText(), U("取得ﾃﾞｰﾀ件数 3件"));
}

TEST(MainWindowUi, GridsFillTheirTabsLessTheButtonPanels)
{
    Window w;
    // Tb_RDM_ORIC starts hidden, so it is shown first to make its grid reachable.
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
        // The outer page is selected before the inner one, so the inner page control is on screen
        // when it is laid out.
        w.Pg_Main->setCurrentWidget(r.outer);
        (r.outer == w.Tb_Entry ? w.Pg_Entry : w.Pg_RoadM)->setCurrentWidget(r.tab);
        QApplication::processEvents();
        int panels = 0;
        for (QWidget* p : r.panels)
            panels += p->height();
        const QString name = r.grid->objectName();
        // A 4-pixel margin on every side, with the button panels below the grid subtracted. For a
        // 600×400 tab with one 40-pixel panel: QRect(4, 4, 592, 348).
        EXPECT_EQ(r.grid->geometry(),
                  QRect(4, 4, r.tab->width() - 2 * 4, r.tab->height() - panels - 2 * 4))
            << name.toStdString();
        // Keeps a grid squeezed to nearly nothing from passing just because the sums match.
        EXPECT_GT(r.grid->height(), 100) << name.toStdString();
    }
}

// The main window and the windows it opens carry their given names as object
// names, so that automation finds every control by name alone; each control
// of the main window is the one its member holds.
#include "gui/edit/HistoryPurgeDialog.h"
#include "gui/fetch/StatementFetchWindow.h"
#include "gui/fetch/StoreProgressWindow.h"
#include "gui/main/ListImportDialog.h"
#include "gui/main/MainWindow.h"
#include "gui/reports/BillingWindow.h"
#include "gui/reports/ReportRunnerFrame.h"
#include "gui/widgets/DataGrid.h"
#include "platform/Fakes.h"

#include "support/ModalWindow.h"
#include "support/StartFolders.h"
#include "support/StartedMainWindow.h"
#include "support/TestUtil.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Check = bool (*)(const QObject*);
// Reports whether the object is a W or derives from one, by dynamic_cast, so a null object gives
// false. Because every control derives from QWidget, the kinds checked with Is<QWidget> ("tab
// sheet" and two of the "panel" lists) accept any widget at all; only the other kinds pin the
// class down.
template <class W>
bool Is(const QObject* o)
{
    return dynamic_cast<const W*>(o) != nullptr;
}

// A control by its given name and, in the main window, the member of
// MainWindowUi that holds it.
struct Control {
    using Member = QObject* (*)(MainWindowUi&);
    // The constructor is not explicit, so a braced list of string literals such as {"Bt_OK",
    // "Bt_Cancel"} becomes Controls with a null member. ExpectNames calls member only when it is
    // given a MainWindowUi, so such lists may only be checked without one.
    Control(const char* name, Member member = nullptr) : name(name), member(member) {}
    const char* name;
    Member member;
};

// The controls of one kind in one window.
struct Kind {
    // Called by ExpectNames only on a control found exactly once; what is the kind's word used in
    // the failure message.
    Check is;
    const char* what;
    std::vector<Control> controls;
};
using Names = std::vector<Kind>;

// Builds a Control whose name is the member's own spelling, turned into a string by the
// preprocessor, and whose member is a captureless lambda converted to the function pointer. For
// example, M(Bt_Exec) gives the name "Bt_Exec" and a function returning ui.Bt_Exec, so a member
// and its object name can only drift apart if the check fails. The macro is undefined right after
// the table.
#define M(x) Control(#x, [](MainWindowUi& ui) -> QObject* { return ui.x; })

// Every control of the main window: the one list of them.
const Names kMainWindow = {
    {Is<QTabWidget>, "page control", {M(Pg_Main), M(Pg_Entry), M(Pg_RoadM)}},
    {Is<QStatusBar>, "status bar", {M(StatusBar1)}},
    {Is<QWidget>, "tab sheet",
     {M(Tb_ShareMain), M(Tb_Entry), M(Tb_RoadM), M(Tb_PDF), M(Tb_Proxy), M(Tb_Abort), M(Tb_Abort2), M(Tb_FreeMain),
      M(Tb_EIDList), M(Tb_EntryL), M(Tb_EntryD), M(Tb_EntryG), M(Tb_Other), M(Tb_RDM_Corp), M(Tb_RDM_Road),
      M(Tb_RDM_IC), M(Tb_RDM_ORIC), M(Tb_RDM_Main)}},
    {Is<QDateEdit>, "date picker", {M(Dt_Date1), M(Dt_Date2)}},
    {Is<QLabel>, "label",
     {M(Lb_Date), M(Lb_DateFr), M(Lb_DateTx), M(Lb_SMain1), M(Lb_SMain2), M(Lb_CAR), M(Lb_CARFr), M(Lb_ETC),
      M(Lb_ETCFr), M(Lb_GRP), M(Lb_GRPFr), M(Lb_DRV), M(Lb_DRVFr), M(Lb_NOT), M(Lb_NOTFr), M(Lb_DeleteTx),
      M(Lb_DoraPura), M(Lb_PDFSaveD), M(Lb_PDFSvLvl), M(Lb_PDFFn), M(Lb_LinkAdobe), M(Lb_P_Host), M(Lb_P_HostTx),
      M(Lb_P_Port), M(Lb_P_User), M(Lb_P_Pass), M(Lb_P_AuthTx), M(Im_Icon), M(Lb_PgmName), M(Lb_PgmVer), M(Lb_CopyR),
      M(Lb_DBServer), M(Lb_Link1), M(Lb_Link2), M(Lb_Link3), M(Lb_LinkFB), M(Lb_PgmSite), M(Lb_PgmMail)}},
    {Is<QComboBox>, "combo box",
     {M(Cb_UIDOn), M(Cb_CAR1), M(Cb_CAR2), M(Cb_ETC1), M(Cb_ETC2), M(Cb_GRP1), M(Cb_GRP2), M(Cb_DRV1), M(Cb_DRV2),
      M(Cb_NOT1), M(Cb_NOT2), M(Cb_EIDLIST), M(Cb_EntCAR), M(Cb_NoteNm), M(Cb_CORPMAS), M(Cb_ROADMAS)}},
    {Is<QPushButton>, "button",
     {M(Bt_ReLoadUID), M(Bt_ReLoadCAR), M(Bt_ReLoadETC), M(Bt_ReLoadGRP), M(Bt_ReLoadDRV), M(Bt_ReLoadNOT), M(Bt_Exec),
      M(Bt_Maint), M(Bt_Mant2), M(Bt_Output), M(Bt_Outpu2), M(Bt_Waribiki), M(Bt_Delete), M(Bt_Close), M(Bt_InportL),
      M(Bt_AllDelL), M(Bt_InportD), M(Bt_AllDelD), M(Bt_InportG), M(Bt_AllDelG), M(Bt_IniEdit), M(Bt_SaveD2),
      M(Bt_MakeCSV_RD), M(Bt_DeleteRD), M(Bt_GetRdInfo), M(Bt_PDFSaveD), M(Bt_PDF_OpenDir), M(Bt_DispKitei),
      M(Bt_AbKitei)}},
    {Is<QLineEdit>, "edit",
     {M(Ed_CAROn), M(Ed_URL), M(Ed_SaveD), M(Ed_SaveD2), M(Ed_FLAG1), M(Ed_FLAG2), M(Ed_FLAG3), M(Ed_MyAdd1),
      M(Ed_MyAdd2), M(Ed_MyName), M(Ed_PDFSaveD), M(Ed_P_Host), M(Ed_P_User), M(Ed_P_Pass)}},
    {Is<QSpinBox>, "number edit", {M(Ed_P_Port)}},
    {Is<QListWidget>, "list box", {M(Lx_Repdesign), M(Lx_ID), M(Lx_ID2)}},
    {Is<QCheckBox>, "check box",
     {M(Ck_OptCAR), M(Ck_OptETC), M(Ck_OptCAR2), M(Ck_OptETC2), M(Ck_UDdrv), M(Ck_UDflg), M(Ck_AddRD), M(Ck_PDFGet),
      M(Ck_PDFFnIC), M(Ck_Proxy)}},
    {Is<QRadioButton>, "radio button",
     {M(Rb_S_v24), M(Rb_S_v25), M(Rb_P_v24), M(Rb_P_v25), M(Rb_P_v26), M(Rb_P_v27), M(Rb_P_DCL), M(Rb_P_DUL),
      M(Rb_DFlag1), M(Rb_DFlag2), M(Rb_DFlag3), M(Rb_DFlagN), M(Rb_GetAMnt0), M(Rb_GetAMnt1), M(Rb_GetAMnt2),
      M(Rb_PDFSvLvlN), M(Rb_PDFSvLvlD), M(Rb_PDFSvLvlC), M(Rb_PDFSvLvlE), M(Rb_PDFFnDC), M(Rb_PDFFnDE), M(Rb_PDFFnCD),
      M(Rb_PDFFnED)}},
    {Is<DataGrid>, "data grid",
     {M(Dg_EIDLIST), M(Dg_ENTLIST), M(Dg_ENTDRVE), M(Dg_ENTGRUP), M(Dg_RDM_Corp), M(Dg_RDM_Road), M(Dg_RDM_IC),
      M(Dg_RDM_ORIC)}},
    {Is<RecordNavigator>, "record navigator",
     {M(Nv_EIDLIST), M(Nv_ENTLIST), M(Nv_ENTDRVE), M(Nv_ENTGRUP), M(Nv_CORPMAS), M(Nv_ROADMAS), M(Nv_ICMAS),
      M(Nv_ORICMAS)}},
    {Is<QTreeWidget>, "tree", {M(Tv_Config)}},
    {Is<QFrame>, "panel",
     {M(Pn_SrvInfo), M(Pn_FetchCarry), M(Pn_EIDListM), M(Pn_EIDListB), M(Pn_EntryLB), M(Pn_EntryDB), M(Pn_EntryGB),
      M(Pn_Cfg_Save), M(Pn_Cfg_Print), M(Pn_Cfg_FLAG), M(Pn_Cfg_Other), M(Pn_RDM_CorpB), M(Pn_RDM_RoadB), M(Pn_RDM_ICB),
      M(Pn_RDM_ORICB), M(Pn_AbTitle), M(Panel3), M(Pn_AbLink), M(Pn_AbMySite), M(Pn_AboutT), M(Pn_AboutL), M(Pn_AboutR),
      M(Pn_AboutB), M(Pn_AboutBR)}},
};

#undef M

// The tables of the other windows give bare names only, so they carry no members and are checked
// without a MainWindowUi.
const Names kTermsOfUse = {
    {Is<QLabel>, "label", {"Lb_Title", "Lb_Guide"}},
    {Is<QPlainTextEdit>, "memo", {"Mm_Kyodaku"}},
    {Is<QPushButton>, "button", {"Bt_OK", "Bt_Cancel"}},
};

const Names kListImport = {
    {Is<QLabel>, "label", {"Lb_TypeName", "Lb_FileName"}},
    {Is<QPushButton>, "button", {"Bt_Open", "Bt_Exec", "Bt_Cancel"}},
    {Is<QGroupBox>, "radio box", {"Rg_First"}},
    {Is<QWidget>, "panel", {"Pn_ENTLIST", "Pn_ENTGRUP", "Pn_ENTDRVE"}},
    {Is<QComboBox>, "combo box",
     {"Cb_LETCCARD", "Cb_LCARNO", "Cb_LGROUPID", "Cb_LDRIVER", "Cb_GGROUPCD", "Cb_GGROUPNM", "Cb_DDRVERCD",
      "Cb_DDRVERNM"}},
};

const Names kHistoryPurge = {
    {Is<QSpinBox>, "number edit", {"Ed_Year", "Ed_Month"}},
    {Is<QCheckBox>, "check box", {"Ck_BakupCSV"}},
    {Is<QPushButton>, "button", {"Bt_REF", "Bt_DEL", "Bt_CLS"}},
};

const Names kBilling = {
    {Is<ReportRunnerFrame>, "report frame", {"Fr_UPR21"}},
    {Is<QComboBox>, "combo box", {"Cb_Printers"}},
    {Is<QSpinBox>, "number edit", {"Ed_Year", "Ed_Month"}},
    {Is<QCheckBox>, "check box", {"Ck_ETCFmt"}},
    {Is<QPushButton>, "button", {"Bt_PRN", "Bt_PRV", "Bt_CSV", "Bt_CLS"}},
};

const Names kTotalsTable = {
    {Is<ReportRunnerFrame>, "report frame", {"Fr_UPR21"}},
    {Is<QGroupBox>, "group box", {"Gb_Print"}},
    {Is<QDateEdit>, "date edit", {"Dt_Date1", "Dt_Date2"}},
    {Is<QComboBox>, "combo box",
     {"Cb_Printers", "Cb_CAR1", "Cb_CAR2", "Cb_ETC1", "Cb_ETC2", "Cb_DRV1", "Cb_DRV2", "Cb_GRP1", "Cb_GRP2", "Cb_NOT1",
      "Cb_NOT2", "Cb_COP1", "Cb_COP2", "Cb_ROD1", "Cb_ROD2", "Cb_KEY1", "Cb_KEY2", "Cb_KEY3"}},
    {Is<QLabel>, "label", {"Lb_NOT", "Lb_KEY1_TXT", "Lb_KEY2_TXT", "Lb_KEY3_TXT"}},
    {Is<QWidget>, "panel", {"Pn_Furi", "Pn_Keys"}},
    {Is<QRadioButton>, "radio button", {"Rb_FuriAll", "Rb_FuriSel"}},
    {Is<QCheckBox>, "check box", {"Ck_FLAG1", "Ck_FLAG2", "Ck_FLAG3", "Ck_FLAGm", "Ck_KEY1", "Ck_KEY2", "Ck_KEY3"}},
    {Is<QPushButton>, "button", {"Bt_PRN", "Bt_PRV", "Bt_CSV", "Bt_CLS"}},
};

const Names kStatementFetch = {
    {Is<QLabel>, "label", {"Lb_MSG1", "Lb_MSG2"}},
    {Is<QProgressBar>, "gauge", {"Gauge1"}},
    {Is<QToolButton>, "button", {"Bt_Cancel"}},
};

const Names kStoreProgress = {
    {Is<QLabel>, "label", {"Lb_MSG1", "Lb_MSG2"}},
    {Is<QProgressBar>, "gauge", {"ProgressBar1"}},
};

// The widgets called NAME that belong to WINDOW itself, not to a window
// of its own inside it.
QList<QWidget*> Owned(QWidget* window, const QString& name)
{
    // findChildren searches at every depth, and the windows opened by the main window are its
    // children, so their controls would be found too. ListImportDialog has its own Bt_Exec, for
    // example; without the window() filter, Owned(main window, "Bt_Exec") would return two widgets
    // and the count check would fail.
    QList<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>(name))
        if (w->window() == window)
            out << w;
    return out;
}

// WINDOW is called WINDOWNAME; each name of NAMES is on exactly one control
// of its kind; no other control of the window carries a name of that style.
// With UI, each control is the one its member holds.
void ExpectNames(QWidget* window, const char* windowName, const Names& names, MainWindowUi* ui = nullptr)
{
    // An ASSERT in a void helper returns from ExpectNames only; the test goes on, but no name of
    // this window is checked.
    ASSERT_NE(window, nullptr) << windowName;
    EXPECT_EQ(window->objectName().toStdString(), windowName);
    QStringList listed;
    for (const Kind& k : names) {
        for (const Control& c : k.controls) {
            // Every listed name is gathered before the scan below, which needs the complete list
            // of one window.
            listed << U(c.name);
            const QList<QWidget*> found = Owned(window, U(c.name));
            // Zero hits means a missing or misspelt name; two or more mean the name is on several
            // controls of this window.
            EXPECT_EQ(found.size(), 1) << windowName << ": " << c.name;
            // The size test comes first, so the kind check and the index into found run only when
            // exactly one control matched; a missing control therefore gives one failure, not a
            // bad index.
            EXPECT_TRUE(found.size() != 1 || k.is(found[0])) << windowName << ": " << c.name << " is no " << k.what;
            // With ui, the found widget must be the very pointer its member holds, not just a
            // widget of the same name.
            EXPECT_TRUE(!ui || found.size() != 1 || c.member(*ui) == found[0])
                << windowName << ": " << c.name << " is not the control its member holds";
        }
    }
    // A name with a kind prefix that is not listed is a misspelt one.
    static const QRegularExpression prefixed(QStringLiteral("^[A-Z][a-z]{1,2}_"));
    // The pattern is a capital, one or two small letters and an underscore: "Bt_", "Lb_", "Im_"
    // and "Fr_" match, while "TFm_Main" (two capitals), "Panel3" and "Gauge1" do not. A widget
    // with such a prefix that is missing from the list therefore fails here.
    for (QWidget* w : window->findChildren<QWidget*>(prefixed)) {
        // Controls of a child window are checked against that window's own list, not this one.
        if (w->window() != window)
            continue;
        EXPECT_TRUE(listed.contains(w->objectName())) << windowName << ": unexpected " << w->objectName().toStdString();
    }
}


// The fixture provides the started main window as w and the platform fakes as fakes.
class ObjectNames : public StartedMainWindow {};

} // namespace

TEST_F(ObjectNames, MainWindowAndEveryControl)
{
    // The main window is passed both as the window and as its MainWindowUi, so each listed control
    // must also be the one its member holds.
    ExpectNames(w.get(), "TFm_Main", kMainWindow, w.get());
}

TEST_F(ObjectNames, WindowsOpenedByTheMainWindowsButtons)
{
    // names refers to the tables above, which live for the whole run. Two buttons open the same
    // TFm_Kitei window, so that window is checked twice.
    const struct {
        QAbstractButton* button;
        const char* window;
        const char* close;
        const Names& names;
    } cases[] = {
        {w->Bt_DispKitei, "TFm_Kitei", "Bt_OK", kTermsOfUse},
        {w->Bt_AbKitei, "TFm_Kitei", "Bt_OK", kTermsOfUse},
        {w->Bt_InportL, "TFm_Inport", "Bt_Cancel", kListImport},
        {w->Bt_Delete, "TFm_Delete", "Bt_CLS", kHistoryPurge},
        {w->Bt_Waribiki, "TFm_Waribiki", "Bt_CLS", kBilling},
        {w->Bt_Outpu2, "TFm_Output2", "Bt_CLS", kTotalsTable},
    };
    for (const auto& c : cases) {
        // The button's name labels any failure inside the loop, and TFm_Kitei appears in two
        // cases.
        SCOPED_TRACE(c.button->objectName().toStdString());
        int seen = 0;
        // The callback counts its calls, so a window that never opens fails on seen instead of
        // passing with no names checked. close names the button that ends each window.
        const QString opened = OpenModal(c.button, c.close, [&](QWidget* modal) {
            ++seen;
            ExpectNames(modal, c.window, c.names);
        });
        EXPECT_EQ(opened.toStdString(), c.window);
        EXPECT_EQ(seen, 1);
        // No modal window may remain open, so each case starts from the main window alone.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // None of the close buttons may end the main window.
    EXPECT_FALSE(w->EndRequested());
}

// Test fails as soon as the callback's checks fail, not only when all have run.
TEST_F(ObjectNames, WindowsOfTheFetchRunAreFoundByName)
{
    // Made hidden at start and shown only while a fetch runs.
    auto* webGet = w->findChild<QWidget*>(U("TFm_WebGet"), Qt::FindDirectChildrenOnly);
    // findChild gives null when the name is missing; the cast then gives null too, and the ASSERT
    // in ExpectNames stops that window's checks.
    EXPECT_NE(dynamic_cast<StatementFetchWindow*>(webGet), nullptr);
    ExpectNames(webGet, "TFm_WebGet", kStatementFetch);
    auto* dtaCnv = w->findChild<QWidget*>(U("TFm_DtaCnv"), Qt::FindDirectChildrenOnly);
    EXPECT_NE(dynamic_cast<StoreProgressWindow*>(dtaCnv), nullptr);
    ExpectNames(dtaCnv, "TFm_DtaCnv", kStoreProgress);
    // The windows opened by buttons live as long as the main window.
    EXPECT_NE(dynamic_cast<ListImportDialog*>(w->findChild<QWidget*>(U("TFm_Inport"))), nullptr);
    EXPECT_NE(dynamic_cast<HistoryPurgeDialog*>(w->findChild<QWidget*>(U("TFm_Delete"))), nullptr);
}

TEST_F(ObjectNames, BillingWindowIsMadeHiddenAndCaptionedAfterTheMainWindow)
{
    // The window exists before its button is clicked, so it can be checked while still hidden.
    auto* billing = w->findChild<BillingWindow*>(U("TFm_Waribiki"));
    ASSERT_NE(billing, nullptr);
    EXPECT_FALSE(billing->isVisible());
    // The caption is the main window's caption with a fixed suffix, so it follows any change to
    // the main caption.
    EXPECT_EQ(billing->windowTitle(), w->windowTitle() + U(" = 請求額算出"));
    const QString opened = OpenModal(w->Bt_Waribiki, "Bt_CLS", [&](QWidget* modal) {
        EXPECT_EQ(modal, billing);
        // The frame shows the platform's printers; the card option stays hidden.
        EXPECT_EQ(billing->Fr_UPR21->Cb_Printers->count(), fakes.printers->list.size());
        // The check runs inside the callback, so the option stays hidden even while the window is
        // shown.
        EXPECT_FALSE(billing->Ck_ETCFmt->isVisible());
    });
    EXPECT_EQ(opened, U("TFm_Waribiki"));
    EXPECT_FALSE(w->EndRequested());
}

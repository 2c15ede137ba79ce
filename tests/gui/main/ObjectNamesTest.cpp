// The main window and the windows it opens carry their given names as object
// names, so that automation finds every control by name alone.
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
template <class W>
bool Is(const QObject* o)
{
    return dynamic_cast<const W*>(o) != nullptr;
}

// The controls of one kind in one window.
struct Kind {
    Check is;
    const char* what;
    std::vector<const char*> names;
};
using Names = std::vector<Kind>;

const Names kMainWindow = {
    {Is<QTabWidget>, "page control", {"Pg_Main", "Pg_Entry", "Pg_RoadM"}},
    {Is<QStatusBar>, "status bar", {"StatusBar1"}},
    {Is<QWidget>, "tab sheet",
     {"Tb_ShareMain", "Tb_Entry", "Tb_RoadM", "Tb_PDF", "Tb_Proxy", "Tb_Abort", "Tb_Abort2", "Tb_FreeMain",
      "Tb_EIDList", "Tb_EntryL", "Tb_EntryD", "Tb_EntryG", "Tb_Other", "Tb_RDM_Corp", "Tb_RDM_Road", "Tb_RDM_IC",
      "Tb_RDM_ORIC", "Tb_RDM_Main"}},
    {Is<QDateEdit>, "date picker", {"Dt_Date1", "Dt_Date2"}},
    {Is<QLabel>, "label",
     {"Lb_Date", "Lb_DateFr", "Lb_DateTx", "Lb_SMain1", "Lb_SMain2", "Lb_CAR", "Lb_CARFr", "Lb_ETC", "Lb_ETCFr",
      "Lb_GRP", "Lb_GRPFr", "Lb_DRV", "Lb_DRVFr", "Lb_NOT", "Lb_NOTFr", "Lb_DeleteTx", "Lb_DoraPura",
      "Lb_PDFSaveD", "Lb_PDFSvLvl", "Lb_PDFFn", "Lb_LinkAdobe", "Lb_P_Host", "Lb_P_HostTx", "Lb_P_Port",
      "Lb_P_User", "Lb_P_Pass", "Lb_P_AuthTx", "Im_Icon", "Lb_PgmName", "Lb_PgmVer", "Lb_CopyR", "Lb_DBServer",
      "Lb_Link1", "Lb_Link2", "Lb_Link3", "Lb_LinkFB", "Lb_PgmSite", "Lb_PgmMail"}},
    {Is<QComboBox>, "combo box",
     {"Cb_UIDOn", "Cb_CAR1", "Cb_CAR2", "Cb_ETC1", "Cb_ETC2", "Cb_GRP1", "Cb_GRP2", "Cb_DRV1", "Cb_DRV2",
      "Cb_NOT1", "Cb_NOT2", "Cb_EIDLIST", "Cb_EntCAR", "Cb_NoteNm", "Cb_CORPMAS", "Cb_ROADMAS"}},
    {Is<QPushButton>, "button",
     {"Bt_ReLoadUID", "Bt_ReLoadCAR", "Bt_ReLoadETC", "Bt_ReLoadGRP", "Bt_ReLoadDRV", "Bt_ReLoadNOT", "Bt_Exec",
      "Bt_Maint", "Bt_Mant2", "Bt_Output", "Bt_Outpu2", "Bt_Waribiki", "Bt_Delete", "Bt_Close", "Bt_InportL",
      "Bt_AllDelL", "Bt_InportD", "Bt_AllDelD", "Bt_InportG", "Bt_AllDelG", "Bt_IniEdit", "Bt_SaveD2",
      "Bt_MakeCSV_RD", "Bt_DeleteRD", "Bt_GetRdInfo", "Bt_PDFSaveD", "Bt_PDF_OpenDir", "Bt_DispKitei",
      "Bt_AbKitei"}},
    {Is<QLineEdit>, "edit",
     {"Ed_CAROn", "Ed_URL", "Ed_SaveD", "Ed_SaveD2", "Ed_FLAG1", "Ed_FLAG2", "Ed_FLAG3", "Ed_MyAdd1", "Ed_MyAdd2",
      "Ed_MyName", "Ed_PDFSaveD", "Ed_P_Host", "Ed_P_User", "Ed_P_Pass"}},
    {Is<QSpinBox>, "number edit", {"Ed_P_Port"}},
    {Is<QListWidget>, "list box", {"Lx_Repdesign", "Lx_ID", "Lx_ID2"}},
    {Is<QCheckBox>, "check box",
     {"Ck_OptCAR", "Ck_OptETC", "Ck_OptCAR2", "Ck_OptETC2", "Ck_UDdrv", "Ck_UDflg", "Ck_AddRD", "Ck_PDFGet",
      "Ck_PDFFnIC", "Ck_Proxy"}},
    {Is<QRadioButton>, "radio button",
     {"Rb_S_v24", "Rb_S_v25", "Rb_P_v24", "Rb_P_v25", "Rb_P_v26", "Rb_P_v27", "Rb_P_DCL", "Rb_P_DUL", "Rb_DFlag1",
      "Rb_DFlag2", "Rb_DFlag3", "Rb_DFlagN", "Rb_GetAMnt0", "Rb_GetAMnt1", "Rb_GetAMnt2", "Rb_PDFSvLvlN",
      "Rb_PDFSvLvlD", "Rb_PDFSvLvlC", "Rb_PDFSvLvlE", "Rb_PDFFnDC", "Rb_PDFFnDE", "Rb_PDFFnCD", "Rb_PDFFnED"}},
    {Is<DataGrid>, "data grid",
     {"Dg_EIDLIST", "Dg_ENTLIST", "Dg_ENTDRVE", "Dg_ENTGRUP", "Dg_RDM_Corp", "Dg_RDM_Road", "Dg_RDM_IC",
      "Dg_RDM_ORIC"}},
    {Is<RecordNavigator>, "record navigator",
     {"Nv_EIDLIST", "Nv_ENTLIST", "Nv_ENTDRVE", "Nv_ENTGRUP", "Nv_CORPMAS", "Nv_ROADMAS", "Nv_ICMAS",
      "Nv_ORICMAS"}},
    {Is<QTreeWidget>, "tree", {"Tv_Config"}},
    {Is<QFrame>, "panel",
     {"Pn_SrvInfo", "Pn_FetchCarry", "Pn_EIDListM", "Pn_EIDListB", "Pn_EntryLB", "Pn_EntryDB", "Pn_EntryGB",
      "Pn_Cfg_Save", "Pn_Cfg_Print", "Pn_Cfg_FLAG", "Pn_Cfg_Other", "Pn_RDM_CorpB", "Pn_RDM_RoadB", "Pn_RDM_ICB",
      "Pn_RDM_ORICB", "Pn_AbTitle", "Panel3", "Pn_AbLink", "Pn_AbMySite", "Pn_AboutT", "Pn_AboutL", "Pn_AboutR",
      "Pn_AboutB", "Pn_AboutBR"}},
};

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
    QList<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>(name))
        if (w->window() == window)
            out << w;
    return out;
}

// WINDOW is called WINDOWNAME; each name of NAMES is on exactly one control
// of its kind; no other control of the window carries a name of that style.
void ExpectNames(QWidget* window, const char* windowName, const Names& names)
{
    ASSERT_NE(window, nullptr) << windowName;
    EXPECT_EQ(window->objectName().toStdString(), windowName);
    QStringList listed;
    for (const Kind& k : names) {
        for (const char* name : k.names) {
            listed << U(name);
            const QList<QWidget*> found = Owned(window, U(name));
            EXPECT_EQ(found.size(), 1) << windowName << ": " << name;
            EXPECT_TRUE(found.size() != 1 || k.is(found[0])) << windowName << ": " << name << " is no " << k.what;
        }
    }
    // A name with a kind prefix that is not listed is a misspelt one.
    static const QRegularExpression prefixed(QStringLiteral("^[A-Z][a-z]{1,2}_"));
    for (QWidget* w : window->findChildren<QWidget*>(prefixed)) {
        if (w->window() != window)
            continue;
        EXPECT_TRUE(listed.contains(w->objectName())) << windowName << ": unexpected " << w->objectName().toStdString();
    }
}


class ObjectNames : public StartedMainWindow {};

} // namespace

TEST_F(ObjectNames, MainWindowAndEveryControl)
{
    ExpectNames(w.get(), "TFm_Main", kMainWindow);
}

TEST_F(ObjectNames, WindowsOpenedByTheMainWindowsButtons)
{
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
        SCOPED_TRACE(c.button->objectName().toStdString());
        int seen = 0;
        const QString opened = OpenModal(c.button, c.close, [&](QWidget* modal) {
            ++seen;
            ExpectNames(modal, c.window, c.names);
        });
        EXPECT_EQ(opened.toStdString(), c.window);
        EXPECT_EQ(seen, 1);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_FALSE(w->EndRequested());
}

TEST_F(ObjectNames, WindowsOfTheFetchRunAreFoundByName)
{
    // Made hidden at start and shown only while a fetch runs.
    auto* webGet = w->findChild<QWidget*>(U("TFm_WebGet"), Qt::FindDirectChildrenOnly);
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
    auto* billing = w->findChild<BillingWindow*>(U("TFm_Waribiki"));
    ASSERT_NE(billing, nullptr);
    EXPECT_FALSE(billing->isVisible());
    EXPECT_EQ(billing->windowTitle(), w->windowTitle() + U(" = 請求額算出"));
    const QString opened = OpenModal(w->Bt_Waribiki, "Bt_CLS", [&](QWidget* modal) {
        EXPECT_EQ(modal, billing);
        // The frame shows the platform's printers; the card option stays hidden.
        EXPECT_EQ(billing->Fr_UPR21->Cb_Printers->count(), fakes.printers->list.size());
        EXPECT_FALSE(billing->Ck_ETCFmt->isVisible());
    });
    EXPECT_EQ(opened, U("TFm_Waribiki"));
    EXPECT_FALSE(w->EndRequested());
}

// The controls of the main window and their fixed layout. A plain base class:
// the main window derives from QMainWindow and from this, calls
// BuildControls(this) once in its constructor and then reaches every control
// by its member pointer. Nothing here touches the database or the settings;
// what the controls hold is loaded by the window afterwards.
//
// Every control carries its member's name as its object name, and the window
// is TFm_Main (the other windows are TFm_ followed by their short name), so
// that settings, tests and automation find them. How the names read:
//
// Prefixes (the kind of control)
//   Bt_ button          Cb_ combo box       Ck_ check box       Dg_ data grid
//   Dt_ date picker     Ed_ edit or spin    Gp_ radio group     Im_ image
//   Lb_ label           Lx_ list box        Mm_ memo            Nv_ record navigator
//   Pg_ page control    Pn_ panel           Rb_ radio button    Rg_ radio box
//   Tb_ tab sheet       Tv_ tree            Tbl_ master-table dataset
// A few carry no prefix: StatusBar1, Panel3, Gauge1, ProgressBar1.
//
// Abbreviations
//   CAR vehicle number          ETC ETC card number         GRP, GRUP group
//   DRV, DRVE driver            NOT note (the free item)    UID service login id
//   EID service login list      ENT registered lists        RDM road master
//   CORP road company           ROAD road                   IC toll gate
//   ORIC toll-gate name not yet in the road master          Fr the "~" of a range
//   Tx hint text                ReLoad reload a range list  SaveD save folder
//   Opt hyphen option           S_ CSV file format          P_ print (proxy on Tb_Proxy)
//   FLAG allocation flag        DFlag default flag          GetAMnt edit after a fetch
//   UD reset on refetch         AddRD add road names        MyAdd, MyName the user
//   SvLvl folder level          Fn file name                Cfg settings panel
//   Maint, Mant2 edit windows   Outpu2 totals output        Waribiki discount billing
//   Kitei terms of use          Abort, Abort2 About tabs    Inport list import
//   Srv service                 Repdesign report designs    DoraPura road-information site
//   SMain main-tab guide        Pgm the program             FB database engine
#pragma once

#include "gui/widgets/DatePicker.h"
#include "gui/widgets/RecordNavigator.h"

#include <QString>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMainWindow;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QTreeWidget;
class DataGrid;

class MainWindowUi {
public:
    MainWindowUi() = default;
    virtual ~MainWindowUi() = default;
    MainWindowUi(const MainWindowUi&) = delete;
    MainWindowUi& operator=(const MainWindowUi&) = delete;

    // Creates every control on WINDOW with its caption, hint and limits and
    // lays them out; the window becomes fixed-size and centred.
    void BuildControls(QMainWindow* window);

    // Shows the settings panel with the number the tree carries (1 to 4) and
    // hides the other three; any other number changes nothing.
    void ShowConfigPanel(int n);

    // Tab visibility for the pages of Pg_Main, Pg_Entry and Pg_RoadM.
    void SetTabShown(QWidget* tab, bool shown);
    bool IsTabShown(QWidget* tab) const;

    // The text of the status bar's one panel.
    void StatusText(const QString& text);
    QString StatusText() const;

    // Radio groups that start with none checked cannot be cleared by
    // unchecking the checked button; this clears one.
    static void UncheckAll(QButtonGroup* group);

    // Window frame.
    QTabWidget* Pg_Main = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QWidget* Tb_ShareMain = nullptr;
    QWidget* Tb_Entry = nullptr;
    QWidget* Tb_RoadM = nullptr;
    QWidget* Tb_PDF = nullptr;
    QWidget* Tb_Proxy = nullptr;
    QWidget* Tb_Abort = nullptr;
    QWidget* Tb_Abort2 = nullptr;
    QWidget* Tb_FreeMain = nullptr;

    // Main tab: period, login, vehicle number.
    QLabel* Lb_Date = nullptr;
    DatePicker* Dt_Date1 = nullptr;
    QLabel* Lb_DateFr = nullptr;
    DatePicker* Dt_Date2 = nullptr;
    QLabel* Lb_DateTx = nullptr;
    QComboBox* Cb_UIDOn = nullptr;
    QPushButton* Bt_ReLoadUID = nullptr;
    QLineEdit* Ed_CAROn = nullptr;

    // Main tab: ranges.
    QLabel* Lb_SMain1 = nullptr;
    QLabel* Lb_SMain2 = nullptr;
    QLabel* Lb_CAR = nullptr; QLabel* Lb_CARFr = nullptr;
    QComboBox* Cb_CAR1 = nullptr; QComboBox* Cb_CAR2 = nullptr;
    QPushButton* Bt_ReLoadCAR = nullptr;
    QLabel* Lb_ETC = nullptr; QLabel* Lb_ETCFr = nullptr;
    QComboBox* Cb_ETC1 = nullptr; QComboBox* Cb_ETC2 = nullptr;
    QPushButton* Bt_ReLoadETC = nullptr;
    QLabel* Lb_GRP = nullptr; QLabel* Lb_GRPFr = nullptr;
    QComboBox* Cb_GRP1 = nullptr; QComboBox* Cb_GRP2 = nullptr;
    QPushButton* Bt_ReLoadGRP = nullptr;
    QLabel* Lb_DRV = nullptr; QLabel* Lb_DRVFr = nullptr;
    QComboBox* Cb_DRV1 = nullptr; QComboBox* Cb_DRV2 = nullptr;
    QPushButton* Bt_ReLoadDRV = nullptr;
    QLabel* Lb_NOT = nullptr; QLabel* Lb_NOTFr = nullptr;
    QComboBox* Cb_NOT1 = nullptr; QComboBox* Cb_NOT2 = nullptr;
    QPushButton* Bt_ReLoadNOT = nullptr;

    // Main tab: button bar.
    QPushButton* Bt_Exec = nullptr;
    QPushButton* Bt_Maint = nullptr;
    QPushButton* Bt_Mant2 = nullptr;
    QPushButton* Bt_Output = nullptr;
    QPushButton* Bt_Outpu2 = nullptr;
    QPushButton* Bt_Waribiki = nullptr;
    QPushButton* Bt_Delete = nullptr;
    QLabel* Lb_DeleteTx = nullptr;
    QPushButton* Bt_Close = nullptr;

    // Main tab: the two panels never shown. The first carries the service
    // address and the built-in report designs, the second the fetch run's
    // hidden carriers.
    QFrame* Pn_SrvInfo = nullptr;
    QLineEdit* Ed_URL = nullptr;
    QListWidget* Lx_Repdesign = nullptr;
    QFrame* Pn_FetchCarry = nullptr;
    QLineEdit* Ed_SaveD = nullptr;
    QCheckBox* Ck_OptCAR = nullptr;
    QCheckBox* Ck_OptETC = nullptr;
    QListWidget* Lx_ID = nullptr;
    QListWidget* Lx_ID2 = nullptr;

    // Settings tab and its pages.
    QTabWidget* Pg_Entry = nullptr;
    QWidget* Tb_EIDList = nullptr;
    QWidget* Tb_EntryL = nullptr;
    QWidget* Tb_EntryD = nullptr;
    QWidget* Tb_EntryG = nullptr;
    QWidget* Tb_Other = nullptr;

    DataGrid* Dg_EIDLIST = nullptr;
    QFrame* Pn_EIDListM = nullptr;      // notice on shortened card numbers
    QFrame* Pn_EIDListB = nullptr;
    RecordNavigator* Nv_EIDLIST = nullptr;
    QComboBox* Cb_EIDLIST = nullptr;

    DataGrid* Dg_ENTLIST = nullptr;
    QFrame* Pn_EntryLB = nullptr;
    RecordNavigator* Nv_ENTLIST = nullptr;
    QPushButton* Bt_InportL = nullptr;
    QPushButton* Bt_AllDelL = nullptr;
    QComboBox* Cb_EntCAR = nullptr;

    DataGrid* Dg_ENTDRVE = nullptr;
    QFrame* Pn_EntryDB = nullptr;
    RecordNavigator* Nv_ENTDRVE = nullptr;
    QPushButton* Bt_InportD = nullptr;
    QPushButton* Bt_AllDelD = nullptr;

    DataGrid* Dg_ENTGRUP = nullptr;
    QFrame* Pn_EntryGB = nullptr;
    RecordNavigator* Nv_ENTGRUP = nullptr;
    QPushButton* Bt_InportG = nullptr;
    QPushButton* Bt_AllDelG = nullptr;

    // Settings page "その他": tree, four panels at one place, hidden button.
    QTreeWidget* Tv_Config = nullptr;
    QFrame* Pn_Cfg_Save = nullptr;
    QFrame* Pn_Cfg_Print = nullptr;
    QFrame* Pn_Cfg_FLAG = nullptr;
    QFrame* Pn_Cfg_Other = nullptr;
    QPushButton* Bt_IniEdit = nullptr;

    QLineEdit* Ed_SaveD2 = nullptr;
    QPushButton* Bt_SaveD2 = nullptr;
    QCheckBox* Ck_OptCAR2 = nullptr;
    QCheckBox* Ck_OptETC2 = nullptr;
    QRadioButton* Rb_S_v24 = nullptr;
    QRadioButton* Rb_S_v25 = nullptr;

    QRadioButton* Rb_P_v24 = nullptr;
    QRadioButton* Rb_P_v25 = nullptr;
    QRadioButton* Rb_P_v26 = nullptr;
    QRadioButton* Rb_P_v27 = nullptr;
    QRadioButton* Rb_P_DCL = nullptr;
    QRadioButton* Rb_P_DUL = nullptr;

    QLineEdit* Ed_FLAG1 = nullptr;
    QLineEdit* Ed_FLAG2 = nullptr;
    QLineEdit* Ed_FLAG3 = nullptr;
    QRadioButton* Rb_DFlag1 = nullptr;
    QRadioButton* Rb_DFlag2 = nullptr;
    QRadioButton* Rb_DFlag3 = nullptr;
    QRadioButton* Rb_DFlagN = nullptr;

    QRadioButton* Rb_GetAMnt0 = nullptr;
    QRadioButton* Rb_GetAMnt1 = nullptr;
    QRadioButton* Rb_GetAMnt2 = nullptr;
    QComboBox* Cb_NoteNm = nullptr;
    QLineEdit* Ed_MyAdd1 = nullptr;
    QLineEdit* Ed_MyAdd2 = nullptr;
    QLineEdit* Ed_MyName = nullptr;
    QCheckBox* Ck_UDdrv = nullptr;
    QCheckBox* Ck_UDflg = nullptr;
    QCheckBox* Ck_AddRD = nullptr;

    // One button group per radio group, so that groups never interfere.
    QButtonGroup* Gp_S_Fmt = nullptr;       // Rb_S_v24, Rb_S_v25
    QButtonGroup* Gp_P_Fmt = nullptr;       // Rb_P_v24 .. Rb_P_v27
    QButtonGroup* Gp_P_Line = nullptr;      // Rb_P_DCL, Rb_P_DUL
    QButtonGroup* Gp_DFlag = nullptr;       // Rb_DFlag1 .. Rb_DFlagN
    QButtonGroup* Gp_GetAMnt = nullptr;     // Rb_GetAMnt0 .. Rb_GetAMnt2
    QButtonGroup* Gp_PDFSvLvl = nullptr;    // Rb_PDFSvLvlN/D/C/E
    QButtonGroup* Gp_PDFFn = nullptr;       // Rb_PDFFnDC/DE/CD/ED

    // Road-master tab.
    QTabWidget* Pg_RoadM = nullptr;
    QWidget* Tb_RDM_Corp = nullptr;
    QWidget* Tb_RDM_Road = nullptr;
    QWidget* Tb_RDM_IC = nullptr;
    QWidget* Tb_RDM_ORIC = nullptr;
    QWidget* Tb_RDM_Main = nullptr;
    DataGrid* Dg_RDM_Corp = nullptr;
    DataGrid* Dg_RDM_Road = nullptr;
    DataGrid* Dg_RDM_IC = nullptr;
    DataGrid* Dg_RDM_ORIC = nullptr;
    QFrame* Pn_RDM_CorpB = nullptr;
    QFrame* Pn_RDM_RoadB = nullptr;
    QFrame* Pn_RDM_ICB = nullptr;
    QFrame* Pn_RDM_ORICB = nullptr;
    RecordNavigator* Nv_CORPMAS = nullptr;
    RecordNavigator* Nv_ROADMAS = nullptr;
    RecordNavigator* Nv_ICMAS = nullptr;
    RecordNavigator* Nv_ORICMAS = nullptr;
    QComboBox* Cb_CORPMAS = nullptr;
    QComboBox* Cb_ROADMAS = nullptr;
    QPushButton* Bt_MakeCSV_RD = nullptr;
    QPushButton* Bt_DeleteRD = nullptr;
    QPushButton* Bt_GetRdInfo = nullptr;
    QLabel* Lb_DoraPura = nullptr;

    // Usage-certificate tab. The three captions are shown and hidden with
    // the choices they name.
    QCheckBox* Ck_PDFGet = nullptr;
    QLabel* Lb_PDFSaveD = nullptr;
    QLineEdit* Ed_PDFSaveD = nullptr;
    QPushButton* Bt_PDFSaveD = nullptr;
    QPushButton* Bt_PDF_OpenDir = nullptr;
    QLabel* Lb_PDFSvLvl = nullptr;
    QRadioButton* Rb_PDFSvLvlN = nullptr;
    QRadioButton* Rb_PDFSvLvlD = nullptr;
    QRadioButton* Rb_PDFSvLvlC = nullptr;
    QRadioButton* Rb_PDFSvLvlE = nullptr;
    QLabel* Lb_PDFFn = nullptr;
    QRadioButton* Rb_PDFFnDC = nullptr;
    QRadioButton* Rb_PDFFnDE = nullptr;
    QRadioButton* Rb_PDFFnCD = nullptr;
    QRadioButton* Rb_PDFFnED = nullptr;
    QCheckBox* Ck_PDFFnIC = nullptr;
    QLabel* Lb_LinkAdobe = nullptr;

    // Proxy tab. The captions and hint labels follow Ck_Proxy with the edits.
    QCheckBox* Ck_Proxy = nullptr;
    QLabel* Lb_P_Host = nullptr;
    QLineEdit* Ed_P_Host = nullptr;
    QLabel* Lb_P_HostTx = nullptr;
    QLabel* Lb_P_Port = nullptr;
    QSpinBox* Ed_P_Port = nullptr;
    QLabel* Lb_P_User = nullptr;
    QLineEdit* Ed_P_User = nullptr;
    QLabel* Lb_P_Pass = nullptr;
    QLineEdit* Ed_P_Pass = nullptr;
    QLabel* Lb_P_AuthTx = nullptr;

    // About tab.
    QFrame* Pn_AbTitle = nullptr;
    QLabel* Im_Icon = nullptr;
    QLabel* Lb_PgmName = nullptr;
    QLabel* Lb_PgmVer = nullptr;
    QLabel* Lb_CopyR = nullptr;
    QLabel* Lb_DBServer = nullptr;
    QFrame* Panel3 = nullptr;
    QFrame* Pn_AbLink = nullptr;
    QLabel* Lb_Link1 = nullptr;
    QLabel* Lb_Link2 = nullptr;
    QLabel* Lb_Link3 = nullptr;
    QLabel* Lb_LinkFB = nullptr;
    QFrame* Pn_AbMySite = nullptr;
    QLabel* Lb_PgmSite = nullptr;
    QLabel* Lb_PgmMail = nullptr;
    QPushButton* Bt_DispKitei = nullptr;

    // Second About layout (debug mode).
    QFrame* Pn_AboutT = nullptr;
    QFrame* Pn_AboutL = nullptr;
    QFrame* Pn_AboutR = nullptr;
    QFrame* Pn_AboutB = nullptr;
    QFrame* Pn_AboutBR = nullptr;
    QPushButton* Bt_AbKitei = nullptr;

private:
    void BuildMainTab();
    void BuildEntryTab();
    void BuildConfigPanels();
    void BuildRoadTab();
    void BuildPdfTab();
    void BuildProxyTab();
    void BuildAboutTabs();
    QTabWidget* OwnerOf(QWidget* tab) const;

    QLabel* statusPanel_ = nullptr;
};

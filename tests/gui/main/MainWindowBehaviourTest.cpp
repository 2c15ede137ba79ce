/*
 * Tests for MainWindowBehaviour, run against a real MainWindow whose platform services are
 * replaced by fakes. The fixture builds the window inside a temporary home with a Documents folder
 * and turns off the first-activation start-up. It keeps a pointer to the window's behaviour and
 * redirects its endProgram seam, so an exit is recorded in a list instead of quitting the process.
 * Tests act through QTest clicks, key presses and sent focus events, or through seams they replace
 * with recording lambdas. They then check the window's widgets, the notifier's messages and
 * answers, the shell's opened targets and the settings file. A few tests call the free rules
 * ProxySettingProblem, ColorFromBgr and TabColorsFor directly.
 */
#include "gui/main/MainWindowBehaviour.h"
#include "core/masters/DiscountNames.h"
#include "gui/main/MasterTablesBinding.h"
#include "gui/main/TermsOfUseDialog.h"
#include "gui/main/MainWindow.h"
#include "core/settings/Ini.h"
#include "platform/Fakes.h"

#include "support/TestDb.h"
#include "support/TestUtil.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <algorithm>

#include <functional>
#include <memory>

namespace {

using Kind = platform::Notifier::Kind;
using Buttons = platform::Notifier::Buttons;
using Answer = platform::Notifier::Answer;

// A main window as the program makes it (with "/PDF", so that every tab can
// be reached), its behaviour, and what the behaviour's seams were asked.
class MainWindowBehaviourTest : public ::testing::Test {
protected:
    // Fake folders, notifier, shell and marker that tests configure and inspect; as the first
    // member it is destroyed last, after the window and the temporary directory.
    platform::ScopedFakes fakes;
    // Stands in for the user's home; the window's program path is also placed under it, in "bin".
    QTemporaryDir tmp;
    // The program's data folder under the fake Documents; SetUp does not create it, so tests that
    // write settings before a restart make it with mkpath first.
    QString data;
    std::unique_ptr<MainWindow> w;
    // Non-owning; it is cleared before every reset of w so it never points into a destroyed
    // window.
    MainWindowBehaviour* b = nullptr; // the window's own
    // Exit statuses passed to endProgram, in order: for example {1} after the terms are declined
    // and {0} after consenting to edit the settings file.
    QList<int> ended;

    // Settings base name and fake folders are set before the window exists, because the window
    // reads its settings while it is constructed.
    void SetUp() override
    {
        SetProgramIniBaseName(U("tolvex"));
        fakes.folders->home = tmp.path();
        fakes.folders->documents = tmp.path() + U("/Documents");
        // Documents must exist: folder choosers fall back to it when the edit's folder is missing.
        QDir().mkpath(fakes.folders->documents);
        data = fakes.folders->documents + U("/TOLVEX");
        start({U("/PDF")});
    }
    // Window destroyed before the settings base name is reset, so nothing the window does on
    // destruction uses an empty name and no name leaks into the next test.
    void TearDown() override
    {
        b = nullptr;
        w.reset();
        SetProgramIniBaseName(QString());
    }
    // Can be called again inside a test (restart with other arguments); the old window and the
    // pointer into it go first, and marker names are cleared so the new window starts from
    // nothing.
    void start(const QStringList& args)
    {
        b = nullptr;
        w.reset();
        fakes.marker->names.clear();
        // The second argument is the program's own path; it lies inside tmp so nothing outside the
        // temporary directory is involved.
        w = std::make_unique<MainWindow>(args, tmp.path() + U("/bin/tolvex"));
        // The start-up proper is not under test here.
        w->State().FirstActivation = false;
        b = &w->Behaviour();
        // Captures this, so the lambda stays valid as long as the fixture, which outlives every
        // window it starts.
        b->endProgram = [this](int status) { ended << status; };
        // Shown, because visibility checks and pixel grabs below need a window on screen.
        w->show();
    }
    // Creates the folder (and parents) under tmp if needed and returns its path.
    QString folder(const char* name)
    {
        const QString f = tmp.path() + U("/") + U(name);
        QDir().mkpath(f);
        return f;
    }
    // A real mouse click at the centre of the tab's rectangle, so the change goes through the tab
    // bar's input handling as a user's would.
    void clickMainTab(QWidget* tab)
    {
        QTabBar* bar = w->Pg_Main->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(w->Pg_Main->indexOf(tab)).center());
    }
    // Sends a focus-out event directly instead of moving focus, so the widget's leave handling
    // runs even if the window is not active.
    static void loseFocus(QWidget* widget)
    {
        QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(widget, &e);
    }
    // Texts of every message the fake notifier has shown since it was last cleared, in order.
    QStringList shown() const { return fakes.notifier->texts(); }
};

// ---- leaving a tab -----------------------------------------------------------------------

struct LeaveCase {
    const char* name;
    std::function<QWidget*(MainWindow&, const QString& tmp)> setup; // the tab left, with its values
    const char* message;                                         // null: the change is allowed
};

TEST_F(MainWindowBehaviourTest, LeavingATabChecksItsSettings)
{
    // Cases run in order on one window, so fields a case doesn't set keep the previous case's
    // values; each case only sets what its own tab checks.
    const LeaveCase cases[] = {
        {"proxy off takes anything",
         [](MainWindow& w, const QString&) {
             w.Ck_Proxy->setChecked(false);
             w.Ed_P_Host->clear();
             return w.Tb_Proxy;
         },
         nullptr},
        {"proxy host blank and port empty: the host only",
         [](MainWindow& w, const QString&) {
             // Both host and port are missing, yet only one message appears: the host is checked
             // first and the check stops there.
             w.Ck_Proxy->setChecked(true);
             w.Ed_P_Host->setText(U("   "));
             // The port is a spin box; clearing its inner line edit leaves empty text, a different
             // case from the value 0.
             w.Ed_P_Port->findChild<QLineEdit*>()->clear();
             return w.Tb_Proxy;
         },
         "ProxyｻｰﾊﾞｰのIPｱﾄﾞﾚｽ(ﾎｽﾄ名)が未設定です。"},
        {"proxy port empty",
         [](MainWindow& w, const QString&) {
             w.Ck_Proxy->setChecked(true);
             w.Ed_P_Host->setText(U("proxy.local"));
             w.Ed_P_Port->findChild<QLineEdit*>()->clear();
             return w.Tb_Proxy;
         },
         "Proxyｻｰﾊﾞｰのﾎﾟｰﾄ番号が未設定です。"},
        {"proxy port 0",
         [](MainWindow& w, const QString&) {
             w.Ck_Proxy->setChecked(true);
             w.Ed_P_Host->setText(U("proxy.local"));
             // Going through 1 makes the value really change to 0, so the box shows 0 instead of
             // the empty text the previous case left.
             w.Ed_P_Port->setValue(1);
             w.Ed_P_Port->setValue(0);
             return w.Tb_Proxy;
         },
         "Proxyｻｰﾊﾞｰのﾎﾟｰﾄ番号が正しくありません。"},
        {"proxy complete",
         [](MainWindow& w, const QString&) {
             w.Ck_Proxy->setChecked(true);
             w.Ed_P_Host->setText(U("proxy.local"));
             w.Ed_P_Port->setValue(8080);
             return w.Tb_Proxy;
         },
         nullptr},
        {"certificates on without folder",
         [](MainWindow& w, const QString&) {
             w.Ck_PDFGet->setChecked(true);
             // Blanks only count as no folder, so the text is trimmed before the empty test.
             w.Ed_PDFSaveD->setText(U("  "));
             return w.Tb_PDF;
         },
         "保存ﾌｫﾙﾀﾞが指定されていません。"},
        {"certificates on with a missing folder",
         [](MainWindow& w, const QString& tmp) {
             w.Ck_PDFGet->setChecked(true);
             w.Ed_PDFSaveD->setText(tmp + U("/nowhere"));
             return w.Tb_PDF;
         },
         "保存ﾌｫﾙﾀﾞが見つかりません。"},
        {"certificates on with a folder in blanks",
         [](MainWindow& w, const QString& tmp) {
             w.Ck_PDFGet->setChecked(true);
             // Accepted although padded with spaces: the path is trimmed before its existence is
             // checked.
             w.Ed_PDFSaveD->setText(U(" ") + tmp + U(" "));
             return w.Tb_PDF;
         },
         nullptr},
        {"certificates off take anything",
         [](MainWindow& w, const QString&) {
             w.Ck_PDFGet->setChecked(false);
             w.Ed_PDFSaveD->clear();
             return w.Tb_PDF;
         },
         nullptr},
        {"about has no checks", [](MainWindow& w, const QString&) { return w.Tb_Abort; }, nullptr},
    };
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared each round so the checks see only this case's messages.
        fakes.notifier->shown.clear();
        QWidget* from = c.setup(*w, tmp.path());
        // Set directly to start from the tab under test; the click that follows is the change
        // being checked, always towards Tb_ShareMain.
        w->Pg_Main->setCurrentWidget(from);
        clickMainTab(w->Tb_ShareMain);
        if (c.message) {
            // Refused: the tab stays and exactly one error message with an OK button was shown.
            EXPECT_EQ(w->Pg_Main->currentWidget(), from);
            ASSERT_EQ(shown(), QStringList{U(c.message)});
            EXPECT_EQ(fakes.notifier->shown[0].kind, Kind::Error);
            EXPECT_EQ(fakes.notifier->shown[0].buttons, Buttons::Ok);
        } else {
            EXPECT_EQ(w->Pg_Main->currentWidget(), w->Tb_ShareMain);
            EXPECT_TRUE(shown().isEmpty());
        }
    }
}

// Port 0 refuses the change, but host, user and password have already been trimmed inside their
// edits; a valid port then lets the same click through with the port unchanged.
TEST_F(MainWindowBehaviourTest, ProxyValuesAreTrimmedInPlaceWhetherOrNotTheChangeIsRefused)
{
    w->Ck_Proxy->setChecked(true);
    w->Ed_P_Host->setText(U(" proxy.local\t"));
    w->Ed_P_User->setText(U("  user "));
    w->Ed_P_Pass->setText(U(" pass  "));
    w->Ed_P_Port->setValue(0);
    w->Pg_Main->setCurrentWidget(w->Tb_Proxy);
    clickMainTab(w->Tb_Abort);
    EXPECT_EQ(w->Pg_Main->currentWidget(), w->Tb_Proxy);
    EXPECT_EQ(w->Ed_P_Host->text(), U("proxy.local"));
    EXPECT_EQ(w->Ed_P_User->text(), U("user"));
    EXPECT_EQ(w->Ed_P_Pass->text(), U("pass"));

    w->Ed_P_Port->setValue(3128);
    clickMainTab(w->Tb_Abort);
    EXPECT_EQ(w->Pg_Main->currentWidget(), w->Tb_Abort);
    EXPECT_EQ(w->Ed_P_Port->value(), 3128);
}

// ProxySettingProblem takes the host and port as typed and returns the message, or an empty string
// when nothing is wrong. The host is checked before the port; a blank port gives the unset
// message, 0 or non-digits the incorrect one, -1 and 65536 the range one, while 1 and 65535 pass.
TEST(MainWindowBehaviourRules, ProxyProblems)
{
    const struct { const char* host; const char* port; const char* message; } cases[] = {
        {"", "", "ProxyｻｰﾊﾞｰのIPｱﾄﾞﾚｽ(ﾎｽﾄ名)が未設定です。"},
        {"", "8080", "ProxyｻｰﾊﾞｰのIPｱﾄﾞﾚｽ(ﾎｽﾄ名)が未設定です。"},
        {"h", " ", "Proxyｻｰﾊﾞｰのﾎﾟｰﾄ番号が未設定です。"},
        {"h", "0", "Proxyｻｰﾊﾞｰのﾎﾟｰﾄ番号が正しくありません。"},
        {"h", "abc", "Proxyｻｰﾊﾞｰのﾎﾟｰﾄ番号が正しくありません。"},
        {"h", "-1", "Proxyｻｰﾊﾞｰのﾎﾟｰﾄ番号が 0～65535の範囲外です。"},
        {"h", "65536", "Proxyｻｰﾊﾞｰのﾎﾟｰﾄ番号が 0～65535の範囲外です。"},
        {"h", "1", ""},
        {"h", "65535", ""},
    };
    for (const auto& c : cases) {
        // Host and port joined by "|" so a failing case can be told apart.
        SCOPED_TRACE(std::string(c.host) + "|" + c.port);
        EXPECT_EQ(ProxySettingProblem(U(c.host), U(c.port)), U(c.message));
    }
}

// The same refusal must hold for the two keyboard routes between tabs, not only for a click.
TEST_F(MainWindowBehaviourTest, KeyboardChangesAreCheckedToo)
{
    struct Way { const char* name; std::function<void(MainWindow&)> press; };
    const Way ways[] = {
        {"arrow on the tab bar", [](MainWindow& w) { QTest::keyClick(w.Pg_Main->tabBar(), Qt::Key_Left); }},
        {"Ctrl+Tab in the page", [](MainWindow& w) { QTest::keyClick(w.Ck_Proxy, Qt::Key_Tab, Qt::ControlModifier); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        fakes.notifier->shown.clear();
        w->Pg_Main->setCurrentWidget(w->Tb_Proxy);
        w->Ck_Proxy->setChecked(true);
        w->Ed_P_Host->clear();
        way.press(*w);
        EXPECT_EQ(w->Pg_Main->currentWidget(), w->Tb_Proxy);
        EXPECT_EQ(shown(), QStringList{U("ProxyｻｰﾊﾞｰのIPｱﾄﾞﾚｽ(ﾎｽﾄ名)が未設定です。")});

        // Proxy off: the same key now leaves the tab, and no second message is added.
        w->Ck_Proxy->setChecked(false);
        way.press(*w);
        EXPECT_NE(w->Pg_Main->currentWidget(), w->Tb_Proxy);
        EXPECT_EQ(shown().size(), 1);
    }
}

// SelectMainTab returns false and stays when the check fails, true and switches when it passes;
// only the failed try shows a message.
TEST_F(MainWindowBehaviourTest, SelectMainTabRunsTheSameChecks)
{
    w->Pg_Main->setCurrentWidget(w->Tb_PDF);
    w->Ck_PDFGet->setChecked(true);
    w->Ed_PDFSaveD->clear();
    EXPECT_FALSE(b->SelectMainTab(w->Pg_Main->indexOf(w->Tb_Abort)));
    EXPECT_EQ(w->Pg_Main->currentWidget(), w->Tb_PDF);
    // tmp exists, so the folder check passes now.
    w->Ed_PDFSaveD->setText(tmp.path());
    EXPECT_TRUE(b->SelectMainTab(w->Pg_Main->indexOf(w->Tb_Abort)));
    EXPECT_EQ(w->Pg_Main->currentWidget(), w->Tb_Abort);
    EXPECT_EQ(shown().size(), 1);
}

// Leaving Tb_Entry clicks the six reload buttons, in the reverse of the order listed here; each
// connection records the clicked button's object name.
TEST_F(MainWindowBehaviourTest, LeavingTheSettingsTabReloadsTheRangeListsInOrder)
{
    QStringList clicked;
    for (QPushButton* r : {w->Bt_ReLoadNOT, w->Bt_ReLoadDRV, w->Bt_ReLoadGRP, w->Bt_ReLoadETC, w->Bt_ReLoadCAR,
                           w->Bt_ReLoadUID})
        QObject::connect(r, &QPushButton::clicked, [&clicked, r] { clicked << r->objectName(); });
    w->Pg_Main->setCurrentWidget(w->Tb_Entry);
    clickMainTab(w->Tb_RoadM);
    EXPECT_EQ(w->Pg_Main->currentWidget(), w->Tb_RoadM);
    EXPECT_EQ(clicked, (QStringList{U("Bt_ReLoadUID"), U("Bt_ReLoadCAR"), U("Bt_ReLoadETC"), U("Bt_ReLoadGRP"),
                                    U("Bt_ReLoadDRV"), U("Bt_ReLoadNOT")}));

    // Leaving another tab reloads nothing.
    clicked.clear();
    clickMainTab(w->Tb_ShareMain);
    EXPECT_TRUE(clicked.isEmpty());
}

// The added constraint makes the group row fail on saving. Pending rows are applied in order
// (cards, then groups, then drivers): the card row is saved, the group row refused, and the driver
// row is never tried. The tab change still goes through, and the range lists are reloaded after
// the failure.
TEST_F(MainWindowBehaviourTest, LeavingTheSettingsTabAppliesPendingEditsUntilOneFails)
{
    TestDb t{TestDb::Current};
    // Records the schema steps in the data folder used by this test's window.
    TestDb::recordSchemaSteps(data);
    DbExec(t.db, U("alter table ENTGRUP add constraint CK_GROUPCD check (GROUPCD < 100)"));
    MasterTables m;
    m.Open(t.db);
    MasterTablesBinding binding(m);
    // Binds the tables to the window's widgets; the behaviour gets the same tables through
    // SetMasters.
    binding.Attach(*w, w->State().ImportFiles, w.get());
    b->SetMasters(&m);

    // Pending rows in the cards (applied before the groups), the groups
    // (refused) and the drivers (after the groups).
    ASSERT_TRUE(m.Tbl_ENTLIST->insertRecord());
    ASSERT_TRUE(m.Tbl_ENTLIST->setFieldValue(U("ETCCARD"), U("1111222233334444")));
    ASSERT_TRUE(m.Tbl_ENTLIST->setFieldValue(U("CARNO"), 77));
    ASSERT_TRUE(m.Tbl_ENTGRUP->insertRecord());
    ASSERT_TRUE(m.Tbl_ENTGRUP->setFieldValue(U("GROUPCD"), 500));
    ASSERT_TRUE(m.Tbl_ENTDRVE->insertRecord());
    ASSERT_TRUE(m.Tbl_ENTDRVE->setFieldValue(U("DRVERCD"), 9));

    w->Pg_Main->setCurrentWidget(w->Tb_Entry);
    clickMainTab(w->Tb_ShareMain);
    EXPECT_EQ(w->Pg_Main->currentWidget(), w->Tb_ShareMain);
    // 77 is the card row's CARNO, so a count of 1 shows that row was saved.
    EXPECT_EQ(DbScalar(t.db, U("select count(*) from ENTLIST where CARNO = 77")).toInt(), 1);
    EXPECT_EQ(DbScalar(t.db, U("select count(*) from ENTGRUP")).toInt(), 0);
    EXPECT_EQ(DbScalar(t.db, U("select count(*) from ENTDRVE")).toInt(), 0);
    // Still in edit mode and not in the table: the drivers' apply was never attempted once the
    // groups failed.
    EXPECT_TRUE(m.Tbl_ENTDRVE->isEditing());
    // The lists were reloaded after the failure: the new vehicle is offered.
    bool offered = false;
    // Looks for the vehicle number 77 among the first vehicle combo's entries.
    for (int i = 0; i < w->Cb_CAR1->count(); ++i)
        offered = offered || w->Cb_CAR1->itemText(i).contains(U("77"));
    EXPECT_TRUE(offered);
    // Cleanup in this order: the behaviour lets go of m first, the two unsaved rows are dropped,
    // then the tables are closed.
    b->SetMasters(nullptr);
    m.Tbl_ENTGRUP->cancel();
    m.Tbl_ENTDRVE->cancel();
    m.Close();
}

// ---- switches, captions and panels ---------------------------------------------------------

TEST_F(MainWindowBehaviourTest, ProxyAndCertificateSwitchesShowTheirControls)
{
    // For each switch, its tab and every control that must show only while the switch is on.
    const struct {
        const char* name;
        QCheckBox* box;
        QWidget* tab;
        QList<QWidget*> controls;
    } cases[] = {
        {"proxy", w->Ck_Proxy, w->Tb_Proxy,
         {w->Lb_P_Host, w->Ed_P_Host, w->Lb_P_HostTx, w->Lb_P_Port, w->Ed_P_Port, w->Lb_P_User, w->Ed_P_User,
          w->Lb_P_Pass, w->Ed_P_Pass, w->Lb_P_AuthTx}},
        {"certificates", w->Ck_PDFGet, w->Tb_PDF,
         {w->Lb_PDFSaveD, w->Ed_PDFSaveD, w->Bt_PDFSaveD, w->Bt_PDF_OpenDir, w->Lb_PDFSvLvl, w->Rb_PDFSvLvlN,
          w->Rb_PDFSvLvlD, w->Rb_PDFSvLvlC, w->Rb_PDFSvLvlE, w->Lb_PDFFn, w->Rb_PDFFnDC, w->Rb_PDFFnDE,
          w->Rb_PDFFnCD, w->Rb_PDFFnED, w->Ck_PDFFnIC}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Off at start, and the controls hidden accordingly.
        EXPECT_FALSE(c.box->isChecked());
        for (QWidget* x : c.controls)
            EXPECT_FALSE(x->isVisibleTo(c.tab)) << x->objectName().toStdString();
        w->Pg_Main->setCurrentWidget(c.tab);
        // On the box's caption: the box spans the whole row.
        QTest::mouseClick(c.box, Qt::LeftButton, {}, QPoint(8, c.box->height() / 2));
        ASSERT_TRUE(c.box->isChecked());
        for (QWidget* x : c.controls)
            EXPECT_TRUE(x->isVisibleTo(c.tab)) << x->objectName().toStdString();
        c.box->setChecked(false);
        for (QWidget* x : c.controls)
            EXPECT_FALSE(x->isVisibleTo(c.tab)) << x->objectName().toStdString();
        // Only the controls hide; the switch itself stays on its tab.
        EXPECT_TRUE(c.box->isVisibleTo(c.tab));
    }
}

// Switches stored as on before the window starts must show their controls right away, without any
// click.
TEST_F(MainWindowBehaviourTest, SwitchesLoadedFromTheSettingsShowTheirControls)
{
    // The old window is dropped first, so the new one reads the settings written below.
    b = nullptr;
    w.reset();
    QDir().mkpath(data);
    IniWriteBool(U("CONFIG"), U("PROXY"), true, data);
    IniWriteString(U("CONFIG"), U("PROXY-HOST"), U("proxy.local"), data);
    IniWriteBool(U("CONFIG"), U("PDF_GET"), true, data);
    start({U("/PDF")});
    EXPECT_TRUE(w->Ed_P_Host->isVisibleTo(w->Tb_Proxy));
    EXPECT_TRUE(w->Ed_PDFSaveD->isVisibleTo(w->Tb_PDF));
}

// The default flag radios are named and enabled from the flag name edits; a radio with no name is
// disabled, and when no name is left the choice falls back to Rb_DFlagN.
TEST_F(MainWindowBehaviourTest, FlagNamesBecomeTheDefaultFlagChoices)
{
    QRadioButton* const radios[] = {w->Rb_DFlag1, w->Rb_DFlag2, w->Rb_DFlag3};
    // Nothing named: nothing to choose but "no allocation".
    for (QRadioButton* r : radios)
        EXPECT_FALSE(r->isEnabled());
    EXPECT_TRUE(w->Rb_DFlagN->isChecked());

    w->Ed_FLAG1->setText(U("社用"));
    w->Ed_FLAG2->setText(U("私用"));
    EXPECT_EQ(w->Rb_DFlag1->text(), U("社用"));
    EXPECT_EQ(w->Rb_DFlag2->text(), U("私用"));
    EXPECT_TRUE(w->Rb_DFlag1->isEnabled());
    EXPECT_TRUE(w->Rb_DFlag2->isEnabled());
    EXPECT_FALSE(w->Rb_DFlag3->isEnabled());
    w->Rb_DFlag1->setChecked(true);

    // One name left: the chosen flag stays chosen even when its own name goes.
    w->Ed_FLAG1->clear();
    EXPECT_FALSE(w->Rb_DFlag1->isEnabled());
    EXPECT_TRUE(w->Rb_DFlag1->text().isEmpty());
    // Still checked though disabled, because the second name still exists.
    EXPECT_TRUE(w->Rb_DFlag1->isChecked());

    // The last name gone: "no allocation".
    w->Ed_FLAG2->clear();
    EXPECT_TRUE(w->Rb_DFlagN->isChecked());

    // Editing the user's name or address checks the flag choice the same way.
    w->Rb_DFlag3->setChecked(true);
    w->Ed_MyName->setText(U("株式会社テスト"));
    EXPECT_TRUE(w->Rb_DFlagN->isChecked());
}

// Names and the default flag stored in the settings must appear at start, here for the second flag
// only; this window is started without "/PDF".
TEST_F(MainWindowBehaviourTest, StoredFlagNamesAreShownAtStart)
{
    b = nullptr;
    w.reset();
    QDir().mkpath(data);
    IniWriteString(U("CONFIG"), U("FLAG2"), U("経費"), data);
    IniWriteString(U("CONFIG"), U("DEFAULT_FLAG"), U("2"), data);
    start({});
    EXPECT_EQ(w->Rb_DFlag2->text(), U("経費"));
    EXPECT_TRUE(w->Rb_DFlag2->isEnabled());
    EXPECT_FALSE(w->Rb_DFlag1->isEnabled());
    EXPECT_TRUE(w->Rb_DFlag2->isChecked());
}

// The note caption typed in Cb_NoteNm goes to three places: the Lb_NOT label, the NOTE field label
// of the ENTLIST table, and the noteCaptionChanged callback. Empty text gives the default caption,
// ASCII blanks are trimmed, and a full-width space is kept as it is. m is never opened; only its
// labels are used.
TEST_F(MainWindowBehaviourTest, NoteCaptionTitlesTheRangeTheCardGridAndTheOtherWindows)
{
    MasterTables m;
    b->SetMasters(&m);
    QStringList told;
    b->noteCaptionChanged = [&told](const QString& c) { told << c; };
    const struct { const char* typed; const char* caption; } cases[] = {
        {"", "(汎用項目)"},
        {"  号車 ", "号車"},
        {"ﾄﾗｯｸ", "ﾄﾗｯｸ"},
        {"　", "　"}, // a full-width space is no blank
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        told.clear();
        w->Cb_NoteNm->setEditText(U(c.typed));
        // The caption is applied when the combo's line edit loses focus, not while typing.
        loseFocus(w->Cb_NoteNm->lineEdit());
        EXPECT_EQ(w->Lb_NOT->text(), U(c.caption));
        EXPECT_EQ(m.Tbl_ENTLIST->fieldLabel(U("NOTE")), U(c.caption));
        // The callback may run more than once; only its last value is checked.
        ASSERT_FALSE(told.isEmpty());
        EXPECT_EQ(told.last(), U(c.caption));
    }
    b->SetMasters(nullptr);
}

// The settings tree has four top-level nodes; node n shows panel n and hides the rest. Panel 1
// shows at start; the order 3, 2, 4, 1 makes every step change the visible panel.
TEST_F(MainWindowBehaviourTest, SettingsTreeShowsOnePanel)
{
    QFrame* const panels[] = {w->Pn_Cfg_Save, w->Pn_Cfg_Print, w->Pn_Cfg_FLAG, w->Pn_Cfg_Other};
    auto shownPanels = [&] {
        QList<int> out;
        for (int i = 0; i < 4; ++i)
            if (panels[i]->isVisibleTo(w->Tb_Other))
                out << i + 1;
        return out;
    };
    EXPECT_EQ(shownPanels(), QList<int>{1});
    for (int node : {3, 2, 4, 1}) {
        QTreeWidgetItem* item = w->Tv_Config->topLevelItem(node - 1);
        w->Tv_Config->setCurrentItem(item);
        // Emitted by hand, as the tree would on a real click.
        emit w->Tv_Config->itemClicked(item, 0);
        EXPECT_EQ(shownPanels(), QList<int>{node});
    }
    w->Tv_Config->setCurrentItem(w->Tv_Config->topLevelItem(2));
    // With no current item, Tv_ConfigClick still leaves panel 3 shown, the one for the node last
    // made current.
    w->Tv_Config->setCurrentItem(nullptr);
    b->Tv_ConfigClick();
    EXPECT_EQ(shownPanels(), QList<int>{3});
}

// Leaving the vehicle number edit keeps only its ASCII digits: "1-23" gives "123", a leading
// full-width dot is dropped, and text without digits becomes empty.
TEST_F(MainWindowBehaviourTest, VehicleNumberKeepsItsDigitsWhenLeft)
{
    const struct { const char* typed; const char* kept; } cases[] = {
        {"1-23", "123"}, {"1.2", "12"}, {"・12", "12"}, {"ab", ""}, {"", ""}, {"4567", "4567"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        w->Ed_CAROn->setText(U(c.typed));
        loseFocus(w->Ed_CAROn);
        EXPECT_EQ(w->Ed_CAROn->text(), U(c.kept));
    }
}

// ---- folders --------------------------------------------------------------------------------

TEST_F(MainWindowBehaviourTest, FolderChoosersStartAtTheEditsFolderAndKeepItOnCancel)
{
    // Each call to the chooseFolder seam records its prompt and start folder and returns answer;
    // an empty answer acts as a cancel.
    struct Asked { QString prompt, start; };
    QList<Asked> asked;
    QString answer;
    b->chooseFolder = [&](QWidget*, const QString& prompt, const QString& start) {
        asked.append({prompt, start});
        return answer;
    };
    const QString csvPrompt = U("CSVﾌｧｲﾙの保存ﾌｫﾙﾀﾞを指定して下さい。");
    const QString pdfPrompt = U("PDFﾌｧｲﾙの保存ﾌｫﾙﾀﾞを指定して下さい。");
    const QString existing = folder("csv");
    const QString chosen = folder("chosen");
    const QString docs = fakes.folders->documents;
    const QString missing = tmp.path() + U("/missing");

    // before is the edit's text ahead of the action, answer what the chooser returns; start is the
    // folder the chooser must open at, after the edit's text afterwards.
    struct Case {
        const char* name;
        QLineEdit* edit;
        std::function<void()> open;
        QString prompt;
        QString before, answer;
        QString start, after;
    };
    // The chooser starts at the edit's folder when it exists, otherwise at Documents; a cancel
    // leaves the text as it was, even a missing folder. A double click on the edit opens the same
    // chooser as its button.
    const Case cases[] = {
        {"csv button, folder exists", w->Ed_SaveD2, [&] { QTest::mouseClick(w->Bt_SaveD2, Qt::LeftButton); },
         csvPrompt, existing, chosen, existing, chosen},
        {"csv button, folder missing, cancelled", w->Ed_SaveD2,
         [&] { QTest::mouseClick(w->Bt_SaveD2, Qt::LeftButton); }, csvPrompt, missing, QString(), docs, missing},
        {"csv edit double click", w->Ed_SaveD2, [&] { QTest::mouseDClick(w->Ed_SaveD2, Qt::LeftButton); },
         csvPrompt, QString(), chosen, docs, chosen},
        {"pdf button", w->Ed_PDFSaveD, [&] { QTest::mouseClick(w->Bt_PDFSaveD, Qt::LeftButton); }, pdfPrompt,
         existing, chosen, existing, chosen},
        {"pdf edit double click, cancelled", w->Ed_PDFSaveD,
         [&] { QTest::mouseDClick(w->Ed_PDFSaveD, Qt::LeftButton); }, pdfPrompt, existing, QString(), existing,
         existing},
    };
    // Certificates on, so the PDF folder controls are shown and can be clicked.
    w->Ck_PDFGet->setChecked(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        c.edit->setText(c.before);
        answer = c.answer;
        c.open();
        // Exactly one chooser per action.
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].prompt, c.prompt);
        EXPECT_EQ(asked[0].start, c.start);
        EXPECT_EQ(c.edit->text(), c.after);
    }
}

// Only the last of the three texts (empty, missing, existing) is a real folder, so the shell opens
// that one only.
TEST_F(MainWindowBehaviourTest, OpenFolderButtonOpensOnlyAnExistingFolder)
{
    const QString existing = folder("pdf");
    w->Ck_PDFGet->setChecked(true);
    for (const QString& text : {QString(), tmp.path() + U("/missing"), existing}) {
        w->Ed_PDFSaveD->setText(text);
        QTest::mouseClick(w->Bt_PDF_OpenDir, Qt::LeftButton);
    }
    EXPECT_EQ(fakes.shell->opened, QStringList{existing});
}

// ---- links and the hidden settings editing ------------------------------------------------------

TEST_F(MainWindowBehaviourTest, LinksOpenThroughTheShellAndTakeTheVisitedColour)
{
    const QColor link(0, 0, 255), visited(255, 0, 255); // the browser's factory colours
    // The first five labels open the text they show; the site and mail labels open fixed targets,
    // the mail one with a mailto: prefix.
    const struct { QLabel* label; QString opened; } cases[] = {
        {w->Lb_Link1, w->Lb_Link1->text()},
        {w->Lb_Link2, w->Lb_Link2->text()},
        {w->Lb_Link3, w->Lb_Link3->text()},
        {w->Lb_LinkFB, w->Lb_LinkFB->text()},
        {w->Lb_LinkAdobe, w->Lb_LinkAdobe->text()},
        {w->Lb_PgmSite, U("https://www.tolvex.jp/")},
        {w->Lb_PgmMail, U("mailto:support@tolvex.jp")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label->objectName().toStdString());
        EXPECT_TRUE(c.label->text().startsWith(U("http")) || c.label == w->Lb_PgmMail);
        EXPECT_EQ(c.label->palette().color(QPalette::WindowText), link);
        fakes.shell->opened.clear();
        QTest::mouseClick(c.label, Qt::LeftButton);
        EXPECT_EQ(fakes.shell->opened, QStringList{c.opened});
        // After the click the label takes the visited colour.
        EXPECT_EQ(c.label->palette().color(QPalette::WindowText), visited);
    }

    // An at sign in front is no mail address.
    fakes.shell->opened.clear();
    // Text starting with an at sign is opened as it is, with no mailto: prefix.
    w->Lb_PgmMail->setText(U("@tolvex"));
    QTest::mouseClick(w->Lb_PgmMail, Qt::LeftButton);
    EXPECT_EQ(fakes.shell->opened, QStringList{U("@tolvex")});
    // The right button opens nothing.
    fakes.shell->opened.clear();
    QTest::mouseClick(w->Lb_Link1, Qt::RightButton);
    EXPECT_TRUE(fakes.shell->opened.isEmpty());
}

// ColorFromBgr reads the value as 0x00BBGGRR: low byte red, then green, then blue, so 0x00FFFFDF
// gives red 0xDF with green and blue 0xFF. The top byte is ignored, so 0x020000FF is plain red.
TEST(MainWindowBehaviourRules, ColoursAreBgrValues)
{
    EXPECT_EQ(ColorFromBgr(0x00FFFFDF), QColor(0xDF, 0xFF, 0xFF));
    EXPECT_EQ(ColorFromBgr(0x00800000), QColor(0, 0, 0x80));
    EXPECT_EQ(ColorFromBgr(0x020000FF), QColor(0xFF, 0, 0)); // the palette flag is no colour
}

// A right click with Ctrl and Alt on the settings page asks a Yes/No warning. Yes opens the
// settings file through the shell and ends the program with status 0; No does nothing more.
// Without Alt, or with the left button, nothing is asked.
TEST_F(MainWindowBehaviourTest, SettingsFileEditingNeedsCtrlAltRightClickAndConsent)
{
    const QString warning =
        U("設定ﾌｧｲﾙを開きます。\r直接編集/保存を行う場合は、ｱﾌﾟﾘｹｰｼｮﾝ動作保障外ですのでご了承願います。\r"
          "同意されますか？\r\r※ｱﾌﾟﾘｹｰｼｮﾝは終了されます、設定ﾌｧｲﾙ編集後再度起動して下さい。");
    const struct {
        const char* name;
        Qt::MouseButton button;
        Qt::KeyboardModifiers mods;
        Answer answer;
        bool asked, opened;
    } cases[] = {
        {"ctrl alt right, yes", Qt::RightButton, Qt::ControlModifier | Qt::AltModifier, Answer::Yes, true, true},
        {"ctrl alt right, no", Qt::RightButton, Qt::ControlModifier | Qt::AltModifier, Answer::No, true, false},
        {"ctrl right", Qt::RightButton, Qt::ControlModifier, Answer::Yes, false, false},
        {"ctrl alt left", Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, Answer::Yes, false, false},
    };
    w->Pg_Main->setCurrentWidget(w->Tb_Entry);
    // Tb_Other is a page of Pg_Entry, reached by first making the Entry tab current on the main
    // tabs.
    w->Pg_Entry->setCurrentWidget(w->Tb_Other);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakes.notifier->shown.clear();
        // The fake notifier gives this answer to the next question it is asked.
        fakes.notifier->answers = {c.answer};
        fakes.shell->opened.clear();
        ended.clear();
        // Press and release sent separately with the same modifiers, three pixels inside the
        // page's lower-right corner.
        QTest::mousePress(w->Tb_Other, c.button, c.mods, QPoint(w->Tb_Other->width() - 3, w->Tb_Other->height() - 3));
        QTest::mouseRelease(w->Tb_Other, c.button, c.mods, QPoint(w->Tb_Other->width() - 3, w->Tb_Other->height() - 3));
        if (c.asked) {
            ASSERT_EQ(shown(), QStringList{warning});
            EXPECT_EQ(fakes.notifier->shown[0].kind, Kind::Warning);
            EXPECT_EQ(fakes.notifier->shown[0].buttons, Buttons::YesNo);
        } else {
            EXPECT_TRUE(shown().isEmpty());
        }
        EXPECT_EQ(fakes.shell->opened, c.opened ? QStringList{data + U("/tolvex.ini")} : QStringList{});
        EXPECT_EQ(ended, c.opened ? QList<int>{0} : QList<int>{});
    }
    // The edit button stays hidden: the mouse gesture is the only way in.
    EXPECT_FALSE(w->Bt_IniEdit->isVisibleTo(w->Tb_Other));
}

// The hidden editor opens the file the settings are read from and written
// to, wherever the data folder is (here moved by "/DIR").
TEST_F(MainWindowBehaviourTest, ConfigurationEditorOpensTheFileTheProgramReads)
{
    // "/DIR=" moves the data folder; saving creates the file there, which ConfigurationFile must
    // name.
    const QString moved = folder("elsewhere");
    start({U("/DIR=") + moved});
    w->SaveSettings();
    EXPECT_EQ(b->ConfigurationFile(), moved + U("/tolvex.ini"));
    EXPECT_TRUE(QFile::exists(b->ConfigurationFile()));
}

// ---- tab colours ------------------------------------------------------------------------------------

TEST(MainWindowBehaviourRules, TabColoursFollowTheProduct)
{
    // Fill and text colours are 0x00BBGGRR values. The second product code rotates the first one's
    // schemes: its Main gets the first code's Entry colours, Entry the RoadM ones, and RoadM the
    // Main ones. An empty code gives the same Main colours as the second code.
    const struct { const char* product; PageControl pages; quint32 fill, text; } cases[] = {
        {"TOLVEX", PageControl::Main, 0xFFFFDF, 0x800000},
        {"TOLVEX", PageControl::Entry, 0xDDFFDD, 0x008000},
        {"TOLVEX", PageControl::RoadM, 0xE1E1FF, 0x0000FF},
        {"BRENTA", PageControl::Main, 0xDDFFDD, 0x008000},
        {"BRENTA", PageControl::Entry, 0xE1E1FF, 0x0000FF},
        {"BRENTA", PageControl::RoadM, 0xFFFFDF, 0x800000},
        {"", PageControl::Main, 0xDDFFDD, 0x008000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.product) + " " + std::to_string(int(c.pages)));
        const TabColors t = TabColorsFor(U(c.product), c.pages);
        EXPECT_EQ(t.fill, c.fill);
        EXPECT_EQ(t.text, c.text);
    }
}

TEST_F(MainWindowBehaviourTest, TabsAreDrawnInTheirPageControlsColours)
{
    // A point right of the caption, inside both the active and the moved
    // inactive fill.
    auto colourAt = [](QTabBar* bar, int index) {
        const QRect r = bar->tabRect(index);
        const QImage img = bar->grab().toImage();
        return img.pixelColor(r.right() - 5, r.center().y());
    };
    QTabBar* main = w->Pg_Main->tabBar();
    QTabBar* entry = w->Pg_Entry->tabBar();
    QTabBar* road = w->Pg_RoadM->tabBar();
    const QColor face = main->palette().color(QPalette::Button);
    const int mainTab = w->Pg_Main->indexOf(w->Tb_ShareMain);
    const int aboutTab = w->Pg_Main->indexOf(w->Tb_Abort);

    // 0xFFFFDF read as BGR gives red 0xDF with green and blue 0xFF; the current tab gets the fill
    // while an inactive one keeps the button face.
    EXPECT_EQ(colourAt(main, mainTab), QColor(0xDF, 0xFF, 0xFF));
    EXPECT_EQ(colourAt(main, aboutTab), face);
    w->Pg_Main->setCurrentWidget(w->Tb_Entry);
    EXPECT_EQ(colourAt(entry, entry->currentIndex()), QColor(0xDD, 0xFF, 0xDD));
    w->Pg_Main->setCurrentWidget(w->Tb_RoadM);
    // 0xE1E1FF read as BGR gives red 0xFF with green and blue 0xE1.
    EXPECT_EQ(colourAt(road, road->currentIndex()), QColor(0xFF, 0xE1, 0xE1));

    // Changing the product code in the state is enough: the next grab paints with the other
    // colours.
    w->State().ProductCode = U("BRENTA");
    EXPECT_EQ(colourAt(road, road->currentIndex()), QColor(0xDF, 0xFF, 0xFF));
    EXPECT_EQ(colourAt(main, w->Pg_Main->currentIndex()), QColor(0xDD, 0xFF, 0xDD));
    EXPECT_EQ(colourAt(main, mainTab), face);
}

TEST_F(MainWindowBehaviourTest, TabCaptionsShareOneVerticalCentre)
{
    // The middle of each caption's ink, from the top of its tab: captions in
    // Latin letters come from another face than the Japanese ones, and
    // must not sit higher or lower for it.
    QTabBar* bar = w->Pg_Main->tabBar();
    // For each visible tab, rows are scanned from three pixels inside its top; the first and last
    // row holding a pixel with lightness under 110 bound the caption's ink.
    const QImage img = bar->grab().toImage();
    QList<double> centres;
    QStringList captions;
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i))
            continue;
        const QRect r = bar->tabRect(i);
        int top = -1, bottom = -1;
        for (int y = r.top() + 3; y < r.bottom(); ++y)
            for (int x = r.left() + 3; x < r.right() - 3; ++x)
                if (img.pixelColor(x, y).lightness() < 110) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                    // One dark pixel is enough for a row, so the scan moves on to the next row.
                    break;
                }
        ASSERT_GE(top, 0) << bar->tabText(i).toStdString();
        // Centre relative to the tab's own top, so tabs at other offsets compare equally.
        centres << (top + bottom) / 2.0 - r.top();
        captions << bar->tabText(i);
    }
    // At least five visible captions so the spread means something; they may differ by at most two
    // pixels.
    ASSERT_GE(centres.size(), 5);
    const auto [lo, hi] = std::minmax_element(centres.begin(), centres.end());
    // hi is the largest offset from the top, which is the lowest caption on screen; lo is the
    // highest.
    EXPECT_LE(*hi - *lo, 2.0) << captions.join(U(" ")).toStdString() << " lowest "
                              << captions[hi - centres.begin()].toStdString() << " highest "
                              << captions[lo - centres.begin()].toStdString();
    // And the middle of the tab.
    const QRect first = bar->tabRect(bar->currentIndex());
    EXPECT_NEAR(centres.first(), first.height() / 2.0, 3.0);
}

// ---- buttons -------------------------------------------------------------------------------------

TEST_F(MainWindowBehaviourTest, ButtonsOpenTheirWindows)
{
    // Each open seam records a tag; both maintenance windows get an empty mode from these buttons,
    // so the tags are "maint:" and "maint2:" with nothing after.
    QStringList opened;
    b->openOutput = [&] { opened << U("output"); };
    b->openOutput2 = [&] { opened << U("output2"); };
    b->openWaribiki = [&] { opened << U("waribiki"); };
    b->openDelete = [&] { opened << U("delete"); };
    b->openMaintTrn = [&](const QString& mode) { opened << U("maint:") + mode; };
    b->openMaintTr2 = [&](const QString& mode) { opened << U("maint2:") + mode; };
    const struct { QPushButton* button; const char* opened; } cases[] = {
        {w->Bt_Output, "output"},   {w->Bt_Outpu2, "output2"}, {w->Bt_Waribiki, "waribiki"},
        {w->Bt_Maint, "maint:"},    {w->Bt_Mant2, "maint2:"},  {w->Bt_Delete, "delete"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opened);
        opened.clear();
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(opened, QStringList{U(c.opened)});
    }
    EXPECT_TRUE(w->isVisible());
    // Close hides the main window.
    QTest::mouseClick(w->Bt_Close, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
}

// ---- terms of use -------------------------------------------------------------------------------------

class KiteiTest : public MainWindowBehaviourTest {
protected:
    // What the terms dialog looked like when the behaviour ran it; ownedByMain is whether its
    // parent is the main window.
    struct Seen {
        QString caption, title, guide, ok, cancel, terms;
        Qt::WindowFlags flags;
        Qt::ScrollBarPolicy scroll = Qt::ScrollBarAsNeeded;
        bool ownedByMain = false;
    };
    QList<Seen> seen;

    // The dialog is answered by a click on one of its buttons.
    void answerWith(bool agree)
    {
        // Replaces the seam that runs the dialog: records what it shows, shows it, clicks the
        // chosen button, checks that the click closed it, and returns the dialog's result to the
        // behaviour.
        b->runTermsDialog = [this, agree](TermsOfUseDialog& d) {
            seen.append({d.windowTitle(), d.Lb_Title->text(), d.Lb_Guide->text(), d.Bt_OK->text(),
                         d.Bt_Cancel->text(), d.Mm_Kyodaku->toPlainText(), d.windowFlags(),
                         d.Mm_Kyodaku->verticalScrollBarPolicy(), d.parentWidget() == w.get()});
            d.show();
            QTest::mouseClick(agree ? d.Bt_OK : d.Bt_Cancel, Qt::LeftButton);
            EXPECT_FALSE(d.isVisible());
            return d.result();
        };
    }
    // Reads the stored answer, false when none is stored.
    bool answerStored() { return IniReadBool(U("CONFIG"), U("ANSWER"), false, data); }
};

// The maker name and contact address from the state replace the stored ones in the terms text. The
// dialog has no close button or system menu and a vertical scroll bar that is always on.
TEST_F(KiteiTest, WindowShowsTheTermsWithTheProductsMakerAndAddress)
{
    w->State().MakerName = U("ブレンタ販売株式会社");
    w->State().ContactAddress = U("support@brenta.jp");
    answerWith(true);
    ASSERT_TRUE(b->ShowTermsOfUse());
    ASSERT_EQ(seen.size(), 1);
    const Seen& s = seen[0];
    EXPECT_EQ(s.caption, U("TOL-VEX!(v13.23) = 利用規定"));
    EXPECT_EQ(s.title, U("利用規定"));
    EXPECT_EQ(s.guide, U("本ソフトウェアの利用規程の内容をご確認・ご同意いただいた上で、「同意する」ボタンを押してください。"));
    EXPECT_EQ(s.ok, U("同意する"));
    EXPECT_EQ(s.cancel, U("同意しない"));
    EXPECT_TRUE(s.ownedByMain);
    EXPECT_FALSE(s.flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(s.flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(s.flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_EQ(s.scroll, Qt::ScrollBarAlwaysOn);

    EXPECT_TRUE(s.terms.contains(U("ブレンタ販売株式会社")));
    EXPECT_TRUE(s.terms.contains(U("support@brenta.jp")));
    EXPECT_FALSE(s.terms.contains(TermsOfUseDialog::storedMakerName()));
    EXPECT_FALSE(s.terms.contains(TermsOfUseDialog::storedContactAddress()));
    // Only the names changed, line for line.
    QString expected = TermsOfUseDialog::storedTermsText();
    expected.replace(TermsOfUseDialog::storedMakerName(), U("ブレンタ販売株式会社"));
    expected.replace(TermsOfUseDialog::storedContactAddress(), U("support@brenta.jp"));
    EXPECT_EQ(s.terms, expected);
}

TEST_F(KiteiTest, TheStoredTextNamesTheMakerAndTheAddress)
{
    const QString text = TermsOfUseDialog::storedTermsText();
    EXPECT_TRUE(text.contains(TermsOfUseDialog::storedMakerName()));
    EXPECT_TRUE(text.contains(TermsOfUseDialog::storedContactAddress()));
    // The shipped product shows the text as stored.
    answerWith(true);
    b->ShowTermsOfUse();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].terms, text);
}

// Declining returns false, stores no answer (the "none" default comes back) and ends with status
// 1; accepting returns true, stores the answer and does not end the program.
TEST_F(KiteiTest, AcceptingStoresTheAnswerAndDecliningEndsTheProgram)
{
    answerWith(false);
    EXPECT_FALSE(b->ShowTermsOfUse());
    EXPECT_EQ(IniReadString(U("CONFIG"), U("ANSWER"), U("none"), data), U("none"));
    EXPECT_EQ(ended, QList<int>{1});

    ended.clear();
    answerWith(true);
    EXPECT_TRUE(b->ShowTermsOfUse());
    EXPECT_TRUE(answerStored());
    EXPECT_TRUE(ended.isEmpty());
}

// Both about buttons show the terms again. Declining there ends with status 1 even though the
// answer was already stored, and leaves the settings file byte for byte as it was.
TEST_F(KiteiTest, AboutButtonsShowTheTermsAndDecliningLaterStillEnds)
{
    QDir().mkpath(data);
    const struct { const char* name; QPushButton* button; QWidget* tab; } cases[] = {
        {"about", w->Bt_DispKitei, w->Tb_Abort},
        {"debug about", w->Bt_AbKitei, w->Tb_Abort2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written again each round, so the bytes compared are this round's starting content.
        IniWriteBool(U("CONFIG"), U("ANSWER"), true, data);
        QFile f(data + U("/tolvex.ini"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        seen.clear();
        ended.clear();
        answerWith(false);
        // Tb_Abort2 may be hidden; it is shown before being made current.
        w->SetTabShown(c.tab, true);
        w->Pg_Main->setCurrentWidget(c.tab);
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(seen.size(), 1);
        EXPECT_EQ(ended, QList<int>{1});
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
        f.close();
    }
}

// Escape does not close the dialog and Return in the terms text does not answer it; only a button
// click does, and Cancel gives Rejected.
TEST(Kitei, EscapeAndEnterDoNotAnswer)
{
    TermsOfUseDialog d;
    d.show();
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible());
    QTest::keyClick(d.Mm_Kyodaku, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    QTest::mouseClick(d.Bt_Cancel, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

} // namespace

// ---- a fetch running --------------------------------------------------------------------------------

// While a fetch runs, nothing else starts; closing asks, cancels the fetch and
// closes once it has ended.
TEST_F(MainWindowBehaviourTest, OtherWorkWaitsForARunningFetchAndClosingAsksFirst)
{
    QStringList disabledDuringRun, enabledDuringRun;
    bool cancelled = false;
    bool stillOpenAfterClose = false;
    Answer answer = Answer::No;
    const auto cancel = [&] { cancelled = true; };
    // The run function is called synchronously by Bt_ExecClick. While it runs it records which
    // buttons are enabled, primes the notifier's answer and tries to close the window. cancel is
    // what the window calls to stop the fetch when closing is accepted.
    w->SetFetchRun([&](const FetchRequest&) {
        // Six buttons are checked; all must be disabled during the run while Bt_Close stays
        // enabled.
        for (QWidget* b : {static_cast<QWidget*>(w->Bt_Exec), static_cast<QWidget*>(w->Bt_Delete),
                           static_cast<QWidget*>(w->Bt_Maint), static_cast<QWidget*>(w->Bt_Mant2),
                           static_cast<QWidget*>(w->Bt_Output), static_cast<QWidget*>(w->Bt_Waribiki)})
            (b->isEnabled() ? enabledDuringRun : disabledDuringRun) << b->objectName();
        if (w->Bt_Close->isEnabled())
            enabledDuringRun << w->Bt_Close->objectName();
        fakes.notifier->answers = {answer};
        w->close();
        // Read inside the run: even an accepted close must not hide the window while the fetch is
        // still running.
        stillOpenAfterClose = w->isVisible();
        return 0;
    }, cancel);

    // Refused: the fetch goes on and the window stays.
    w->Bt_Exec->setEnabled(true);
    // Bt_Exec is enabled just before so the call starts a run; after the run the disabled buttons
    // are enabled again.
    w->Bt_ExecClick();
    EXPECT_EQ(disabledDuringRun.size(), 6) << disabledDuringRun.join(U(",")).toStdString();
    EXPECT_EQ(enabledDuringRun, QStringList{U("Bt_Close")});
    EXPECT_TRUE(stillOpenAfterClose);
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(w->Bt_Exec->isEnabled()) << "the buttons come back after the run";
    ASSERT_FALSE(fakes.notifier->shown.isEmpty());
    EXPECT_EQ(fakes.notifier->shown.last().text, U("取得処理中です。取得を中断して終了しますか？"));
    // Pending events after a refusal must not close the window.
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->isVisible());

    // Accepted: the fetch is cancelled, and the window closes after it.
    answer = Answer::Yes;
    // With Yes, the cancel function is called during the run and the window closes only after the
    // run has returned, so the loop below polls events in 20 ms slices for up to five seconds.
    w->Bt_ExecClick();
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(stillOpenAfterClose);
    QElapsedTimer t;
    t.start();
    while (w->isVisible() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(w->isVisible());
}

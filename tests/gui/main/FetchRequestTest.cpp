// The request of a fetch: built from the switches and the settings of an
// unattended run, or read from the main window where a user typed the same
// wishes; both must give the same value and the same messages.
#include "core/base/Clock.h"
#include "core/fetch/FetchRequest.h"
#include "core/settings/Ini.h"
#include "core/text/Sjis.h"
#include "gui/fetch/FetchRunUi.h"
#include "gui/main/FetchControls.h"
#include "gui/main/MainWindow.h"
#include "gui/main/MainWindowUi.h"
#include "gui/main/MasterTablesBinding.h"
#include "platform/Fakes.h"
#include "program/ProgramAssembly.h"

#include "support/UsageDb.h"
#include "support/TestUtil.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Prints every field of a request on one line, so a failed equality in the table test shows which
// field differs. Bounds print as [from|to].
QString describe(const FetchRequest& r)
{
    auto b = [](const FetchBounds& x) { return U("[%1|%2]").arg(x.from, x.to); };
    // Each QString::arg call fills the lowest-numbered placeholders still left. The first call's
    // nine values take %1..%9, exactCardGiven takes %10, the URL and the save folder take %11 and
    // %12, and so on up to inferRoads at %22. Adding or moving a field means keeping the call
    // order in step with the numbers.
    return U("%1..%2 login=%3 car=%4 card=%5 grp=%6 drv=%7 note=%8 vehicle=%9 exact=%10 url=%11 save=%12 "
             "hyphens=%13%14 ext=%15 pdf=%16:%17 edit=%18 store=%19/%20/%21/%22")
        .arg(r.first.toString(Qt::ISODate), r.last.toString(Qt::ISODate), r.loginId, b(r.car), b(r.card),
             b(r.group), b(r.driver), b(r.note), r.vehicleNo)
        .arg(r.exactCardGiven).arg(r.topUrl, r.saveFolder).arg(r.hyphenCar).arg(r.hyphenCard).arg(r.extendedLayout)
        .arg(r.pdfWanted).arg(r.pdfFolder).arg(r.editAfter).arg(r.store.defaultFlag).arg(r.store.driversAfresh)
        .arg(r.store.flagsAfresh).arg(r.store.inferRoads);
}

// What a user types into the main window for the wishes of a case.
struct Typed {
    // The two days set on the date pickers.
    QDate first, last;
    // An empty text leaves that combo's edit text empty. Such a bound stays open on the window
    // path.
    const char *car1 = "", *car2 = "", *etc1 = "", *etc2 = "", *grp1 = "", *grp2 = "", *drv1 = "", *drv2 = "";
    const char *login = "", *vehicle = "";
};

// The fake platform moves home and Documents into a temporary folder, so the ini file and the CSV
// folder of each test live there and are removed with it.
class FetchRequests : public ::testing::Test {
protected:
    platform::ScopedFakes fakes;
    QTemporaryDir tmp;
    QString data, save;
    // The cases' today, 2024-04-05, comes from this fixed clock, both for the switches and for the
    // date pickers.
    Clock::Fixed clock{QDateTime(QDate(2024, 4, 5), QTime(9, 0))};
    UsageDb db;

    // The ini base name "tolvex" makes the program read Documents/TOLVEX/tolvex.ini, which
    // writeIni fills. The csv folder is created so that the default SAVE line points to a folder
    // that exists.
    void SetUp() override
    {
        SetProgramIniBaseName(U("tolvex"));
        fakes.folders->home = tmp.path();
        fakes.folders->documents = tmp.path() + U("/Documents");
        data = fakes.folders->documents + U("/TOLVEX");
        save = tmp.path() + U("/csv");
        QDir().mkpath(data);
        QDir().mkpath(save);
    }
    // Clears the base name again so that later tests do not read this fixture's ini.
    void TearDown() override { SetProgramIniBaseName(QString()); }

    // Writes the ini in Shift-JIS with CRLF line ends under [CONFIG]. A SAVE line naming the
    // existing csv folder is added unless LINES bring their own, so a case can blank it with
    // "SAVE=" or point it elsewhere.
    void writeIni(const QString& lines)
    {
        QFile f(data + U("/tolvex.ini"));
        // ASSERT_TRUE in a void helper returns only from writeIni; the calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QString saveLine = lines.contains(U("SAVE=")) ? QString() : U("SAVE=%1\r\n").arg(save);
        f.write(SjisEncode(U("[CONFIG]\r\nANSWER=1\r\n") + saveLine + lines));
    }
    // Each call makes a new window with ARGS as its command line and a program path under the
    // temporary folder. The fake marker's names are cleared first so no earlier window's names
    // carry over.
    std::unique_ptr<MainWindow> start(const QStringList& args)
    {
        fakes.marker->names.clear();
        auto w = std::make_unique<MainWindow>(args, tmp.path() + U("/bin/tolvex"));
        // The range lists as the database would fill them.
        MasterTablesBinding::FillRangeList(w->Cb_UIDOn, {{U("a-b-c 支店"), U("a-b-c")}, {U("u1 "), U("u1")}});
        // Both group combos get the same entries. The text " 3 営業" has a leading space and the
        // login "u1 " a trailing one, so the code lookup is tested against padded list texts.
        for (QComboBox* c : {w->Cb_GRP1, w->Cb_GRP2})
            MasterTablesBinding::FillRangeList(c, {{U(" 3 営業"), U("3")}, {U("12 総務"), U("12")}});
        return w;
    }
    // Types a case's wishes as a user would: both pickers, the edit text of every range combo and
    // of the login combo, and the vehicle field.
    static void type(MainWindow& w, const Typed& t)
    {
        w.Dt_Date1->setDate(t.first);
        w.Dt_Date2->setDate(t.last);
        const std::pair<QComboBox*, const char*> texts[] = {
            {w.Cb_CAR1, t.car1}, {w.Cb_CAR2, t.car2}, {w.Cb_ETC1, t.etc1}, {w.Cb_ETC2, t.etc2},
            {w.Cb_GRP1, t.grp1}, {w.Cb_GRP2, t.grp2}, {w.Cb_DRV1, t.drv1}, {w.Cb_DRV2, t.drv2},
            {w.Cb_UIDOn, t.login}};
        for (const auto& [combo, text] : texts)
            combo->setEditText(U(text));
        w.Ed_CAROn->setText(U(t.vehicle));
    }
};

} // namespace

// For each case, the request from the switches of an unattended run must equal the request read
// from the window after the same wishes are typed. Both must also come to the expected period and
// to the same problem message against the database.
TEST_F(FetchRequests, SwitchesAndWindowGiveTheSameRequestAndMessages)
{
    const QDate today(2024, 4, 5);
    // The case texts show the rules at work. A period into the future stops at today, and a future
    // first day pulls the last one to today too. /DS counts days back from today. A day before
    // 1752-09-14, the lowest day a QDateEdit takes by default, comes to that day on both paths.
    // /ETC=1234 alone fills both card bounds, and /GRP=0,3 leaves the first group bound empty.
    struct Case {
        const char* what;
        QStringList args;
        const char* ini;
        Typed typed;
        // Whether EIDLIST holds the login u1. The case with no login and no card is the one that
        // sets this false without /CE, and it expects the missing-login message.
        bool loginStored;
        QDate first, last;      // the period both must come to
        // Empty when FetchRequestProblem finds nothing to report; otherwise the exact text the
        // user would be shown.
        const char* message;
    } cases[] = {
        {"a plain period", {U("/DR=20240301,20240331")}, "", {QDate(2024, 3, 1), QDate(2024, 3, 31)}, true,
         QDate(2024, 3, 1), QDate(2024, 3, 31), ""},
        {"a period into the future stops today", {U("/DR=20240401,20250101")}, "",
         {QDate(2024, 4, 1), QDate(2025, 1, 1)}, true, QDate(2024, 4, 1), today, ""},
        {"a future first day pulls the last along", {U("/DR=20250101,20250102")}, "",
         {QDate(2025, 1, 1), QDate(2025, 1, 2)}, true, today, today, ""},
        {"day offsets", {U("/DS=7,1")}, "", {today.addDays(-7), today.addDays(-1)}, true, today.addDays(-7),
         today.addDays(-1), ""},
        {"a day before the pickers' first day", {U("/DR=10000101,10000102")}, "",
         {QDate(1000, 1, 1), QDate(1000, 1, 2)}, true, QDate(1752, 9, 14), QDate(1752, 9, 14), ""},
        {"ranges; a zero bound stays open; one card is both bounds",
         {U("/DR=20240301,20240331"), U("/CAR=5,7"), U("/ETC=1234"), U("/GRP=0,3"), U("/DRV=2,4")}, "",
         {QDate(2024, 3, 1), QDate(2024, 3, 31), "5", "7", "1234", "1234", "", "3", "2", "4"}, true,
         QDate(2024, 3, 1), QDate(2024, 3, 31), ""},
        {"a group whose code has a name in the list", {U("/DR=20240301,20240331"), U("/GRP=12,12")}, "",
         {QDate(2024, 3, 1), QDate(2024, 3, 31), "", "", "", "", "12", "12"}, true, QDate(2024, 3, 1),
         QDate(2024, 3, 31), ""},
        {"the exact car and card drop the ranges and stand for a login",
         {U("/DR=20240301,20240331"), U("/CE=12,345"), U("/CAR=1,2"), U("/DRV=3")}, "",
         {QDate(2024, 3, 1), QDate(2024, 3, 31), "12", "12", "345", "345"}, false, QDate(2024, 3, 1),
         QDate(2024, 3, 31), ""},
        {"a login typed as its list entry", {U("/DR=20240301,20240331"), U("/ID=a-b-c 支店")}, "",
         {QDate(2024, 3, 1), QDate(2024, 3, 31), "", "", "", "", "", "", "", "", "a-b-c 支店"}, true,
         QDate(2024, 3, 1), QDate(2024, 3, 31), ""},
        {"a login not in the list", {U("/DR=20240301,20240331"), U("/ID=x-y-z")}, "",
         {QDate(2024, 3, 1), QDate(2024, 3, 31), "", "", "", "", "", "", "", "", "x-y-z"}, true,
         QDate(2024, 3, 1), QDate(2024, 3, 31), ""},
        {"the vehicle field keeps four characters", {U("/DR=20240301,20240331"), U("/CARNO=123456")}, "",
         {QDate(2024, 3, 1), QDate(2024, 3, 31), "", "", "", "", "", "", "", "", "", "123456"}, true,
         QDate(2024, 3, 1), QDate(2024, 3, 31), ""},
        {"settings other than the defaults", {U("/DR=20240301,20240331")},
         "URL=https://svc.test/\r\nOPT_CAR=0\r\nOPT_ETC=0\r\nCSV_FMT=0\r\nDEFAULT_FLAG=2\r\nGET_Maintenance=2\r\n"
         "REGET_DEL_DRV=1\r\nREGET_DEL_FLAG=1\r\nOP_ROAD=0\r\n",
         {QDate(2024, 3, 1), QDate(2024, 3, 31)}, true, QDate(2024, 3, 1), QDate(2024, 3, 31), ""},
        {"no login and no card", {U("/DR=20240301,20240331")}, "", {QDate(2024, 3, 1), QDate(2024, 3, 31)},
         false, QDate(2024, 3, 1), QDate(2024, 3, 31), "【登録型ｻｰﾋﾞｽ ID】の指定がありません。"},
        {"no CSV folder", {U("/DR=20240301,20240331")}, "SAVE=\r\n", {QDate(2024, 3, 1), QDate(2024, 3, 31)},
         true, QDate(2024, 3, 1), QDate(2024, 3, 31), "保存ﾌｫﾙﾀﾞが指定されていません。"},
        {"a missing CSV folder", {U("/DR=20240301,20240331")}, "SAVE={tmp}/none\r\n",
         {QDate(2024, 3, 1), QDate(2024, 3, 31)}, true, QDate(2024, 3, 1), QDate(2024, 3, 31),
         "保存ﾌｫﾙﾀﾞが見つかりません。"},
        {"a missing certificate folder", {U("/DR=20240301,20240331"), U("/PDF")},
         "PDF_GET=1\r\nPDF_SAVE={tmp}/nopdf\r\n", {QDate(2024, 3, 1), QDate(2024, 3, 31)}, true,
         QDate(2024, 3, 1), QDate(2024, 3, 31), "利用証明書(PDF)保存ﾌｫﾙﾀﾞが見つかりません。"},
        {"certificates count only while their tab is shown", {U("/DR=20240301,20240331")},
         "PDF_GET=1\r\nPDF_SAVE={tmp}/nopdf\r\n", {QDate(2024, 3, 1), QDate(2024, 3, 31)}, true,
         QDate(2024, 3, 1), QDate(2024, 3, 31), ""},
    };
    // The fixture lives through all cases, so each case rewrites the ini and the EIDLIST rows
    // before it starts its own window.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // {tmp} becomes the temporary folder, so the "missing" folders of the cases are known not
        // to exist.
        writeIni(U(c.ini).replace(U("{tmp}"), tmp.path()));
        // Empties EIDLIST so that loginStored alone decides whether a stored login exists.
        db.exec(U("delete from EIDLIST"));
        if (c.loginStored)
            db.exec(U("insert into EIDLIST (IDEDT,IDETM,IDUID,IDUPW,IDNOT) values (20240101,'10:00:00','u1','pw','')"));
        // /R is prefixed to every case, making each run unattended; the ASSERT stops a case whose
        // switches were not taken as such.
        auto w = start(QStringList{U("/R")} + c.args);
        ASSERT_TRUE(w->State().UnattendedRun);

        // RangeCodesOf maps a list entry to its code, so "/ID=a-b-c 支店" gives the login "a-b-c".
        // The switches' request is built before typing, from the run state and the fixed clock's
        // today.
        const FetchRequest fromSwitches =
            FetchRequestFromSwitches(w->State(), Clock::Today(), MasterTablesBinding::RangeCodesOf(*w));
        type(*w, c.typed);
        // The window's request reads the typed controls and takes the switches' exactValid flag as
        // its second argument. The /CE case expects both paths to drop the car and driver ranges
        // there.
        const FetchRequest fromWindow = FetchRequestFromWindow(*w, w->State().Options.exactValid);

        EXPECT_TRUE(fromSwitches == fromWindow) << "switches: " << describe(fromSwitches).toStdString()
                                                << "\nwindow:   " << describe(fromWindow).toStdString();
        EXPECT_EQ(fromSwitches.first, c.first);
        EXPECT_EQ(fromSwitches.last, c.last);
        // Both requests are checked, not only compared, since a problem such as a missing login
        // depends on the database and not on the request alone.
        EXPECT_EQ(FetchRequestProblem(fromSwitches, db.db), U(c.message));
        EXPECT_EQ(FetchRequestProblem(fromWindow, db.db), U(c.message));
    }
}

// Single values traced through. /ETC=1234,5678 gives the card bounds 1234..5678, and /GRP=12 gives
// 12..12. The login list entry gives its code a-b-c, and /CARNO=12 stays 12. With CSV_FMT=0 the
// layout is extended, and GET_Maintenance=1 gives editAfter 1. DEFAULT_FLAG=3 and OP_ROAD=0 give
// the store options with flag 3 and no inferred roads.
TEST_F(FetchRequests, WhatTheSwitchesAndSettingsMean)
{
    // The values behind the table above, spelled out once.
    writeIni(U("URL=https://svc.test/\r\nCSV_FMT=0\r\nDEFAULT_FLAG=3\r\nGET_Maintenance=1\r\nOP_ROAD=0\r\n"));
    auto w = start({U("/R"), U("/DR=20240301,20240331"), U("/ETC=1234,5678"), U("/GRP=12"), U("/ID=a-b-c 支店"),
                    U("/CARNO=12")});
    const FetchRequest r = FetchRequestFromSwitches(w->State(), Clock::Today(), MasterTablesBinding::RangeCodesOf(*w));
    EXPECT_EQ(r.card, (FetchBounds{U("1234"), U("5678")}));
    EXPECT_EQ(r.group, (FetchBounds{U("12"), U("12")}));
    EXPECT_TRUE(r.car.isEmpty());
    EXPECT_TRUE(r.note.isEmpty());
    EXPECT_EQ(r.loginId, U("a-b-c"));
    EXPECT_EQ(r.vehicleNo, U("12"));
    EXPECT_EQ(r.topUrl, U("https://svc.test/"));
    // The save folder is the one writeIni adds, since these lines have no SAVE.
    EXPECT_EQ(r.saveFolder, save);
    EXPECT_TRUE(r.extendedLayout);
    EXPECT_EQ(r.editAfter, 1);
    EXPECT_EQ(r.store, (UsageStoreOptions{3, false, false, false}));
}

// A state made by hand with month 13 must make FetchRequestFromSwitches throw TvError. The range
// lambda returns the text unchanged and plays no part.
TEST_F(FetchRequests, ADayThatIsNoDateIsAnError)
{
    // The command line lets no such day through; a state made otherwise
    // gets an error, not a guessed period.
    RunState s;
    s.DataFolder = data;
    s.Options.datesValid = true;
    s.Options.date1 = U("20241301");
    s.Options.date2 = U("20241302");
    EXPECT_THROW(FetchRequestFromSwitches(s, Clock::Today(), [](FetchRangeList, const QString& t) { return t; }),
                 TvError);
}

// No switches, so this is the interactive window. Each picker moves the other to keep first ≤
// last, and both clip to the fixed today, 2024-04-05.
TEST_F(FetchRequests, ThePeriodPickersFollowTheRule)
{
    writeIni(QString());
    auto w = start({});
    // The first day after the last pulls the last along, and the other way.
    w->Dt_Date2->setDate(QDate(2024, 3, 10));
    w->Dt_Date1->setDate(QDate(2024, 3, 20));
    EXPECT_EQ(w->Dt_Date2->date(), QDate(2024, 3, 20));
    w->Dt_Date2->setDate(QDate(2024, 3, 1));
    EXPECT_EQ(w->Dt_Date1->date(), QDate(2024, 3, 1));
    // Neither keeps a day after today.
    w->Dt_Date2->setDate(QDate(2024, 5, 1));
    EXPECT_EQ(w->Dt_Date2->date(), QDate(2024, 4, 5));
    w->Dt_Date1->setDate(QDate(2024, 6, 1));
    EXPECT_EQ(w->Dt_Date1->date(), QDate(2024, 4, 5));
}

// The three entries: car 5 with card 1111 (driver 1, group 3, note a), car 7 with card 2222
// (driver 2, group 3, note b), and car 9 with card 3333 (driver 2, group 4, note c). The filter
// returns the cards whose rows meet every bound that is set. With no bound at all it returns an
// empty list, meaning no filter.
TEST_F(FetchRequests, TheCardFilterOfTheBounds)
{
    db.exec(U("insert into ENTLIST (CARNO,ETCCARD,DRVERID,GROUPID,NOTE) values (5,'1111',1,3,'a')"));
    db.exec(U("insert into ENTLIST (CARNO,ETCCARD,DRVERID,GROUPID,NOTE) values (7,'2222',2,3,'b')"));
    db.exec(U("insert into ENTLIST (CARNO,ETCCARD,DRVERID,GROUPID,NOTE) values (9,'3333',2,4,'c')"));
    struct Case {
        const char* what;
        FetchBounds car, group, driver, note;
        QStringList cards;
    } cases[] = {
        {"no bound: no filter", {}, {}, {}, {}, {}},
        {"vehicles", {U("5"), U("7")}, {}, {}, {}, {U("1111"), U("2222")}},
        {"a group", {}, {U("4"), U("4")}, {}, {}, {U("3333")}},
        {"a driver and a note", {}, {}, {U("2"), U("2")}, {U("c"), U("c")}, {U("3333")}},
        {"bounds that match no card", {U("100"), U("200")}, {}, {}, {}, {U("dummy")}},
        {"a blank note is a bound without a condition", {}, {}, {}, {U(" "), QString()},
         {U("1111"), U("2222"), U("3333")}},
    };
    for (const Case& c : cases) {
        FetchRequest r;
        r.car = c.car;
        r.group = c.group;
        r.driver = c.driver;
        r.note = c.note;
        EXPECT_EQ(FetchCardFilter(db.db, r), c.cards) << c.what;
    }
}

// The early login is inserted second but listed first, so the logins come in IDEDT order.
// Passwords with a comma, a quote or a space come back as stored. An unknown id gives no login.
TEST_F(FetchRequests, TheLoginsOfARequest)
{
    db.exec(U("insert into EIDLIST (IDEDT,IDETM,IDUID,IDUPW,IDNOT) values (20240102,'10:00:00','late','p 2','')"));
    db.exec(U("insert into EIDLIST (IDEDT,IDETM,IDUID,IDUPW,IDNOT) values (20240101,'10:00:00','early','p,\"1','本社')"));
    EXPECT_EQ(FetchLogins(db.db, QString()),
              (QList<ServiceLogin>{{U("early"), U("p,\"1"), U("本社")}, {U("late"), U("p 2"), U("")}}));
    EXPECT_EQ(FetchLogins(db.db, U("late")), (QList<ServiceLogin>{{U("late"), U("p 2"), U("")}}));
    EXPECT_TRUE(FetchLogins(db.db, U("nobody")).isEmpty());
}

// AssembleProgram adds the FetchRunUi child that reacts to problems. Both tab widgets are reset to
// their first page before each message, so a page change is seen. The save-folder message must
// also choose the Other page inside the entry tabs.
TEST_F(FetchRequests, AProblemBringsItsPageToTheFront)
{
    writeIni(QString());
    auto w = start({U("/PDF")});
    AssembleProgram(*w);
    auto* run = w->findChild<FetchRunUi*>();
    ASSERT_NE(run, nullptr);
    struct Case { const char* message; QWidget* page; QWidget* subPage; } cases[] = {
        {"利用証明書(PDF)保存ﾌｫﾙﾀﾞが見つかりません。", w->Tb_PDF, nullptr},
        {"保存ﾌｫﾙﾀﾞが指定されていません。", w->Tb_Entry, w->Tb_Other},
    };
    for (const Case& c : cases) {
        w->Pg_Main->setCurrentIndex(0);
        w->Pg_Entry->setCurrentIndex(0);
        run->ProblemShown(U(c.message));
        EXPECT_EQ(w->Pg_Main->currentWidget(), c.page) << c.message;
        if (c.subPage) {
            EXPECT_EQ(w->Pg_Entry->currentWidget(), c.subPage) << c.message;
        }
    }
    // Any other message leaves the pages alone.
    w->Pg_Main->setCurrentIndex(0);
    run->ProblemShown(U("【登録型ｻｰﾋﾞｽ ID】の指定がありません。"));
    EXPECT_EQ(w->Pg_Main->currentIndex(), 0);
}

// The storing options of a fetch as the main window's controls give them.
TEST(UsageStoreOptions, ReadFromTheMainWindowControls)
{
    // A bare window holding only the controls built by BuildControls, enough for
    // StoreOptionsFromWindow to read.
    struct Window : QMainWindow, MainWindowUi {
        Window() { BuildControls(this); }
    } w;
    // The checked radio's index becomes defaultFlag, and the three check boxes map to
    // driversAfresh, flagsAfresh and inferRoads.
    struct { int radio; bool drv, flg, road; } cases[] = {
        {0, false, false, true}, {1, true, false, false}, {2, false, true, true}, {3, true, true, false},
    };
    for (const auto& c : cases) {
        QRadioButton* radios[] = {w.Rb_DFlagN, w.Rb_DFlag1, w.Rb_DFlag2, w.Rb_DFlag3};
        radios[c.radio]->setChecked(true);
        w.Ck_UDdrv->setChecked(c.drv);
        w.Ck_UDflg->setChecked(c.flg);
        w.Ck_AddRD->setChecked(c.road);
        const UsageStoreOptions o = StoreOptionsFromWindow(w);
        EXPECT_EQ(o.defaultFlag, c.radio);
        EXPECT_EQ(o.driversAfresh, c.drv);
        EXPECT_EQ(o.flagsAfresh, c.flg);
        EXPECT_EQ(o.inferRoads, c.road);
    }
}


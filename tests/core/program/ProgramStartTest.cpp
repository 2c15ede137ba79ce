/*
 * Checks program startup: the identity drawn from the executable name, the command-line switches
 * parsed into a RunState, the move to a new data folder, the single-instance marker, the bounded
 * wait for a running predecessor, the help text, the daily run log and the text codec check.
 * platform::ScopedFakes provides the folders, OS version, trash and marker that the tests set up
 * and then inspect. SetHeadless is global state, so the test that sets it clears it again before
 * it ends.
 */
#include "core/program/ProgramStart.h"
#include "core/base/Clock.h"
#include "core/text/Sjis.h"
#include "platform/Fakes.h"

#include "support/TestUtil.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Fills in the executable path and product code that parsing reads. It passes false as the last
// argument, which, as WithoutSideEffectsOnlyNamesTheFolder shows, only names folders: nothing is
// trashed or created.
RunState parse(const QStringList& args, const QString& dataFolder = QString())
{
    RunState s;
    s.ExeFilePath = QStringLiteral("/opt/tolvex/tolvex");
    s.ProductCode = QStringLiteral("TOLVEX");
    s.DataFolder = dataFolder;
    ParseCommandLine(s, args, false);
    return s;
}

void touch(const QString& path)
{
    // Parent folders are made first, so the path may lie several levels deep. The single byte
    // written later makes the file non-empty.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // An ASSERT in a void helper only returns from the helper, so the calling test runs on after a
    // failed open.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

TEST(ProgramStart, IdentityFromTheExecutableName)
{
    // The debug suffixes "_D", "d" and "-d" are matched in any letter case, and ".EXE" is dropped.
    // A trailing "2" keeps the product but is not a debug name. A name one letter short of a known
    // product, or an unknown name, leaves the identity empty.
    struct Case { const char* exe; const char* code; const char* display; bool debug; } cases[] = {
        {"/opt/t/tolvex", "TOLVEX", "TOL-VEX!", false},
        {"/opt/t/TOLVEX_D.EXE", "TOLVEX", "TOL-VEX!", true},
        {"/opt/t/tolvexd", "TOLVEX", "TOL-VEX!", true},
        {"/opt/t/tolvex-d", "TOLVEX", "TOL-VEX!", true},
        {"/opt/t/tolvex2", "TOLVEX", "TOL-VEX!", false},
        {"/opt/t/brenta", "BRENTA", "BRENTA!", false},
        {"/opt/t/tolve", "", "", false},
        {"/opt/t/other", "", "", false},
    };
    for (const auto& c : cases) {
        RunState s;
        ResolveIdentity(s, U(c.exe));
        EXPECT_EQ(s.ProductCode, U(c.code)) << c.exe;
        EXPECT_EQ(s.DisplayName, U(c.display)) << c.exe;
        // The debug check takes the resolved product code, so it reads only what follows a name
        // that was recognised.
        EXPECT_EQ(DebugNameOf(U(c.exe), s.ProductCode), c.debug) << c.exe;
        EXPECT_EQ(s.ExeFolder, U("/opt/t"));
        EXPECT_EQ(s.DbUser, U("SYSDBA"));
    }
    RunState s;
    ResolveIdentity(s, U("/x/tolvex"));
    // The version is checked once, with a known name, because EachProductCarriesItsOwnAddresses
    // shows that an unknown name leaves it empty.
    EXPECT_EQ(s.VersionText, U("13.23"));
    EXPECT_EQ(s.DbPassword, U("plumtoast"));
}

// Without a display there is nobody to open the window for: an "/R" whose
// period is not valid stays unattended and is refused, never interactive.
TEST(ProgramStart, HeadlessRunWithoutAValidPeriodIsRefused)
{
    // The three refused inputs are no period, a date range with an impossible month, and a
    // non-numeric offset.
    SetHeadless(true);
    for (const QStringList& args : {QStringList{"/R"}, QStringList{"/R", "/DR=20261345,20261212"},
                                    QStringList{"/R", "/DS=x"}}) {
        const RunState s = parse(args);
        EXPECT_TRUE(s.UnattendedRun) << args.join(' ').toStdString();
        EXPECT_TRUE(s.Options.periodRefused) << args.join(' ').toStdString();
    }
    EXPECT_FALSE(parse({"/R", "/DS=7,1"}).Options.periodRefused);
    EXPECT_FALSE(parse({"/DS=7,1"}).Options.periodRefused);
    // Cleared here so the headless setting does not carry into the tests that run later.
    SetHeadless(false);
    EXPECT_FALSE(parse({"/R"}).Options.periodRefused);
}

TEST(ProgramStart, PeriodSwitches)
{
    // An unattended run needs a valid period. Reversed dates are swapped, and one date fills both
    // ends. /DS offsets are negated and ordered, so 1,7 and 7,1 both give -7,-1. A lone 0 is
    // refused, but "0,0" is accepted. An empty first value takes the second. When both /DR and /DS
    // are given, the dates win and the offsets are dropped. Switch names accept "/" or "-" and
    // either letter case.
    struct Case {
        QStringList args;
        bool unattended;
        const char* d1; const char* d2; bool datesValid;
        int o1, o2; bool offsetsValid;
    } cases[] = {
        {{"/R", "/DR=20050101,20050110"}, true, "20050101", "20050110", true, 0, 0, false},
        {{"-r", "/DR=20050110,20050101"}, true, "20050101", "20050110", true, 0, 0, false},
        {{"/r", "/dr=20050101"}, true, "20050101", "20050101", true, 0, 0, false},
        {{"/R", "/DR=2005010,20050110"}, false, "", "", false, 0, 0, false},   // 7 characters
        {{"/R", "/DR=20050230"}, false, "", "", false, 0, 0, false},           // no such day
        {{"/R", "/DR=2005.1.1"}, false, "", "", false, 0, 0, false},           // 8 characters, not a date
        {{"/R"}, false, "", "", false, 0, 0, false},                           // no period: interactive
        {{"/R", "/DS=7"}, true, "", "", false, -7, -7, true},
        {{"/R", "/DS=7,1"}, true, "", "", false, -7, -1, true},
        {{"/R", "/DS=1,7"}, true, "", "", false, -7, -1, true},
        {{"/R", "/DS=0"}, false, "", "", false, 0, 0, false},
        {{"/R", "/DS=0,0"}, true, "", "", false, 0, 0, true},
        {{"/R", "/DS=,3"}, true, "", "", false, -3, -3, true},
        {{"/R", "/DS=x"}, false, "", "", false, 0, 0, false},
        {{"/R", "/DS=7,1", "/DR=20240101,20240131"}, true, "20240101", "20240131", true, 0, 0, false},
        // Without "/R" the periods stay as read.
        {{"/DS=2,1"}, false, "", "", false, -2, -1, true},
    };
    for (const auto& c : cases) {
        const RunState s = parse(c.args);
        const auto& o = s.Options;
        const QString label = c.args.join(QLatin1Char(' '));
        EXPECT_EQ(s.UnattendedRun, c.unattended) << label.toStdString();
        EXPECT_EQ(o.datesValid, c.datesValid) << label.toStdString();
        if (c.datesValid) {
            EXPECT_EQ(o.date1, U(c.d1)) << label.toStdString();
            EXPECT_EQ(o.date2, U(c.d2)) << label.toStdString();
        }
        EXPECT_EQ(o.offsetsValid, c.offsetsValid) << label.toStdString();
        if (c.offsetsValid) {
            EXPECT_EQ(o.offset1, c.o1) << label.toStdString();
            EXPECT_EQ(o.offset2, c.o2) << label.toStdString();
        }
    }
}

TEST(ProgramStart, RangeAndOtherSwitches)
{
    {
        // A single value fills both ends of the range. "5," sets the second end to 0, and a lone 0
        // leaves the range unset.
        const RunState s = parse({"/CAR=5"});
        EXPECT_TRUE(s.Options.carSet);
        EXPECT_EQ(s.Options.car1, 5);
        EXPECT_EQ(s.Options.car2, 5);
    }
    {
        const RunState s = parse({"/CAR=5,"});
        EXPECT_TRUE(s.Options.carSet);
        EXPECT_EQ(s.Options.car1, 5);
        EXPECT_EQ(s.Options.car2, 0);
    }
    EXPECT_FALSE(parse({"/CAR=0"}).Options.carSet);
    {
        // Card numbers are 16 digits long, so they need 64-bit fields.
        const RunState s = parse({"/ETC=1234567890123456,1234567890123999", "/DRV=3,1", "/GRP=,9"});
        EXPECT_TRUE(s.Options.cardSet);
        EXPECT_EQ(s.Options.card1, 1234567890123456LL);
        EXPECT_EQ(s.Options.card2, 1234567890123999LL);
        EXPECT_TRUE(s.Options.drvSet);
        EXPECT_EQ(s.Options.drv1, 3);
        EXPECT_EQ(s.Options.drv2, 1);
        EXPECT_TRUE(s.Options.grpSet);
        EXPECT_EQ(s.Options.grp1, 0);
        EXPECT_EQ(s.Options.grp2, 9);
    }
    {
        // Exact car and card in an unattended run drop every range.
        const RunState s = parse({"/R", "/DS=1", "/CAR=1,9", "/ETC=5", "/CE=12,345"});
        // With /R and a period, an exact car and card pair replaces the car and card ranges given
        // beside it.
        EXPECT_TRUE(s.Options.exactValid);
        EXPECT_EQ(s.Options.exactCar, 12);
        EXPECT_EQ(s.Options.exactCard, 345);
        EXPECT_FALSE(s.Options.carSet);
        EXPECT_FALSE(s.Options.cardSet);
    }
    // /CE with only one number is not a valid exact pair.
    EXPECT_FALSE(parse({"/CE=12"}).Options.exactValid);
    {
        const RunState s = parse({"/F=get"});
        // The switch name matches in any case, but its value must match exactly: "get" is refused,
        // and an unknown value leaves the mode empty.
        EXPECT_TRUE(s.CsvNameMode.isEmpty()); // the value's case counts
        EXPECT_EQ(parse({"/f=NOW"}).CsvNameMode, U("NOW"));
        EXPECT_EQ(parse({"/F=XYZ"}).CsvNameMode, U(""));
    }
    {
        // /ID and /CARNO values are trimmed of spaces. Each of the other flags sets exactly one
        // field.
        const RunState s = parse({"/ID= user01 ", "/CARNO= 12 ", "/D", "/AC", "/PDF", "/?"});
        EXPECT_EQ(s.Options.login, U("user01"));
        EXPECT_EQ(s.Options.carNo, U("12"));
        EXPECT_TRUE(s.DebugMode);
        EXPECT_TRUE(s.Options.clearMarker);
        EXPECT_TRUE(s.Options.showPdfTab);
        EXPECT_TRUE(s.Options.help);
    }
    EXPECT_TRUE(parse({"-HELP"}).Options.help);
    // Only whole switch names count: "/X" and "/IDX" are unknown, and neither one sets help.
    EXPECT_FALSE(parse({"/X", "/IDX=3"}).Options.help);
}

TEST(ProgramStart, RestartParametersKeepEachArgument)
{
    const RunState s = parse({"/R", "/W", "/DIR=/tmp/a folder", "/W=1", "-w"});
    // Every form of the bare wait switch is dropped, but "/W=1" stays. An argument containing a
    // space stays one element, and the joined text adds no quotes.
    EXPECT_EQ(s.RestartParams, (QStringList{"/R", "/DIR=/tmp/a folder", "/W=1"}));
    EXPECT_EQ(s.restartParamsText(), U("/R /DIR=/tmp/a folder /W=1"));
    EXPECT_TRUE(s.Options.wait);
}

TEST(ProgramStart, EarlySwitches)
{
    // Runs before the full parse and reads only a few flags. "/DR=1" alone does not make the run
    // unattended.
    const EarlySwitches e = ScanEarlySwitches({"-w", "/ac", "/DR=1"});
    EXPECT_TRUE(e.wait);
    EXPECT_TRUE(e.clearMarker);
    EXPECT_FALSE(e.help);
    EXPECT_FALSE(e.unattended);
    EXPECT_TRUE(ScanEarlySwitches({"/help"}).help);
    EXPECT_FALSE(ScanEarlySwitches({"/W=1"}).wait);
    // An unattended run, as the command line reads it: "-r" too, "/R=1" not.
    EXPECT_TRUE(ScanEarlySwitches({"/DS=7,1", "-r"}).unattended);
    // Only the bare /R, in either prefix and case, marks an unattended run.
    EXPECT_FALSE(ScanEarlySwitches({"/R=1"}).unattended);
}

class DataFolderSwitch : public ::testing::Test {
protected:
    platform::ScopedFakes fakes;
    QTemporaryDir tmp;
    QString oldFolder, newFolder;
    // The old folder sits under the documents folder and holds only empty nested subfolders. The
    // new folder's name contains a space.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        fakes.folders->home = tmp.path() + QStringLiteral("/home");
        fakes.folders->documents = tmp.path() + QStringLiteral("/home/Documents");
        QDir().mkpath(fakes.folders->documents);
        oldFolder = fakes.folders->documents + QStringLiteral("/TOLVEX");
        newFolder = tmp.path() + QStringLiteral("/new data");
        QDir().mkpath(oldFolder + QStringLiteral("/sub/deeper"));
        QDir().mkpath(newFolder);
    }
    // Passes true, so the switch may move the data folder and trash the old one.
    RunState run(const QString& dirValue)
    {
        RunState s;
        s.ExeFolder = tmp.path() + QStringLiteral("/bin");
        s.ProductCode = QStringLiteral("TOLVEX");
        s.DataFolder = oldFolder;
        ParseCommandLine(s, {QStringLiteral("/DIR=") + dirValue}, true);
        return s;
    }
};

TEST_F(DataFolderSwitch, MovesAndTrashesAnEmptyOldFolder)
{
    // The surrounding quotes are stripped, and the result is stored as a canonical path. The old
    // folder is trashed by its absolute path because it holds no files, only empty subfolders.
    const RunState s = run(QLatin1Char('"') + newFolder + QLatin1Char('"'));
    EXPECT_EQ(s.DataFolder, QFileInfo(newFolder).canonicalFilePath());
    EXPECT_EQ(fakes.trash->trashed, QStringList{QFileInfo(oldFolder).absoluteFilePath()});
}

TEST_F(DataFolderSwitch, KeepsAnOldFolderHoldingFiles)
{
    // One file, even two levels down, is enough to keep the old folder.
    touch(oldFolder + QStringLiteral("/sub/deeper/TOLVEXDT.FDB"));
    const RunState s = run(newFolder);
    EXPECT_EQ(s.DataFolder, QFileInfo(newFolder).canonicalFilePath());
    EXPECT_TRUE(fakes.trash->trashed.isEmpty());
}

TEST_F(DataFolderSwitch, NeverTrashesAnAncestorOrAUserFolder)
{
    // New folder inside the old one.
    const QString inner = oldFolder + QStringLiteral("/inner");
    QDir().mkpath(inner);
    // The new folder lies inside the old one, so trashing the old folder would take the new one
    // with it.
    EXPECT_EQ(run(inner).DataFolder, QFileInfo(inner).canonicalFilePath());
    EXPECT_TRUE(fakes.trash->trashed.isEmpty());

    // The old data folder is the documents folder itself.
    RunState s;
    s.ExeFolder = tmp.path() + QStringLiteral("/bin");
    s.DataFolder = fakes.folders->documents;
    // No product code is set here, and the documents folder itself is never trashed.
    ParseCommandLine(s, {QStringLiteral("/DIR=") + newFolder}, true);
    EXPECT_TRUE(fakes.trash->trashed.isEmpty());
}

TEST_F(DataFolderSwitch, SameOrMissingFolderChangesNothing)
{
    // "/sub/.." resolves to the same folder, so the stored text stays exactly as it was and is not
    // made canonical. A folder that does not exist is ignored.
    EXPECT_EQ(run(oldFolder + QStringLiteral("/sub/..")).DataFolder, oldFolder);
    EXPECT_EQ(run(tmp.path() + QStringLiteral("/missing")).DataFolder, oldFolder);
    EXPECT_TRUE(fakes.trash->trashed.isEmpty());
}

TEST_F(DataFolderSwitch, ALinkedOldFolderIsNotFollowed)
{
    const QString real = tmp.path() + QStringLiteral("/real");
    QDir().mkpath(real);
    touch(real + QStringLiteral("/keep.txt"));
    QDir(oldFolder).removeRecursively();
    // The old folder is replaced by a link to a folder holding a file. The link is not trashed,
    // and the target's contents survive.
    ASSERT_TRUE(QFile::link(real, oldFolder));
    run(newFolder);
    EXPECT_TRUE(fakes.trash->trashed.isEmpty());
    EXPECT_TRUE(QFile::exists(real + QStringLiteral("/keep.txt")));
}

TEST_F(DataFolderSwitch, WithoutSideEffectsOnlyNamesTheFolder)
{
    RunState s;
    s.ExeFolder = tmp.path() + QStringLiteral("/bin");
    s.DataFolder = oldFolder;
    // Without side effects, /DIR still changes the data folder, but the /S folder is not created.
    ParseCommandLine(s, {QStringLiteral("/DIR=") + newFolder, QStringLiteral("/S=") + tmp.path() + QStringLiteral("/csvx")}, false);
    EXPECT_EQ(s.DataFolder, QFileInfo(newFolder).canonicalFilePath());
    EXPECT_TRUE(fakes.trash->trashed.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + QStringLiteral("/csvx")));
}

TEST(ProgramStart, DataFolderResolution)
{
    platform::ScopedFakes fakes;
    QTemporaryDir tmp;
    fakes.folders->home = tmp.path();
    fakes.folders->documents = tmp.path() + QStringLiteral("/Documents");
    RunState s;
    s.ProductCode = QStringLiteral("TOLVEX");
    s.ExeFolder = tmp.path() + QStringLiteral("/bin");
    // A documents folder that does not exist yet is made, with the data folder.
    ResolveDataFolder(s);
    // The documents folder did not exist before, and it is made along with the product subfolder.
    EXPECT_EQ(s.DataFolder, tmp.path() + QStringLiteral("/Documents/TOLVEX"));
    EXPECT_TRUE(QFileInfo(s.DataFolder).isDir());
    // Before per-user documents folders: beside the executable.
    fakes.os->major = 5;
    // An OS major version of 5 places the data folder beside the executable.
    ResolveDataFolder(s);
    EXPECT_EQ(s.DataFolder, s.ExeFolder);
    // A folder that cannot be made falls back to the home folder, not "/".
    fakes.os->major = 10;
    // A file at this path keeps the documents folder from being made.
    touch(tmp.path() + QStringLiteral("/file"));
    fakes.folders->documents = tmp.path() + QStringLiteral("/file/Documents");
    ResolveDataFolder(s);
    EXPECT_EQ(s.DataFolder, tmp.path());
}

TEST(ProgramStart, SingleInstance)
{
    platform::ScopedFakes fakes;
    const QString name = QStringLiteral("TOL-VEX!");
    // The first claim adds the marker, so a second claim under the same name finds it.
    EXPECT_EQ(ClaimSingleInstance(name, false), InstanceClaim::Claimed);
    EXPECT_EQ(ClaimSingleInstance(name, false), InstanceClaim::Duplicate);
    EXPECT_TRUE(InstanceMessage(InstanceClaim::Duplicate).startsWith(
        U("異常処理が発生しました。ﾌﾟﾛｸﾞﾗﾑを終了します。\r\r想定される原因と対応\r ①重複起動\r")));
    // "/AC" clears a marker left by a crash.
    EXPECT_EQ(ClaimSingleInstance(name, true), InstanceClaim::Claimed);
    // Emptying the names and failing the add leads to the AddFailed result rather than Duplicate.
    fakes.marker->names.clear();
    fakes.marker->failAdd = true;
    EXPECT_EQ(ClaimSingleInstance(name, false), InstanceClaim::AddFailed);
    EXPECT_EQ(InstanceMessage(InstanceClaim::AddFailed), U("異常処理が発生しました。ﾌﾟﾛｸﾞﾗﾑを終了します。"));

    // A refused instance holds nothing and so releases nothing.
    fakes.marker->failAdd = false;
    // The marker is present, but this RunState never claimed it, so releasing must leave it in
    // place.
    fakes.marker->names = {name};
    RunState refused;
    refused.DisplayName = name;
    ReleaseSingleInstance(refused);
    EXPECT_TRUE(fakes.marker->names.contains(name));
}

TEST(ProgramStart, WaitForPredecessorIsBounded)
{
    platform::ScopedFakes fakes;
    fakes.marker->names = {QStringLiteral("X")};
    int slept = 0;
    // Sleeps are reported through the callback, at 500 ms each, up to a limit of 180000 ms. The
    // predecessor ends after four sleeps, so 2000 ms in total.
    WaitForPredecessor(QStringLiteral("X"), 500, 180000, [&](int ms) {
        slept += ms;
        if (slept == 2000)
            fakes.marker->names.clear(); // the predecessor ends
    });
    EXPECT_EQ(slept, 2000);
    fakes.marker->names = {QStringLiteral("X")};
    int calls = 0;
    WaitForPredecessor(QStringLiteral("X"), 500, 180000, [&](int) { ++calls; });
    // The marker never clears, so the wait stops at the limit: 180000 / 500 = 360 sleeps.
    EXPECT_EQ(calls, 360);
}

TEST(ProgramStart, HelpText)
{
    // The site address passed in appears in the last line of the text. Lines are separated by a
    // bare "\r".
    const QString t = SwitchHelpText(U("https://example.jp/"));
    EXPECT_TRUE(t.startsWith(U("◆ﾊﾟﾗﾒｰﾀｰ情報◆\r\r　/R\r")));
    EXPECT_TRUE(t.endsWith(U("---\r詳しい使用方法は、https://example.jp/ をご覧下さい。")));
}

TEST(ProgramStart, RunLogIsByteExact)
{
    QTemporaryDir tmp;
    const QString folder = tmp.path() + QStringLiteral("/logs/deep");
    {
        // Clock::Fixed holds the time only for its scope, so the next block writes to the next
        // day's file.
        Clock::Fixed at(QDateTime(QDate(2026, 3, 4), QTime(23, 59, 59)));
        // The log folder is made with all its parents. The text is rewritten so that it stays one
        // quoted field on one line.
        WriteExecLogTo(folder, U("開始　しました\r\n\"A\"  B"));
        WriteExecLogTo(folder, U("two"));
    }
    {
        Clock::Fixed at(QDateTime(QDate(2026, 3, 5), QTime(0, 0, 1)));
        // One second past midnight, so a new file named by the new date is started.
        WriteExecLogTo(folder, U("----- end -----"));
    }
    QFile f1(folder + QStringLiteral("/Exec20260304.log"));
    ASSERT_TRUE(f1.open(QIODevice::ReadOnly));
    // Both writes of the first day are appended to one file. Each line reads date, time and quoted
    // text, ends in CRLF and is encoded in Shift-JIS.
    const QByteArray expected = SjisEncode(U("2026/03/04,23:59:59,\"開始 しました~A~ B\"\r\n"
                                             "2026/03/04,23:59:59,\"two\"\r\n"));
    EXPECT_EQ(f1.readAll(), expected);
    QFile f2(folder + QStringLiteral("/Exec20260305.log"));
    ASSERT_TRUE(f2.open(QIODevice::ReadOnly));
    EXPECT_EQ(f2.readAll(), QByteArray("2026/03/05,00:00:01,\"----- end -----\"\r\n"));
}

TEST(ProgramStart, RunLogFailureDoesNotThrow)
{
    QTemporaryDir tmp;
    touch(tmp.path() + QStringLiteral("/blocker"));
    // The log folder cannot exist: a file stands in its way.
    EXPECT_NO_THROW(WriteExecLogTo(tmp.path() + QStringLiteral("/blocker/logs"), U("x")));
}

TEST(ProgramStart, TextCodecCheck)
{
    // Codec names are matched without regard to letter case. Codecs that exist but are not
    // Windows-31J, and the empty name, all get the same refusal text.
    const QString refusal = TextCodecFault("no-such-codec");
    EXPECT_TRUE(refusal.startsWith(U("文字ｺｰﾄﾞ(Windows-31J)の変換機能が見つかりません。\r")))
        << refusal.toStdString();
    struct Case { const char* codec; bool works; } cases[] = {
        {"windows-31j", true},
        {"Windows-31J", true},
        {"no-such-codec", false},
        {"", false},
        // Present, but not the code page of the program's files.
        {"UTF-8", false},
        {"ISO-8859-1", false},
        {"EUC-JP", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextCodecFault(c.codec), c.works ? QString() : refusal) << c.codec;
    // Called without an argument, the check uses the default codec, which passes.
    EXPECT_EQ(TextCodecFault(), QString());
}

TEST(ProgramStart, EachProductCarriesItsOwnAddresses)
{
    struct Case { const char* exe; const char* site; const char* mail; const char* maker; } cases[] = {
        {"/x/tolvex", "https://www.tolvex.jp/", "support@tolvex.jp", "トルベックス・システムズ株式会社"},
        {"/x/BRENTA.EXE", "https://www.brenta.jp/", "support@brenta.jp", "ブレンタ販売株式会社"},
        {"/x/other", "", "", ""},
    };
    for (const auto& c : cases) {
        RunState s;
        ResolveIdentity(s, U(c.exe));
        EXPECT_EQ(s.SiteAddress, U(c.site)) << c.exe;
        EXPECT_EQ(s.ContactAddress, U(c.mail)) << c.exe;
        EXPECT_EQ(s.MakerName, U(c.maker)) << c.exe;
        // The notice is built from the maker name. An unknown executable gets empty addresses, an
        // empty notice and an empty version.
        EXPECT_EQ(s.OwnerNotice, *c.maker ? U("Copyright (C) %1 All Rights Reserved.").arg(U(c.maker)) : QString())
            << c.exe;
        EXPECT_EQ(s.VersionText, *c.maker ? U("13.23") : QString()) << c.exe;
    }
}

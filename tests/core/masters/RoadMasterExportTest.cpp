/*
 * Tests ExportRoadMasters, which writes CORPMAS, ROADMAS and ICMAS as plain .csv files and
 * line-scrambled .org files into a data folder and a program folder, and also tests the road
 * filter helpers. The fixture gives each test a UsageDb with data and exe folders under its
 * temporary directory, plus helpers that insert master rows. Expected bytes are built the same way
 * the files are: each line is Shift JIS encoded, scrambled for .org, and ended with CRLF. The load
 * test feeds the .org files to SchemaUpgrader on a fresh database to show the export reads back.
 */
#include "core/masters/RoadMasterExport.h"
#include "core/files/AtomicFile.h"

#include "support/UsageDb.h"
#include "core/database/DbDataset.h"
#include "core/masters/DiscountNames.h"
#include "core/database/SchemaUpgrader.h"
#include "core/masters/RoadMasterFile.h"
#include "core/text/CsvUtil.h"
#include "core/settings/Ini.h"
#include "core/text/Sjis.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// A missing file returns a marker instead of empty bytes, so it can never match an expected file.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QByteArray plainBytes(const QStringList& lines)
{
    QByteArray out;
    for (const QString& l : lines)
        out += SjisEncode(l) + "\r\n";
    return out;
}

// Only the encoded line is scrambled; the CRLF after it is appended plain.
QByteArray scrambledBytes(const QStringList& lines)
{
    QByteArray out;
    for (const QString& l : lines)
        out += ScrambleLine(SjisEncode(l)) + "\r\n";
    return out;
}

class RoadMasterExportTest : public ::testing::Test {
protected:
    UsageDb u;
    QString data, exe;

    // Both folders exist before each test, so only the tests that pass another path see a missing
    // folder.
    void SetUp() override
    {
        data = u.dir.path() + U("/data");
        exe = u.dir.path() + U("/exe");
        QDir().mkpath(data);
        QDir().mkpath(exe);
    }
    // Values are bound as named parameters, so a null QVariant stores NULL.
    void corp(const QVariant& code, const QVariant& name)
    {
        u.exec(U("insert into CORPMAS (CPCODE,CPNAME) values (:C,:N)"), {{U("C"), code}, {U("N"), name}});
    }
    void road(const QVariant& code, const QVariant& name, const QVariant& corp)
    {
        u.exec(U("insert into ROADMAS (RDCODE,RDNAME,RDCORP) values (:C,:N,:P)"),
               {{U("C"), code}, {U("N"), name}, {U("P"), corp}});
    }
    void ic(const QVariant& code, const QVariant& name, const QVariant& road)
    {
        u.exec(U("insert into ICMAS (ICCODE,ICNAME,ICROAD) values (:C,:N,:R)"),
               {{U("C"), code}, {U("N"), name}, {U("R"), road}});
    }
    // The ASSERT returns from this helper only, not from the calling test.
    void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

} // namespace

// Every field is quoted and every line ends in a comma. The company name is trimmed, a double
// quote becomes ~, and NULL becomes "". CORPMAS and ROADMAS get a code 9999 row appended; ICMAS
// does not.
TEST_F(RoadMasterExportTest, WritesPlainAndScrambledFilesWithTheOtherRows)
{
    corp(U("01"), U(" 東日本高速 "));
    corp(U("02"), U("say \"hi\""));
    road(U("1010"), U("東北道"), U("01"));
    road(U("1020"), QVariant(), QVariant());
    ic(U("A1"), U("川口"), U("1010"));

    ExportRoadMasters(u.db, data, exe);

    const QStringList corpLines{U("\"CPCODE\",\"CPNAME\","), U("\"01\",\"東日本高速\","),
                                U("\"02\",\"say ~hi~\","), U("\"9999\",\"その他道路公社\",")};
    const QStringList roadLines{U("\"RDCODE\",\"RDNAME\",\"RDCORP\","), U("\"1010\",\"東北道\",\"01\","),
                                U("\"1020\",\"\",\"\","), U("\"9999\",\"その他道路\",\"9999\",")};
    const QStringList icLines{U("\"ICCODE\",\"ICNAME\",\"ICROAD\","), U("\"A1\",\"川口\",\"1010\",")};
    const struct {
        const char* table;
        QStringList lines;
    } cases[] = {{"CORPMAS", corpLines}, {"ROADMAS", roadLines}, {"ICMAS", icLines}};
    for (const auto& c : cases) {
        for (const QString& folder : {data, exe}) {
            SCOPED_TRACE(std::string(c.table) + " in " + folder.toStdString());
            const QString base = folder + U("/") + U(c.table);
            EXPECT_EQ(readAll(base + U(".csv")), plainBytes(c.lines));
            EXPECT_EQ(readAll(base + U(".org")), scrambledBytes(c.lines));
        }
    }
}

// Code 9999 is already stored, so no row is added, and rows keep the table's order with 9999
// first.
TEST_F(RoadMasterExportTest, OtherRowOnlyWhenCode9999IsMissing)
{
    corp(U("9999"), U("独自"));
    road(U("9999"), U("独自道路"), U("9999"));
    road(U("1"), U("X"), U("9999"));

    ExportRoadMasters(u.db, data, exe);

    EXPECT_EQ(readAll(data + U("/CORPMAS.csv")),
              plainBytes({U("\"CPCODE\",\"CPNAME\","), U("\"9999\",\"独自\",")}));
    EXPECT_EQ(readAll(data + U("/ROADMAS.csv")),
              plainBytes({U("\"RDCODE\",\"RDNAME\",\"RDCORP\","), U("\"9999\",\"独自道路\",\"9999\","),
                          U("\"1\",\"X\",\"9999\",")}));
}

// ICMAS has no rows, so its old files in every spelling are deleted from the data folder and none
// are written. ROADMAS.CSV goes too, while the written list holds only the four CORPMAS paths.
TEST_F(RoadMasterExportTest, TableWithoutRowsLosesItsOldDataFilesAndGetsNone)
{
    corp(U("01"), U("A"));
    // Old files of every spelling, in the data folder and beside the program.
    for (const char* name : {"ICMAS.org", "ICMAS.csv", "ICMAS.ORG", "ROADMAS.CSV"})
        write(data + U("/") + U(name), "old");
    write(exe + U("/ICMAS.org"), "old");

    const QStringList written = ExportRoadMasters(u.db, data, exe);

    EXPECT_EQ(written, QStringList({data + U("/CORPMAS.csv"), data + U("/CORPMAS.org"), exe + U("/CORPMAS.csv"),
                                    exe + U("/CORPMAS.org")}));
    EXPECT_EQ(QDir(data).entryList(QDir::Files, QDir::Name), QStringList({U("CORPMAS.csv"), U("CORPMAS.org")}));
    // Only the data folder is cleaned.
    EXPECT_EQ(readAll(exe + U("/ICMAS.org")), QByteArray("old"));
}

// The copies beside the program are passed over where that folder cannot be
// written (a normal install); the data folder's files are the work and stand.
TEST_F(RoadMasterExportTest, UnwritableProgramFolderIsPassedOver)
{
    corp(U("01"), U("A"));
    QStringList written;
    // The program folder cannot be written, yet the export does not throw and returns only the
    // data folder's two paths.
    EXPECT_NO_THROW(written = ExportRoadMasters(u.db, data, u.dir.path() + U("/no/such/folder")));
    EXPECT_NE(readAll(data + U("/CORPMAS.org")), QByteArray("<missing>"));
    EXPECT_EQ(written, (QStringList{data + U("/CORPMAS.csv"), data + U("/CORPMAS.org")}));
}

// An unwritable data folder fails the export, and the files there stay as
// they were.
TEST_F(RoadMasterExportTest, FullDataFolderThrowsAndKeepsTheOldFiles)
{
    corp(U("01"), U("A"));
    ExportRoadMasters(u.db, data, exe);
    const QByteArray before = readAll(data + U("/CORPMAS.csv"));
    corp(U("02"), U("B"));
    // An ENOSPC write fault makes the export throw; it is cleared afterwards so later tests write
    // normally.
    InjectWriteFaultForTesting(InjectedWriteFault{0, ENOSPC});
    EXPECT_THROW(ExportRoadMasters(u.db, data, exe), TvError);
    InjectWriteFaultForTesting(std::nullopt);
    // The failed write leaves the earlier export's file as it was.
    EXPECT_EQ(readAll(data + U("/CORPMAS.csv")), before);
}

// The export adds the 9999 rows only to the files, so the source rows lack them and the fresh
// database gets them on top.
TEST_F(RoadMasterExportTest, LoadStepReadsTheExportBack)
{
    corp(U("01"), U("東日本"));
    road(U("1010"), U("東北道"), U("01"));
    road(U("1020"), U("圏央道"), QVariant());
    ic(U("A1"), U("川口"), U("1010"));
    ExportRoadMasters(u.db, data, exe);
    const QStringList corps = u.rows(U("select * from CORPMAS order by CPCODE"));
    const QStringList roads = u.rows(U("select * from ROADMAS order by RDCODE"));
    const QStringList ics = u.rows(U("select * from ICMAS order by ICCODE"));

    // A fresh database: the exported rows plus the other rows come back.
    UsageDb fresh;
    fresh.exec(U("delete from CORPMAS"));
    fresh.exec(U("delete from ROADMAS"));
    fresh.exec(U("delete from ICMAS"));
    const QString freshData = fresh.dir.path() + U("/data");
    QDir().mkpath(freshData);
    for (const char* t : {"CORPMAS", "ROADMAS", "ICMAS"})
        ASSERT_TRUE(QFile::copy(data + U("/") + U(t) + U(".org"), freshData + U("/") + U(t) + U(".org")));
    // The ini base name is set just for the upgrade and cleared so other tests see the default.
    SetProgramIniBaseName(U("tolvex"));
    DiscountNameList names(exe);
    SchemaUpgrader dm(fresh.db, freshData, exe, U("TOLVEX"), names);
    dm.UpgradeDatabase();
    SetProgramIniBaseName(QString());

    EXPECT_EQ(fresh.rows(U("select * from CORPMAS order by CPCODE")), corps + QStringList{U("9999|その他道路公社")});
    EXPECT_EQ(fresh.rows(U("select * from ROADMAS order by RDCODE")), roads + QStringList{U("9999|その他道路|9999")});
    EXPECT_EQ(fresh.rows(U("select * from ICMAS order by ICCODE")), ics);
    // Every .org the upgrader loaded has a matching .ORG_FIN file beside it afterwards.
    for (const char* t : {"CORPMAS", "ROADMAS", "ICMAS"})
        EXPECT_TRUE(QFile::exists(freshData + U("/") + U(t) + U(".ORG_FIN"))) << t;
}

// Only the three road masters are emptied; the ORICMAS row remains.
TEST_F(RoadMasterExportTest, DeleteEmptiesTheThreeRoadMasters)
{
    corp(U("01"), U("A"));
    road(U("1"), U("R"), U("01"));
    ic(U("I"), U("G"), U("1"));
    u.exec(U("insert into ORICMAS (OICODE,OINAME,OIROAD) values ('X','Y','1')"));
    DeleteRoadMasters(u.db);
    EXPECT_EQ(u.count(U("select count(*) from CORPMAS")) + u.count(U("select count(*) from ROADMAS"))
                  + u.count(U("select count(*) from ICMAS")),
              0);
    EXPECT_EQ(u.count(U("select count(*) from ORICMAS")), 1);
}

// The code is the text before the first equals sign, after trimming. (不明分) matches a NULL or empty
// company. Blank text or text without an equals sign gives no condition. The code is overwritten
// in every case, so stale never survives.
TEST(RoadMasterFilter, ConditionOfComboText)
{
    const struct {
        const char* text;
        const char* condition;
        const char* code;
    } cases[] = {
        {"", "", ""},
        {"   ", "", ""},
        {"01=東日本", "RDCORP=:CODE", "01"},
        {" 01=A=B ", "RDCORP=:CODE", "01"},
        {"=名前だけ", "RDCORP=:CODE", ""},
        {"(不明分)", "(RDCORP is Null) or (RDCORP='')", ""},
        {"typed text", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QString code = U("stale");
        EXPECT_EQ(RoadFilterCondition(U(c.text), U("RDCORP"), &code), U(c.condition));
        EXPECT_EQ(code, U(c.code));
    }
}

// Each filter is applied from the last row. Afterwards the dataset must stay open, stand on its
// first row or -1 when empty, and keep its display labels.
TEST_F(RoadMasterExportTest, FilterRestrictsAnOpenDatasetAndKeepsItEditable)
{
    road(U("1"), U("A"), U("01"));
    road(U("2"), U("B"), U("02"));
    road(U("3"), U("C"), QVariant());
    road(U("4"), U("D"), U(""));
    road(U("5"), U("E"), U("01"));
    DbDataset ds;
    ds.setDatabase(u.db);
    ds.setTableName(U("ROADMAS"));
    ds.setFields({DbField::column(U("RDCODE"), U("code")), DbField::column(U("RDNAME"), U("name")),
                  DbField::column(U("RDCORP"), U("corp"))});
    ds.setIndexFieldNames(U("RDCODE"));
    ds.open();
    ds.setDisplayLabels({U("ｺｰﾄﾞ"), U("名称"), U("会社")});

    auto codes = [&] {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.value(r, U("RDCODE")).toString();
        return out;
    };
    const struct {
        const char* text;
        QStringList codes;
    } cases[] = {
        {"01=東日本", {U("1"), U("5")}},
        {"(不明分)", {U("3"), U("4")}},
        {"", {U("1"), U("2"), U("3"), U("4"), U("5")}},
        {"02=x", {U("2")}},
        {"no equals sign", {U("1"), U("2"), U("3"), U("4"), U("5")}},
        {"x' or 1=1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(ds.last());
        QString code;
        const QString cond = RoadFilterCondition(U(c.text), U("RDCORP"), &code);
        ASSERT_TRUE(ApplyRoadFilter(&ds, U("ROADMAS"), cond, code));
        EXPECT_TRUE(ds.isOpen());
        EXPECT_EQ(codes(), c.codes);
        EXPECT_EQ(ds.currentRow(), c.codes.isEmpty() ? -1 : 0);
        EXPECT_EQ(ds.displayLabels(), QStringList({U("ｺｰﾄﾞ"), U("名称"), U("会社")}));
    }

    // An edit under a filter reaches the table row it shows.
    QString code;
    // An edit made through the filtered view updates the matching table row.
    ApplyRoadFilter(&ds, U("ROADMAS"), RoadFilterCondition(U("02=x"), U("RDCORP"), &code), code);
    ASSERT_TRUE(ds.setFieldValue(U("RDNAME"), U("B2")));
    ASSERT_TRUE(ds.post());
    EXPECT_EQ(u.rows(U("select RDNAME from ROADMAS where RDCODE='2'")), QStringList{U("B2")});

    // A closed dataset takes the filter but stays closed.
    ds.close();
    // Filtering a closed dataset leaves it closed, and the filter holds once it is opened.
    ApplyRoadFilter(&ds, U("ROADMAS"), RoadFilterCondition(U("01=x"), U("RDCORP"), &code), code);
    EXPECT_FALSE(ds.isOpen());
    ds.open();
    EXPECT_EQ(codes(), QStringList({U("1"), U("5")}));
}

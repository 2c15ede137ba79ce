/*
 * Tests the import of CSV lists in Windows-31J into the card list ENTLIST, the group list ENTGRUP
 * and the driver list ENTDRVE. MappingChoices turns a file's first line into the choices of the
 * column lists, and MappingComplete decides whether a mapping can run. ImportList inserts or
 * updates rows inside one transaction and returns new, updated and total counts. The
 * ListImportDialog tests replace openFileDialog and runModal, so a test body plays the user inside
 * Execute and the fake notifier collects the boxes. Each case builds a fresh Env and so a fresh
 * database.
 */
#include "gui/main/ListImportDialog.h"

#include "core/masters/DiscountNames.h"
#include "gui/main/MasterTablesBinding.h"
#include "core/database/SchemaUpgrader.h"
#include "core/text/Sjis.h"
#include "platform/Fakes.h"

#include "support/TestDb.h"
#include "support/TestUtil.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMap>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using Kind = platform::Notifier::Kind;
using Answer = platform::Notifier::Answer;

// The dialog's boxes separate their lines with a bare carriage return.
const QString CR = QStringLiteral("\r");

// A database of the current layout.
struct Env {
    platform::ScopedFakes fakes;
    TestDb t{TestDb::Current};

    void exec(const QString& sql) const { DbExec(t.db, sql); }
    // NULL shows as "-", so a card row without group or driver reads "A1|7|-|-".
    QStringList rows(const QString& sql) const { return QueryRows(t.db, sql, U("-")); }
    QStringList cards() const { return rows(U("select ETCCARD,CARNO,GROUPID,DRVERID from ENTLIST order by ETCCARD,CARNO")); }
    QStringList groups() const { return rows(U("select GROUPCD,GROUPNM from ENTGRUP order by GROUPCD")); }
    QStringList drivers() const { return rows(U("select DRVERCD,DRVERNM from ENTDRVE order by DRVERCD")); }
    QStringList table(const QString& name) const
    {
        // Any name other than ENTLIST and ENTGRUP reads the driver table.
        return name == U("ENTLIST") ? cards() : name == U("ENTGRUP") ? groups() : drivers();
    }
    // A Windows-31J file in the test folder.
    QString file(const QStringList& lines, const QString& name = U("list.csv")) const
    {
        return raw(SjisLinesToFile(lines), name);
    }
    QString raw(const QByteArray& bytes, const QString& name = U("list.csv")) const
    {
        const QString path = t.dir.path() + U("/") + name;
        QFile f(path);
        // Truncate lets a second file with the same name replace the first.
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }
    QList<platform::FakeNotifier::Shown> shown() const { return fakes.notifier->shown; }
};

// ---- mapping choices ---------------------------------------------------------------

TEST(InportChoices, FirstLineGivesTheLists)
{
    struct Case {
        const char* line;
        bool data;
        QStringList choices;
        int n;
    };
    // In data mode each column becomes "N列目". In title mode the header texts are offered, with the
    // space in "ｶｰﾄﾞ 番号" turned into "_". "a,b," counts three columns but offers only two names,
    // and a quoted "x,y" stays one column. The first choice is always "(未選択)" (not chosen).
    const Case cases[] = {
        {"1234-5678-9012-3456,12,3", true, {U("(未選択)"), U("1列目"), U("2列目"), U("3列目")}, 3},
        {"ｶｰﾄﾞ 番号,車両番号", false, {U("(未選択)"), U("ｶｰﾄﾞ_番号"), U("車両番号")}, 2},
        {"a,b,", false, {U("(未選択)"), U("a"), U("b")}, 3},
        {"a,b,", true, {U("(未選択)"), U("1列目"), U("2列目"), U("3列目")}, 3},
        {"\"x,y\",z", false, {U("(未選択)"), U("x,y"), U("z")}, 2},
        {"only", false, {U("(未選択)"), U("only")}, 1},
    };
    for (const Case& c : cases) {
        int n = -1;
        EXPECT_EQ(ListImportDialog::MappingChoices(U(c.line), c.data, &n), c.choices) << c.line;
        EXPECT_EQ(n, c.n) << c.line;
    }
}

TEST(InportChoices, MappingCompleteness)
{
    struct Case {
        const char* table;
        InportMapping m;
        bool complete;
    };
    // Members left out are 0, meaning not chosen. ENTLIST needs card and car, in different
    // columns, and its name matches in any case. ENTGRUP and ENTDRVE need a code. Other tables are
    // never complete.
    const Case cases[] = {
        {"ENTLIST", {.card = 1, .car = 2}, true},
        {"entlist", {.card = 2, .car = 1, .group = 3}, true},
        {"ENTLIST", {.card = 1, .car = 1}, false},
        {"ENTLIST", {.card = 1}, false},
        {"ENTLIST", {.car = 2}, false},
        {"ENTGRUP", {.code = 1}, true},
        {"ENTGRUP", {.name = 1}, false},
        {"ENTDRVE", {.code = 2, .name = 1}, true},
        {"ENTDRVE", {.card = 1, .car = 2}, false},
        {"OTHER", {.code = 1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListImportDialog::MappingComplete(U(c.table), c.m), c.complete) << c.table;
}

// ---- the import runs ---------------------------------------------------------------

TEST(InportList, Cards)
{
    struct Case {
        const char* what;
        QStringList lines;
        bool title;
        InportMapping m;
        InportCounts counts;
        QStringList rows;
    };
    // counts are {new, updated, total}. A row that repeats an existing card and car pair counts
    // only when it brings a group or driver to write. The skipped lines show the limits: an empty
    // card, car 0 or 10000 or text, a card of 33 characters and an empty line. A car of 9999 is
    // accepted, and so is a card of 16 kanji, which is 32 bytes.
    const Case cases[] = {
        {"dashes removed, first line is data", {U("1234-5678-9012-3456,12,3")}, false, {.card = 1, .car = 2},
         {1, 0, 1}, {U("1234567890123456|12|-|-")}},
        {"title line dropped", {U("card,car"), U("A1,7")}, true, {.card = 1, .car = 2}, {1, 0, 1}, {U("A1|7|-|-")}},
        {"columns in another order, group and driver", {U("5,C9,8,4")}, false,
         {.card = 2, .car = 1, .group = 4, .driver = 3}, {1, 0, 1}, {U("C9|5|4|8")}},
        {"same pair again without group or driver: not counted", {U("A1,7"), U("A1,7,3")}, false,
         {.card = 1, .car = 2}, {1, 0, 1}, {U("A1|7|-|-")}},
        {"same pair again with a group: updated", {U("A1,7"), U("A1,7,3")}, false,
         {.card = 1, .car = 2, .group = 3}, {1, 1, 2}, {U("A1|7|3|-")}},
        {"group 0 is not written", {U("A1,7,0,6")}, false, {.card = 1, .car = 2, .group = 3, .driver = 4},
         {1, 0, 1}, {U("A1|7|-|6")}},
        {"lines failing the checks are skipped",
         {U(",7"), U("A1,0"), U("A1,10000"), U("A1,x"), QString(33, u'C') + U(",7"), QString(), U("A2,9999")},
         false, {.card = 1, .car = 2}, {1, 0, 1}, {U("A2|9999|-|-")}},
        {"32-byte card in double-byte characters", {QString(16, u'漢') + U(",1")}, false, {.card = 1, .car = 2},
         {1, 0, 1}, {QString(16, u'漢') + U("|1|-|-")}},
        {"only a title line", {U("card,car")}, true, {.card = 1, .car = 2}, {0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        Env e;
        // Each case gets its own Env, so the rows of one case never meet another's.
        const InportCounts got = ImportList(e.t.db, U("ENTLIST"), e.file(c.lines), c.title, c.m);
        EXPECT_EQ(got, c.counts) << c.what;
        EXPECT_EQ(e.cards(), c.rows) << c.what;
    }
}

TEST(InportList, UpdateReachesEveryRowOfThePair)
{
    Env e;
    e.exec(U("insert into ENTLIST (ETCCARD,CARNO,GROUPID,DRVERID) values ('A1',7,1,1)"));
    e.exec(U("insert into ENTLIST (ETCCARD,CARNO,GROUPID,DRVERID) values ('A1',7,2,2)"));
    // The empty group column leaves both groups as they were.
    const InportCounts got = ImportList(e.t.db, U("ENTLIST"), e.file({U("A1,7,,9")}), false,
                                        {.card = 1, .car = 2, .group = 3, .driver = 4});
    // Both rows of the pair get driver 9, yet the line counts as one update.
    EXPECT_EQ(got, (InportCounts{0, 1, 1}));
    EXPECT_EQ(e.cards(), (QStringList{U("A1|7|1|9"), U("A1|7|2|9")}));
}

TEST(InportList, GroupsAndDrivers)
{
    const QString name40 = QString(40, u'a');
    // name40 is exactly 40 bytes of one-byte characters.
    const QString lead40 = QString(39, u'a') + U("漢") + U("bbbb"); // 45 bytes, byte 40 a lead byte
    struct Case {
        const char* what;
        QStringList lines;
        bool title;
        InportMapping m;
        InportCounts counts;
        QStringList rows; // after 1|OLD was there
    };
    // Each case starts from the row 1|OLD. Codes must be positive numbers. A name is trimmed and
    // cut to 40 bytes, and where byte 40 would split a kanji, a space takes that place. A quote in
    // a name is stored as "~", and a name that is not mapped empties an existing name.
    const Case cases[] = {
        {"insert and update by code", {U("code,name"), U("2,北支店"), U("1,本社")}, true, {.code = 1, .name = 2},
         {1, 1, 2}, {U("1|本社"), U("2|北支店")}},
        {"first line is data", {U("3,東")}, false, {.code = 1, .name = 2}, {1, 0, 1}, {U("1|OLD"), U("3|東")}},
        {"code 0, negative or text is skipped", {U("0,a"), U("-2,b"), U("abc,c"), U(",d")}, false,
         {.code = 1, .name = 2}, {0, 0, 0}, {U("1|OLD")}},
        {"unmapped name empties an existing name", {U("1,new")}, false, {.code = 1}, {0, 1, 1}, {U("1|")}},
        {"name trimmed and cut to 40 bytes", {U("4,  ") + name40 + U("xxxxx")}, false, {.code = 1, .name = 2},
         {1, 0, 1}, {U("1|OLD"), U("4|") + name40}},
        {"cut before a split double-byte character", {U("5,") + lead40}, false, {.code = 1, .name = 2},
         {1, 0, 1}, {U("1|OLD"), U("5|") + QString(39, u'a') + U(" ")}},
        {"quote in a name comes back as ~", {U("6,\"a\"\"b\"")}, false, {.code = 1, .name = 2}, {1, 0, 1},
         {U("1|OLD"), U("6|a~b")}},
        {"only a title line", {U("code,name")}, true, {.code = 1, .name = 2}, {0, 0, 0}, {U("1|OLD")}},
    };
    // Groups and drivers follow the same rules, so every case runs against both tables.
    for (const char* table : {"ENTGRUP", "ENTDRVE"}) {
        for (const Case& c : cases) {
            Env e;
            const QString tbl = U(table);
            e.exec(tbl == U("ENTGRUP") ? U("insert into ENTGRUP (GROUPCD,GROUPNM) values (1,'OLD')")
                                       : U("insert into ENTDRVE (DRVERCD,DRVERNM) values (1,'OLD')"));
            const InportCounts got = ImportList(e.t.db, tbl, e.file(c.lines), c.title, c.m);
            EXPECT_EQ(got, c.counts) << table << ": " << c.what;
            EXPECT_EQ(e.table(tbl), c.rows) << table << ": " << c.what;
        }
    }
}

// A bad line, a refused value or a failing statement after rows were
// written: nothing of the import stays.
TEST(InportList, FailureRollsBackEverything)
{
    struct Case {
        const char* what;
        const char* table;
        const char* setup;
        QByteArray file;
        InportMapping m;
        const char* messagePart;
    };
    // Two good lines come first, so the failure strikes after rows were written.
    const QByteArray good = "11,A\r\n12,B\r\n";
    const Case cases[] = {
        {"undecodable bytes", "ENTGRUP", nullptr, good + "13,\x81\x20\r\n", {.code = 1, .name = 2}, "3行目"},
        {"unclosed quote", "ENTDRVE", nullptr, good + "13,\"abc\r\n", {.code = 1, .name = 2}, "3行目"},
        {"unclosed quote in a card line", "ENTLIST", nullptr, "C1,1\r\n\"C2,2\r\n", {.card = 1, .car = 2}, "2行目"},
        {"statement refused by the database", "ENTGRUP",
         "create trigger TR_INPORT_TEST for ENTGRUP before insert as begin "
         "if (new.GROUPCD = 13) then exception E_INPORT_TEST; end",
         good + "13,C\r\n", {.code = 1, .name = 2}, "E_INPORT_TEST"},
        {"a value the column cannot hold", "ENTDRVE",
         "recreate table ENTDRVE (DRVERCD double precision, DRVERNM varchar(5))",
         "11,A\r\n12,TOOLONGNAME\r\n", {.code = 1, .name = 2}, ""},
    };
    for (const Case& c : cases) {
        Env e;
        // The trigger of the database case refers to this exception, which must exist before the
        // trigger is created.
        e.exec(U("create exception E_INPORT_TEST 'refused'"));
        if (c.setup)
            e.exec(U(c.setup));
        const QString tbl = U(c.table);
        // A seed row makes the comparison after the rollback meaningful, since rows from before
        // the import must stay too.
        if (tbl == U("ENTLIST"))
            e.exec(U("insert into ENTLIST (ETCCARD,CARNO) values ('X',1)"));
        else
            e.exec(U("insert into %1 values (1,'OLD')").arg(tbl));
        const QStringList before = e.table(tbl);
        QString message;
        try {
            ImportList(e.t.db, tbl, e.raw(c.file), false, c.m);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const TvError& err) {
            message = err.message();
        }
        EXPECT_TRUE(message.contains(U(c.messagePart))) << c.what << ": " << message.toStdString();
        // The table must read exactly as before the import.
        EXPECT_EQ(e.table(tbl), before) << c.what;
    }
}

TEST(InportList, MissingFileIsAnError)
{
    Env e;
    // A path that does not exist and an empty path both throw InportError and write nothing.
    EXPECT_THROW(ImportList(e.t.db, U("ENTGRUP"), e.t.dir.path() + U("/none.csv"), false, {.code = 1}),
                 InportError);
    EXPECT_THROW(ImportList(e.t.db, U("ENTGRUP"), QString(), false, {.code = 1}), InportError);
    EXPECT_TRUE(e.groups().isEmpty());
}

// ---- the window --------------------------------------------------------------------

struct Win : Env {
    ListImportDialog w{t.db};
    QStringList dialogStarts;
    // An empty choose stands for a cancelled file dialog.
    QString choose; // what the file dialog returns

    Win()
    {
        // Records the folder each file dialog starts in and answers with choose.
        w.openFileDialog = [this](QWidget*, const QString&, const QString& start, const QString&) {
            dialogStarts << start;
            return choose;
        };
    }
    static QStringList items(const QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    // Runs the window with BODY as the user.
    bool run(const QString& table, QString& file, const std::function<void(ListImportDialog&)>& body)
    {
        // The body runs in place of the modal loop, and the dialog's result at its end becomes
        // Execute's answer.
        w.runModal = [&](QDialog& d) {
            body(w);
            return d.result();
        };
        // Starting from Rejected keeps a result from an earlier run out of this one.
        w.setResult(QDialog::Rejected);
        return w.Execute(table, file);
    }
};

TEST(InportWindow, CardFileChosenMappedAndImported)
{
    Win e;
    e.fakes.folders->documents = U("/docs");
    e.choose = e.file({U("1234-5678-9012-3456,12,3")});
    QString file;
    // The table name is given in lower case and still selects the card panel.
    const bool ok = e.run(U("entlist"), file, [&](ListImportDialog& w) {
        EXPECT_EQ(w.Lb_TypeName->text(), U("【取得ﾘｽﾄ】へ取込みを行います。"));
        EXPECT_FALSE(w.Pn_ENTLIST->isHidden());
        EXPECT_TRUE(w.Pn_ENTGRUP->isHidden());
        EXPECT_TRUE(w.Pn_ENTDRVE->isHidden());
        // Exec stays disabled until a file is chosen.
        EXPECT_FALSE(w.Bt_Exec->isEnabled());
        // Index 1 treats the first line as data, so the lists offer "N列目".
        w.SetFirstIndex(1);
        w.Bt_Open->click();
        EXPECT_TRUE(w.Bt_Exec->isEnabled());
        const QStringList choices{U("(未選択)"), U("1列目"), U("2列目"), U("3列目")};
        for (QComboBox* c : {w.Cb_LETCCARD, w.Cb_LCARNO, w.Cb_LGROUPID, w.Cb_LDRIVER}) {
            EXPECT_EQ(Win::items(c), choices);
            EXPECT_EQ(c->currentIndex(), -1);
        }
        // With three columns the group list is disabled and the driver list enabled; the width
        // test traces all four cases.
        EXPECT_FALSE(w.Cb_LGROUPID->isEnabled());
        EXPECT_TRUE(w.Cb_LDRIVER->isEnabled());
        w.Cb_LETCCARD->setCurrentIndex(1);
        w.Cb_LCARNO->setCurrentIndex(2);
        w.Bt_Exec->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(file, e.choose);
    // No file was given, so the file dialog starts in the documents folder.
    EXPECT_EQ(e.dialogStarts, QStringList{U("/docs")});
    EXPECT_EQ(e.cards(), QStringList{U("1234567890123456|12|-|-")});
    // The boxes quote the label's text, while the tooltip holds the full path.
    const QString shown = e.w.Lb_FileName->text();
    EXPECT_EQ(e.w.Lb_FileName->toolTip(), e.choose);
    ASSERT_EQ(e.shown().size(), 2);
    EXPECT_EQ(e.shown()[0].kind, Kind::Question);
    // The question lists the chosen columns; the driver and group lines stay empty because they
    // were not chosen.
    EXPECT_EQ(e.shown()[0].text, U("次のﾌｧｲﾙ【") + shown + U("】のﾃﾞｰﾀを取込みます。") + CR
                                     + U("・ECTｶｰﾄﾞ№ 　　1列目") + CR + U("・車両番号　　　2列目") + CR
                                     + U("・ﾄﾞﾗｲﾊﾞｰ 　　　") + CR + U("・ｸﾞﾙｰﾌﾟ識別№　") + CR + CR
                                     + U("宜しいですか？"));
    EXPECT_EQ(e.shown()[1].kind, Kind::Information);
    EXPECT_EQ(e.shown()[1].text, U("次のﾌｧｲﾙ【") + shown + U("】からﾃﾞｰﾀを取込みました。") + CR
                                     + U("　新規 1件、更新 0件、合計 1件"));
}

// Closing with 登録 is OK whatever happened inside; only the boxes differ.
TEST(InportWindow, ExecOutcomes)
{
    struct Case {
        const char* what;
        QStringList lines;
        int first; // 0 title, 1 data
        int card, car;
        std::deque<Answer> answers;
        QStringList rows;
        QList<Kind> kinds;
        const char* lastText; // part of the last box
    };
    const Case cases[] = {
        {"same column for card and vehicle", {U("A1,7")}, 1, 1, 1, {}, {}, {Kind::Error}, "項目の変換位置を指定して下さい。"},
        {"nothing mapped", {U("A1,7")}, 1, 0, 0, {}, {}, {Kind::Error}, "項目の変換位置を指定して下さい。"},
        {"confirmation cancelled", {U("A1,7")}, 1, 1, 2, {Answer::Cancel}, {}, {Kind::Question}, "宜しいですか？"},
        {"only a title line: no closing box", {U("card,car")}, 0, 1, 2, {}, {}, {Kind::Question}, "宜しいですか？"},
        {"malformed line: error, no success", {U("A1,7"), U("\"A2,8")}, 1, 1, 2, {}, {},
         {Kind::Question, Kind::Error}, "2行目"},
    };
    for (const Case& c : cases) {
        Win e;
        QString file = e.file(c.lines);
        e.fakes.notifier->answers = c.answers;
        const bool ok = e.run(U("ENTLIST"), file, [&](ListImportDialog& w) {
            EXPECT_TRUE(w.Bt_Exec->isEnabled()) << c.what;
            w.SetFirstIndex(c.first);
            w.Rg_FirstClick();
            w.Cb_LETCCARD->setCurrentIndex(c.card);
            w.Cb_LCARNO->setCurrentIndex(c.car);
            w.Bt_Exec->click();
        });
        // Execute returns true in every case, as the test's opening comment states.
        EXPECT_TRUE(ok) << c.what;
        EXPECT_EQ(e.cards(), c.rows) << c.what;
        QList<Kind> kinds;
        for (const auto& s : e.shown())
            kinds << s.kind;
        EXPECT_EQ(kinds, c.kinds) << c.what;
        ASSERT_FALSE(e.shown().isEmpty()) << c.what;
        EXPECT_TRUE(e.shown().last().text.contains(U(c.lastText))) << c.what;
    }
}

TEST(InportWindow, DatabaseFailureShowsErrorAndKeepsTable)
{
    Win e;
    e.exec(U("create exception E_INPORT_TEST 'refused'"));
    // The trigger refuses code 3 after code 1 was updated and code 2 inserted, so the rollback
    // must undo both.
    e.exec(U("create trigger TR_INPORT_TEST for ENTDRVE before insert as begin "
             "if (new.DRVERCD = 3) then exception E_INPORT_TEST; end"));
    e.exec(U("insert into ENTDRVE values (1,'OLD')"));
    QString file = e.file({U("No,Name"), U("1,new"), U("2,B"), U("3,C")});
    e.run(U("ENTDRVE"), file, [](ListImportDialog& w) {
        EXPECT_EQ(w.Lb_TypeName->text(), U("【ﾄﾞﾗｲﾊﾞｰﾘｽﾄ】へ取込みを行います。"));
        w.SetFirstIndex(0);
        w.Rg_FirstClick();
        // Index 0 treats "No,Name" as titles, so those texts become the choices.
        EXPECT_EQ(Win::items(w.Cb_DDRVERNM), (QStringList{U("(未選択)"), U("No"), U("Name")}));
        w.Cb_DDRVERCD->setCurrentIndex(1);
        w.Cb_DDRVERNM->setCurrentIndex(2);
        w.Bt_Exec->click();
    });
    EXPECT_EQ(e.drivers(), QStringList{U("1|OLD")});
    ASSERT_EQ(e.shown().size(), 2);
    EXPECT_EQ(e.shown()[1].kind, Kind::Error);
    // The error box names the file, states that the import stopped, and ends by saying no data was
    // stored.
    EXPECT_TRUE(e.shown()[1].text.startsWith(U("次のﾌｧｲﾙ【") + e.w.Lb_FileName->text() + U("】の取込みを中止しました。")));
    EXPECT_TRUE(e.shown()[1].text.endsWith(U("※ ﾃﾞｰﾀは登録されていません。")));
}

TEST(InportWindow, ListsFollowTheFirstLineChoiceAndWidth)
{
    struct Case {
        const char* table;
        const char* line;
        // ENTLIST's lists run card, car, group, driver. A list is enabled only where the file has
        // a column for it, except that with three columns the driver list is enabled and the group
        // list is not.
        QList<bool> enabled; // the panel's lists in order
    };
    const Case cases[] = {
        {"ENTLIST", "a", {true, false, false, false}},
        {"ENTLIST", "a,b", {true, true, false, false}},
        {"ENTLIST", "a,b,c", {true, true, false, true}},
        {"ENTLIST", "a,b,c,d", {true, true, true, true}},
        {"ENTGRUP", "a", {true, false}},
        {"ENTGRUP", "a b,c", {true, true}},
        {"ENTDRVE", "a", {true, false}},
    };
    for (const Case& c : cases) {
        Win e;
        QString file = e.file({U(c.line)});
        e.run(U(c.table), file, [&](ListImportDialog& w) {
            w.SetFirstIndex(0);
            w.Rg_FirstClick();
            QList<QComboBox*> lists = U(c.table) == U("ENTLIST")
                ? QList<QComboBox*>{w.Cb_LETCCARD, w.Cb_LCARNO, w.Cb_LGROUPID, w.Cb_LDRIVER}
                : U(c.table) == U("ENTGRUP") ? QList<QComboBox*>{w.Cb_GGROUPCD, w.Cb_GGROUPNM}
                                             : QList<QComboBox*>{w.Cb_DDRVERCD, w.Cb_DDRVERNM};
            QList<bool> enabled;
            for (QComboBox* l : lists)
                enabled << l->isEnabled();
            EXPECT_EQ(enabled, c.enabled) << c.table << " " << c.line;
            // Rg_FirstClick with index 0 rebuilds the lists in title mode, so they match
            // MappingChoices with data false.
            EXPECT_EQ(Win::items(lists[0]), ListImportDialog::MappingChoices(U(c.line), false)) << c.line;
            w.Bt_Cancel->click();
        });
    }
}

TEST(InportWindow, EmptyFirstLineAndCancelledFileChoice)
{
    Win e;
    // The file's first line is empty, so no choices can be built and an error box is shown.
    QString file = e.file({QString(), U("1,a")});
    e.choose.clear();
    const bool ok = e.run(U("ENTGRUP"), file, [&](ListImportDialog& w) {
        w.Rg_FirstClick();
        EXPECT_EQ(w.Cb_GGROUPCD->count(), 0);
        // choose is empty, so this stands for a cancelled file dialog; Exec stays disabled.
        w.Bt_Open->click(); // cancelled
        EXPECT_FALSE(w.Bt_Exec->isEnabled());
        w.Bt_Cancel->click();
    });
    // Leaving with Cancel makes Execute return false.
    EXPECT_FALSE(ok);
    EXPECT_EQ(e.dialogStarts, QStringList{file}); // starts at the existing file
    ASSERT_EQ(e.shown().size(), 1);
    EXPECT_EQ(e.shown()[0].text, U("指定ﾌｧｲﾙのﾃﾞｰﾀが読込みませんでした。\r　") + e.w.Lb_FileName->text()
                                     + U("\r\r※ 1行目にﾃﾞｰﾀが無いと思われます。"));
}

TEST(InportWindow, InstalledHookImportsAndKeepsTheFile)
{
    Env e;
    QWidget parent;
    MasterTables m;
    m.Open(e.t.db);
    MasterTablesBinding binding(m);
    // Installs the dialog as a child of parent and as the binding's import hook.
    ListImportDialog::InstallInto(binding, &parent);
    auto* w = parent.findChild<ListImportDialog*>();
    ASSERT_NE(w, nullptr);
    const QString path = e.file({U("7,七")});
    w->openFileDialog = [&](QWidget*, const QString&, const QString&, const QString&) { return path; };
    w->runModal = [](QDialog& d) {
        auto& win = static_cast<ListImportDialog&>(d);
        win.SetFirstIndex(1);
        win.Bt_Open->click();
        win.Cb_GGROUPCD->setCurrentIndex(1);
        win.Cb_GGROUPNM->setCurrentIndex(2);
        win.Bt_Exec->click();
        return d.result();
    };
    QString file;
    // The hook runs the dialog and hands back the chosen file.
    EXPECT_TRUE(binding.importHook(U("ENTGRUP"), file));
    EXPECT_EQ(file, path);
    EXPECT_EQ(e.groups(), QStringList{U("7|七")});
    // Closes the tables opened by Open at the start of the test.
    m.Close();
}

} // namespace

TEST(InportWindow, EachTableGetsACompactWindow)
{
    // Opened for one table after another, the window fits the shown panel:
    // no room is kept for a taller panel of an earlier opening.
    Win e;
    // ENTLIST and ENTDRVE come up a second time to check that the height of a later opening
    // matches the first. A pointer to member picks the panel shown for each table.
    const struct { const char* table; QWidget* ListImportDialog::*panel; } order[] = {
        {"ENTLIST", &ListImportDialog::Pn_ENTLIST}, {"ENTGRUP", &ListImportDialog::Pn_ENTGRUP},
        {"ENTDRVE", &ListImportDialog::Pn_ENTDRVE}, {"ENTLIST", &ListImportDialog::Pn_ENTLIST},
        {"ENTDRVE", &ListImportDialog::Pn_ENTDRVE},
    };
    QMap<QString, int> heights;
    for (const auto& o : order) {
        SCOPED_TRACE(o.table);
        QString file;
        e.run(U(o.table), file, [&](ListImportDialog& w) {
            w.show();
            // Processing events lets the layout settle before sizes are read.
            QCoreApplication::processEvents();
            QWidget* panel = w.*o.panel;
            ASSERT_TRUE(panel->isVisible());
            EXPECT_LE(panel->height(), panel->sizeHint().height());
            // Nothing but the layout's own spacing between the panel and the buttons.
            EXPECT_LE(w.Bt_Exec->geometry().top() - panel->geometry().bottom(), 3 * w.layout()->spacing() + 4);
            if (heights.contains(U(o.table))) {
                EXPECT_EQ(w.height(), heights[U(o.table)]);
            }
            heights[U(o.table)] = w.height();
            w.hide();
        });
    }
    // The card panel with four lists is taller, while the group and driver panels, with two lists
    // each, come out at the same height.
    EXPECT_GT(heights[U("ENTLIST")], heights[U("ENTDRVE")]);
    EXPECT_EQ(heights[U("ENTGRUP")], heights[U("ENTDRVE")]);
}

// The report runner without a database: condition and order texts, key
// breaks and page padding, the rows drawn on a page, the preview's page
// state, printing after page deletion, and the report CSV.
#include "core/base/Errors.h"
#include "core/reports/design/BuiltInDesigns.h"
#include "core/reports/engine/RecordingCanvas.h"
#include "core/reports/engine/ReportError.h"
#include "core/reports/runner/ReportCsv.h"
#include "core/reports/runner/ReportRunner.h"
#include "core/reports/runner/RowValues.h"
#include "core/reports/runner/RunnerSql.h"
#include "core/text/CsvUtil.h"
#include "core/text/Sjis.h"
#include "platform/Fakes.h"

#include "support/PrinterCapture.h"
#include "support/TestUtil.h"
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace reports;

namespace {

// Page numbers as printed: the text after each "ページ" caption.
QStringList PageNumbers(const QList<RecordingCanvas::Op>& ops)
{
    // For each "ページ" caption, the next text operation after it is taken as the page number; other
    // kinds of operations in between are skipped.
    QStringList out;
    for (int i = 0; i + 1 < ops.size(); ++i)
        if (ops[i].kind == RecordingCanvas::Op::Text && ops[i].text == U("ページ"))
            for (int j = i + 1; j < ops.size(); ++j)
                if (ops[j].kind == RecordingCanvas::Op::Text) {
                    out << ops[j].text.trimmed();
                    break;
                }
    return out;
}

// Every field reads as present; a name missing from the map gives an empty string.
FieldLookup Record(const QHash<QString, QString>& values)
{
    return [values](const QString& name) { return FieldValue{values.value(name), true}; };
}

class Runner : public ::testing::Test {
protected:
    platform::ScopedFakes fakes;
    ReportRunner r;

    // The extra configuration lines are inserted right after "[CONFIG]" in their given order;
    // inserting in reverse at the same position keeps that order.
    void prepare(const QStringList& configLines = {}, const QString& id = QStringLiteral("TOLVEX-C"))
    {
        QStringList lines = BuiltInDesignLines();
        const qsizetype at = lines.indexOf(QStringLiteral("[CONFIG]"));
        for (qsizetype i = configLines.size() - 1; i >= 0; --i)
            lines.insert(at + 1, configLines[i]);
        r.prepareReport(id, QString(), lines, false);
        r.buildColumns();
    }
    // N detail rows "r<i>" in the first column.
    void fill(int n)
    {
        for (int i = 0; i < n; ++i)
            r.rows << CsvLine({QStringLiteral("D"), QStringLiteral("r%1").arg(i)});
    }
    // Each move draws on a fresh canvas; the button state it returns is read after the move.
    PreviewButtons nav(bool (ReportRunner::*move)(ReportCanvas&))
    {
        RecordingCanvas c;
        (r.*move)(c);
        return r.previewButtons();
    }
};

} // namespace

TEST(RunnerSql, RangeConditions)
{
    // Character values are quoted, trimmed and put in order, so "200" to "100" becomes 100 to 200,
    // and equal bounds collapse to a single equality. Embedded quotes are doubled. An unknown
    // kind, or two empty bounds, gives no condition at all.
    struct Case { const char *field, *kind, *from, *to, *op, *want; } cases[] = {
        {"H.CARNO", "C", "200", "100", "", "(H.CARNO>='100' and H.CARNO<='200') "},
        {"H.CARNO", "C", "12 ", "12", "", "(H.CARNO='12') "},
        {"H.CARNO", "C", "12", "", "NE", "(H.CARNO<>'12') "},
        {"H.CARNO", "C", "5", "", "GE", "(H.CARNO>='5') "},
        {"H.CARNO", "C", "", "7", "", "(H.CARNO<='7') "},
        {"H.CARNO", "C", "", "", "", ""},
        {"H.NOTE", "C", "O'Hara') or (1=1", "", "EQ", "(H.NOTE='O''Hara'') or (1=1') "},
        {"UDATE", "DT", "20240101", "20240131", "", "(UDATE>='20240101' and UDATE<='20240131') "},
        // Numbers are ordered as numbers: 99 to 100 selects both.
        {"PRICE", "N", "99", "100", "", "(PRICE>=99 and PRICE<=100) "},
        {"PRICE", "N", "100", "99", "", "(PRICE>=99 and PRICE<=100) "},
        {"PRICE", "N", "1,000 ", "", "LE", "(PRICE<=1000) "},
        {"PRICE", "X", "1", "2", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeRangeCondition(U(c.field), U(c.kind), U(c.from), U(c.to), U(c.op)), U(c.want)) << c.from;

    // What would not be a number, or an operator of the user's own, never
    // reaches the statement.
    for (const char* bad : {"1-2", "1.2.3", "--1"})
        EXPECT_THROW(MakeRangeCondition(U("PRICE"), U("N"), U(bad), U("5")), ConversionError) << bad;
    EXPECT_THROW(MakeRangeCondition(U("CARNO"), U("C"), U("1"), U(""), U("=1 or 1")), ConversionError);
}

TEST(RunnerSql, WhereAndSortKeys)
{
    // Parts that are empty, blank or just "()" are dropped, and the rest are joined with "and"
    // after a single "where".
    EXPECT_EQ(MakeWhere({U("(A=1) "), U("(B=2)")}), U("where (A=1) and (B=2) "));
    EXPECT_EQ(MakeWhere({U(""), U("  "), U("() ")}), QString());
    // A value that looks like two conditions stays one.
    const QString c = MakeRangeCondition(U("NOTE"), U("C"), U("a) (b"), U("a) (b"));
    EXPECT_EQ(MakeWhere({c}), U("where (NOTE='a) (b') "));

    // The example fields are: the order code as two digits ("1" becomes 01, a non-number "x"
    // becomes 99), the key level as two digits, the subtotal flag, the page-break flag and the
    // field name, each followed by a comma.
    EXPECT_EQ(MakeSortKey(U("H.CARNO"), U("1"), 1, true, false), U("01,01,1,0,H.CARNO,"));
    EXPECT_EQ(MakeSortKey(U("UDATE"), U("x"), 12, false, true), U("99,12,0,1,UDATE,"));
}

TEST_F(Runner, OrderByAndKeyBreaks)
{
    prepare();
    r.keyFields = {U("CARNO"), U("UDATE"), U("UTIME")};
    r.sortKeys = {MakeSortKey(U("H.UTIME"), U("3"), 3, false, false), MakeSortKey(U("EXTRA"), U("?"), 4, true, false),
                  MakeSortKey(U("H.CARNO"), U("1"), 1, true, false), MakeSortKey(U("H.UDATE"), U("2"), 2, true, false)};
    // The keys are ordered by their codes 1, 2 and 3, and the "?" key (code 99) comes last,
    // whatever order they were listed in.
    EXPECT_EQ(r.makeOrderBy(), U("Order By H.CARNO,H.UDATE,H.UTIME,EXTRA"));
    EXPECT_EQ(r.keyColumn[1], 1);
    EXPECT_TRUE(r.subtotalFlag[1] && r.subtotalFlag[2] && !r.subtotalFlag[3]);

    const auto rec = [](const char* car, const char* date, const char* time) {
        return Record({{U("CARNO"), U(car)}, {U("UDATE"), U(date)}, {U("UTIME"), U(time)}});
    };
    // A change at one key level also makes every deeper subtotal level due: a car change marks
    // levels 1 and 2, while a date change marks only level 2. Level 3 never becomes due because
    // its key has no subtotal flag.
    struct Case { const char *car, *date, *time; bool due1, due2, due3; } cases[] = {
        {"1", "20240101", "10:00", false, false, false}, // the first record
        {"1", "20240101", "11:00", false, false, false}, // only the time changes
        {"2", "20240101", "11:00", true, true, false},   // the car changes, same date
        {"2", "20240102", "11:00", false, true, false},
    };
    // Previous is loaded once from the first record; after each check, Move makes the current
    // record the previous one.
    r.loadKeyValues(ReportRunner::KeyMode::Previous, rec("1", "20240101", "10:00"));
    for (const Case& c : cases) {
        r.loadKeyValues(ReportRunner::KeyMode::Current, rec(c.car, c.date, c.time));
        r.detectKeyBreak();
        EXPECT_EQ(r.subtotalDue[1], c.due1) << c.car << c.date << c.time;
        EXPECT_EQ(r.subtotalDue[2], c.due2) << c.car << c.date << c.time;
        EXPECT_EQ(r.subtotalDue[3], c.due3) << c.car << c.date << c.time;
        r.loadKeyValues(ReportRunner::KeyMode::Move, rec(c.car, c.date, c.time));
    }
    // At the end of the data, every level that has a subtotal flag is due.
    r.finalBreaks();
    EXPECT_TRUE(r.subtotalDue[1] && r.subtotalDue[2] && !r.subtotalDue[3]);

    // Twenty-one keys are more than the runner accepts.
    r.sortKeys = QStringList(21, MakeSortKey(U("A"), U("1"), 1, false, false));
    EXPECT_THROW(r.makeOrderBy(), ReportError);
}

TEST_F(Runner, PaddingToThePageEnd)
{
    prepare();
    // The design's detail grid holds 60 rows per page, which the padding cases below depend on.
    ASSERT_EQ(r.cells(), 60);
    r.keyFields = {U("CARNO")};
    r.sortKeys = {MakeSortKey(U("CARNO"), U("1"), 1, true, true)};
    r.makeOrderBy();
    // 45 rows are padded to 60. Exactly 60 rows are left alone, so the last row is still r59. 61
    // rows are padded to 120, ending in an "N" row.
    struct Case { int before, after; } cases[] = {{45, 60}, {60, 60}, {61, 120}};
    for (const Case& c : cases) {
        r.rows.clear();
        fill(c.before);
        // A differing level-1 key marks the padding as caused by a key break.
        r.previousKey[1] = U("1");
        r.currentKey[1] = U("2");
        r.padToPageEnd();
        EXPECT_TRUE(r.pageBreakDue[0]);
        EXPECT_EQ(r.rows.size(), c.after) << c.before;
        EXPECT_EQ(r.rows.last(), c.before == c.after ? CsvLine({QStringLiteral("D"), QStringLiteral("r%1").arg(c.before - 1)})
                                                     : U("\"N\""));
    }
}

TEST_F(Runner, DesignsAndTablesBeyondTheLimits)
{
    QStringList names;
    for (int i = 0; i < 129; ++i)
        names << QStringLiteral("C%1").arg(i);
    // 129 column titles are more than a design may have.
    const QStringList big{U("[CONFIG]"), U("[REP_BIG]"), U("D_TiTle_Name=") + names.join(QLatin1Char(','))};
    EXPECT_THROW(r.prepareReport(U("BIG"), QString(), big, false), ReportError);

    prepare();
    // Valid accumulator levels are 0 to 20 and valid columns are 0 to 10; each bound is probed one
    // step past its limit.
    EXPECT_NO_THROW(r.accumulator(20, 10));
    EXPECT_THROW(r.accumulator(21, 1), ReportError);
    EXPECT_THROW(r.accumulator(0, 11), ReportError);
    EXPECT_THROW(r.accumulator(-1, 0), ReportError);
}

TEST_F(Runner, RowsAndTotals)
{
    prepare();
    r.keyFields = {U("CARNO")};
    r.sortKeys = {MakeSortKey(U("CARNO"), U("1"), 1, true, false)};
    r.makeOrderBy();
    // In these examples the text before "&" is dropped, the mask is cut to 12 characters, and a
    // "Z" is appended.
    EXPECT_EQ(TotalMask(U("&0900CZ")), U("&0900CZZ"));
    EXPECT_EQ(TotalMask(U("TIME")), U("TIMEZ"));
    EXPECT_EQ(TotalMask(U("x &1234567890123")), U("&12345678901Z"));
    for (const char* price : {"1000", "2500"}) {
        AddDetailRow(r, Record({{U("CARNO"), U("7")}, {U("PRICE"), U(price)}, {U("UDATE"), U("20240105")}}));
        r.countRecord();
    }
    const QStringList d = CommaTextSplit(r.rows[0]);
    EXPECT_EQ(d[0], U("D"));
    EXPECT_EQ(d[1], U("7"));
    EXPECT_EQ(d[3], U("24/01/05"));
    EXPECT_EQ(d[7].trimmed(), U("1,000"));
    // Each counted record adds to its key level and to level 0, the grand-total level, so both
    // reach 1000+2500.
    EXPECT_EQ(r.accumulator(1, 7), 3500.0);
    EXPECT_EQ(r.accumulator(0, 7), 3500.0);

    r.finalBreaks();
    EmitSubtotals(r);
    EmitGrandTotal(r, false);
    // The two detail rows, the subtotal and its "N" separator; the grand total was not asked for.
    ASSERT_EQ(r.rows.size(), 4);
    const QStringList s = CommaTextSplit(r.rows[2]);
    EXPECT_EQ(s[0], U("S"));
    EXPECT_EQ(s[1], U("[小計]"));
    EXPECT_EQ(s[7].trimmed(), U("3,500"));
    EXPECT_EQ(RowKind(r.rows[3]), U("N"));
    // No total row asked for: level 0 is cleared all the same.
    EXPECT_EQ(r.accumulator(0, 7), 0.0);
    EXPECT_EQ(r.accumulator(1, 7), 0.0);
}

TEST_F(Runner, PreviewNavigation)
{
    prepare();
    // 130 rows make three pages of 60.
    fill(130);
    r.preparePreview();
    ASSERT_EQ(r.pageCount(), 3);
    RecordingCanvas c;
    r.drawPage(c);
    EXPECT_EQ(r.currentPage, 1);
    // On page 1 the first two buttons are off and the next two are on; on page 3 it is the other
    // way round, and in the middle all four are on.
    EXPECT_EQ(r.previewButtons(), (PreviewButtons{false, false, true, true, true, false}));
    EXPECT_FALSE(r.goPrevious(c));
    EXPECT_EQ(nav(&ReportRunner::goNext), (PreviewButtons{true, true, true, true, true, false}));
    EXPECT_EQ(nav(&ReportRunner::goNext), (PreviewButtons{true, true, false, false, true, false}));
    EXPECT_EQ(r.currentPage, 3);
    EXPECT_FALSE(r.goNext(c));
    nav(&ReportRunner::goPrevious);
    EXPECT_EQ(r.currentPage, 2);
    nav(&ReportRunner::goFirst);
    EXPECT_EQ(r.currentPage, 1);
    nav(&ReportRunner::goLast);
    EXPECT_EQ(r.currentPage, 3);

    // Delete and undelete page 2: the same page again, deletable.
    nav(&ReportRunner::goPrevious);
    ASSERT_TRUE(r.deleteCurrentPage());
    EXPECT_EQ(r.previewButtons().deletePage, false);
    EXPECT_EQ(r.previewButtons().undeletePage, true);
    ASSERT_TRUE(r.undeleteCurrentPage(c));
    EXPECT_EQ(r.currentPage, 2);
    EXPECT_EQ(r.previewButtons().deletePage, true);
    // After undeleting, no page carries a flag.
    EXPECT_EQ(r.pageFlags, QStringList(3, QString()));

    // One full page: no navigation at all.
    r.rows.clear();
    // Exactly one page of rows: all four movement buttons are off.
    fill(60);
    r.preparePreview();
    r.drawPage(c);
    EXPECT_EQ(r.previewButtons(), (PreviewButtons{false, false, false, false, true, false}));
}

TEST_F(Runner, RowsOnThePage)
{
    // Grey odd positions without top and bottom lines; the page's last row
    // has a single bottom line; rows past the buffer print blank and framed.
    prepare({U("LINE_OFF=TB"), U("COLOR_ODD=$00DBDBDB"), U("COLOR_EVEN=clWhite")});
    fill(130);
    // Row 127 becomes a "B" row; after drawing it holds "N" and prints blank.
    r.rows[129 - 2] = U("\"B\"");
    struct Seen { int row; QString text; QColor color; LineStyle top, bottom, left; };
    QList<Seen> seen;
    // The row frame item and the first cell's text item are read after each cell is printed, to
    // see what the print handler set.
    ReportNode* rowItem = r.page().findChild(U("Lt_F0"));
    auto* first = static_cast<ReportItem*>(r.page().findChild(U("Lt_F1")));
    ASSERT_TRUE(rowItem && first);
    const PrintCellHandler fillCell = r.detailGrid().onPrintCell;
    // The wrapper keeps the original handler's work and records the row, text, colour and lines
    // after it runs.
    r.detailGrid().onPrintCell = [&](GridBand& g, int col, int row, const PageRect& rect, PrintStatus& st) {
        const int at = r.currentRow;
        fillCell(g, col, row, rect, st);
        auto* ri = static_cast<ReportItem*>(rowItem);
        seen.append({at, first->text, ri->color, ri->lineTop, ri->lineBottom, ri->lineLeft});
    };
    r.preparePreview();
    RecordingCanvas c;
    r.goLast(c);
    // goLast draws only page 3. It holds rows 120 to 179: ten real rows (r120 to r129) and fifty
    // blank framed rows past the end of the buffer.
    ASSERT_EQ(seen.size(), 60);
    EXPECT_EQ(seen[0].text, U("r120"));
    EXPECT_EQ(seen[9].text, U("r129"));
    EXPECT_EQ(seen[7].text, QString()); // the "B" row
    EXPECT_EQ(seen[10].text, QString());
    EXPECT_EQ(r.rows[127], U("\"N\""));
    for (const Seen& s : seen) {
        // The position on the page decides the colour and the closing line, not the row's content.
        const int p = s.row % 60;
        EXPECT_EQ(s.color, p % 2 ? QColor(0xDB, 0xDB, 0xDB) : QColor(Qt::white)) << p;
        EXPECT_EQ(s.top, LineStyle::None) << p;
        EXPECT_EQ(s.bottom, p == 59 ? LineStyle::Single : LineStyle::None) << p;
        EXPECT_EQ(s.left, LineStyle::Single) << p;
    }
    EXPECT_TRUE(c.texts().contains(U("r129")));
    EXPECT_FALSE(c.texts().contains(U("r119")));

    // Without LINE_OFF the frame code "B0" gives every row a half bottom line.
    prepare();
    fill(3);
    seen.clear();
    // prepare rebuilds the page, so the items found earlier no longer belong to it.
    rowItem = r.page().findChild(U("Lt_F0"));
    first = static_cast<ReportItem*>(r.page().findChild(U("Lt_F1")));
    r.preparePreview();
    r.drawPage(c);
    EXPECT_EQ(seen[1].bottom, LineStyle::Half);
    EXPECT_EQ(seen[59].bottom, LineStyle::Single);
}

TEST_F(Runner, PrintingAfterPagesWereDeleted)
{
    struct Case { const char* name; QList<int> shown; int deleted; QStringList numbers; } cases[] = {
        {"page 3 never shown", {1, 2}, 2, {U("1"), U("3")}},
        {"page 3 shown", {1, 2, 3}, 2, {U("1"), U("3")}},
        {"first page deleted", {1}, 1, {U("2"), U("3")}},
    };
    for (const Case& c : cases) {
        prepare();
        r.comment1 = U("期間(2024/01/01 ～ 2024/01/31)");
        r.comment2 = U("(車両№)");
        fill(130);
        QList<RecordingCanvas::Op> printed;
        // The captured printer canvas collects every operation of the real print job, so page
        // numbers can be read back.
        r.page().setPrinterCanvasFactory([&printed](platform::PrintJob&) {
            return std::make_unique<PrinterCapture>(&printed);
        });
        fakes.printers->job->events.clear();
        r.preparePreview();
        RecordingCanvas canvas;
        for (int p : c.shown) {
            // Setting currentRow to the page's first row selects that page before drawPage.
            r.currentRow = (p - 1) * r.cells();
            r.drawPage(canvas);
        }
        r.currentRow = (c.deleted - 1) * r.cells();
        r.drawPage(canvas);
        ASSERT_TRUE(r.deleteCurrentPage()) << c.name;
        r.endPreview();
        r.printReport();
        // The job name joins the title, the caption without its brackets, the period and the
        // design id.
        EXPECT_EQ(fakes.printers->job->events,
                  QStringList({U("start:履歴一覧表=車両№ (2024/01/01～2024/01/31) (TOLVEX-C)"), U("page"), U("finish")}))
            << c.name;
        // Printed pages keep their preview numbers, so deleting page 2 prints 1 and 3.
        EXPECT_EQ(PageNumbers(printed), c.numbers) << c.name;
        // Deleting a page removes its 60 rows, which leaves 70 of the 130.
        EXPECT_EQ(r.rows.size(), 70) << c.name;
        r.finishReport();
    }
}

TEST(ReportCsv, LinesOfTheExample)
{
    const ReportDesign d = LoadReportDesign(BuiltInDesignLines(), U("TOLVEX-C"));
    const QStringList rows{
        CsvLine({U("D"), U(" 1001 "), U("1234-5678"), U("24/01/05"), U("10:00"), U("東京"), U("横浜町田"),
                 U("  1,000"), U("1"), U("普通車"), U("say \"hi\"")}),
        CsvLine({U("N")}),
        CsvLine({U("D"), U("1002"), U(""), U(""), U(""), U(""), U(""), U("0"), U(""), U(""), U("")}),
        CsvLine({U("T"), U("[合計]"), U(""), U(""), U(""), U(""), U(""), U("1,000"), U(""), U(""), U("")}),
    };
    // The header comes from the design's titles. Only D rows are written, without their kind
    // field, with values trimmed and with double quotes inside a value replaced by "~". Each data
    // line ends with one more empty field than the header. Lines end in CRLF and the whole text is
    // Shift JIS.
    const QString want = U("\"車両№\",\"ETCｶｰﾄﾞ№\",\"日付\",\"時刻\",\"利用IC(自)\",\"利用IC(至)\",\"金額\",\"車種\",\"車種名称\",\"備考\",\r\n"
                           "\"1001\",\"1234-5678\",\"24/01/05\",\"10:00\",\"東京\",\"横浜町田\",\"1,000\",\"1\",\"普通車\",\"say ~hi~\",\"\",\r\n"
                           "\"1002\",\"\",\"\",\"\",\"\",\"\",\"0\",\"\",\"\",\"\",\"\",\r\n");
    EXPECT_EQ(ReportCsvBytes(d, rows), SjisEncode(want));
    // Rows of kinds S, N and T produce no lines, so only the header remains.
    EXPECT_EQ(ReportCsvLines(d, {CsvLine({U("S"), U("x")}), U("\"N\""), CsvLine({U("T")})}).size(), 1);
}

TEST(ReportCsv, FolderAndName)
{
    QTemporaryDir dir;
    const QString docs = dir.filePath(U("docs"));
    // When the first folder is empty, a "csv" folder under the second one is created and used. If
    // the second is empty too, "csv" under the third is used. A drive root or a folder that cannot
    // be made falls back to the documents folder.
    EXPECT_EQ(CsvStartFolder(QString(), dir.path(), U("/nonexistent"), docs), dir.filePath(U("csv")));
    EXPECT_TRUE(QDir(dir.filePath(U("csv"))).exists());
    EXPECT_EQ(CsvStartFolder(QString(), QString(), dir.filePath(U("prog")), docs), dir.filePath(U("prog/csv")));
    // A drive root is shortened; a folder that cannot be made falls back.
    EXPECT_EQ(CsvStartFolder(U("D:\\"), QString(), QString(), docs), docs);
    EXPECT_EQ(CsvStartFolder(U("/proc/none/x"), QString(), QString(), docs), docs);
    // The name is the title plus the time as yyMMddhhmm; 2024-03-09 07:05 gives 2403090705.
    EXPECT_EQ(ProposedCsvName(U("/tmp/out"), U("履歴一覧表"), QDateTime(QDate(2024, 3, 9), QTime(7, 5))),
              U("/tmp/out/履歴一覧表_2403090705.csv"));
    // ".csv" is added only when the name has no extension.
    EXPECT_EQ(CsvNameWithExtension(U("/a/b")), U("/a/b.csv"));
    EXPECT_EQ(CsvNameWithExtension(U("/a/b.txt")), U("/a/b.txt"));
}

TEST_F(Runner, WorkFilesAndSpoolDump)
{
    QTemporaryDir dir;
    for (const char* name : {"WK0PF.DB", "WK9PF.VAL", "WK10PF.DB"}) {
        QFile f(dir.filePath(U(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // With a work folder and the last argument true, the single-digit work files WK0 and WK9 are
    // removed, and WK10 is kept.
    r.prepareReport(U("TOLVEX-C"), dir.path(), BuiltInDesignLines(), true);
    EXPECT_FALSE(QFile::exists(dir.filePath(U("WK0PF.DB"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(U("WK9PF.VAL"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(U("WK10PF.DB"))));
    r.buildColumns();
    fill(2);
    // Finishing writes the rows to prtdata_.csv as CRLF lines, also creates prtdataL.csv, then
    // clears the rows and ends the run.
    r.finishReport();
    QFile dump(dir.filePath(U("prtdata_.csv")));
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    EXPECT_EQ(dump.readAll(), QByteArray("\"D\",\"r0\",\r\n\"D\",\"r1\",\r\n"));
    EXPECT_TRUE(QFile::exists(dir.filePath(U("prtdataL.csv"))));
    EXPECT_TRUE(r.rows.isEmpty());
    EXPECT_FALSE(r.running());
}

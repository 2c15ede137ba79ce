// The ticket-style statement on the recording canvas: cells per page and
// their borders, the texts of a cell, fonts from the settings and the
// design, the settings written back, and the runner's own cells after a
// ticket run.
#include "core/reports/design/BuiltInDesigns.h"
#include "core/reports/engine/RecordingCanvas.h"
#include "core/reports/runner/ReportRunner.h"
#include "core/reports/ticket/TicketRun.h"
#include "core/settings/Ini.h"
#include "core/text/CsvUtil.h"
#include "platform/Fakes.h"

#include "support/PrinterCapture.h"
#include "support/TestUtil.h"
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace reports;

namespace {

using Op = RecordingCanvas::Op;

// Holds one printed page: its text operations in drawing order and the number of line operations,
// which are the cell borders.
struct PrintedPage {
    QList<Op> texts;
    int lines = 0;
    int count(const QString& text) const
    {
        // Counts exact matches only, so a text that merely contains the wanted string is not
        // counted.
        return int(std::count_if(texts.begin(), texts.end(), [&](const Op& o) { return o.text == text; }));
    }
    // Keeps the matching texts in drawing order and with duplicates, so a comparison also checks
    // how many cells showed each car and in what order.
    QStringList textsIn(const QStringList& wanted) const
    {
        QStringList out;
        for (const Op& o : texts)
            if (wanted.contains(o.text))
                out << o.text;
        return out;
    }
};

// The card number and time are set on every record so that tests can check they never appear in a
// printed cell.
TicketRecord Record(const QString& car, int date, qint64 price = 1500)
{
    TicketRecord r;
    r.carNo = car;
    r.etcCard = QStringLiteral("1234-5678-9012-3456");
    r.entry = U("東京");
    r.exit = U("横浜町田");
    r.date = date;
    r.time = QStringLiteral("10:05");
    r.carType = QStringLiteral("1");
    r.price = price;
    r.roadName = U("東名高速道路");
    r.company = U("中日本高速道路");
    return r;
}

// Builds, for each car in turn, n records dated on consecutive days from 20240101, so records stay
// grouped by car in the order given.
QList<TicketRecord> Cars(const QList<std::pair<QString, int>>& counts)
{
    QList<TicketRecord> out;
    for (const auto& [car, n] : counts)
        for (int i = 0; i < n; ++i)
            out << Record(car, 20240101 + i);
    return out;
}

// Members are built in declaration order, so the fakes exist before the runner and layout, and the
// runner, layout and run carry over between the cases of one test.
class Tickets : public ::testing::Test {
protected:
    platform::ScopedFakes fakes;
    QTemporaryDir dir;
    ReportRunner runner;
    TicketLayout layout;
    TicketRun run;

    void SetUp() override
    {
        // Each test sets the settings base name here and TearDown clears it, so the name does not
        // carry into other tests.
        SetProgramIniBaseName(QStringLiteral("tickettest"));
        run.designLines = BuiltInDesignLines();
        run.folder = dir.path();
        run.sender = {U("東京都千代田区1-1"), U("丸の内ビル2F"), U("山田運送")};
    }
    void TearDown() override { SetProgramIniBaseName(QString()); }

    QList<PrintedPage> print(const QList<TicketRecord>& records)
    {
        QList<Op> ops;
        // Each printer canvas the runner opens appends its operations to the local list, and the
        // pages are rebuilt from that list afterwards.
        runner.page().setPrinterCanvasFactory([&ops](platform::PrintJob&) { return std::make_unique<PrinterCapture>(&ops); });
        PrintTickets(runner, layout, records, run);
        QList<PrintedPage> pages;
        // A Page operation starts a new page; operations before the first page are dropped, and
        // kinds other than text and line are ignored.
        for (const Op& o : ops) {
            if (o.kind == Op::Page)
                pages.append(PrintedPage{});
            else if (pages.isEmpty())
                continue;
            else if (o.kind == Op::Text)
                pages.last().texts << o;
            else if (o.kind == Op::Line)
                ++pages.last().lines;
        }
        return pages;
    }
};

} // namespace

// Each case lists the expected car number of each filled cell per page; a page's cell count is
// that list's length.
TEST_F(Tickets, CellsPerPage)
{
    struct Case {
        const char* name;
        QList<std::pair<QString, int>> cars;
        bool pageBreak;
        QList<QStringList> carsPerPage; // the car number of each filled cell
    } cases[] = {
        {"ten records", {{U("1001"), 10}}, false,
         {QStringList(9, U("1001")), QStringList{U("1001")}}},
        {"page per car", {{U("1001"), 2}, {U("2002"), 3}}, true,
         {QStringList(2, U("1001")), QStringList(3, U("2002"))}},
        {"cars run on", {{U("1001"), 2}, {U("2002"), 3}}, false,
         {QStringList(2, U("1001")) + QStringList(3, U("2002"))}},
        {"a whole page", {{U("1001"), 9}}, false, {QStringList(9, U("1001"))}},
    };
    for (const Case& c : cases) {
        // With pageBreakPerCar set, a new car starts a new page even when the current one has
        // room; the 2 + 3 records then give two pages instead of one.
        run.pageBreakPerCar = c.pageBreak;
        const QList<PrintedPage> pages = print(Cars(c.cars));
        ASSERT_EQ(pages.size(), c.carsPerPage.size()) << c.name;
        for (int p = 0; p < pages.size(); ++p) {
            const QStringList& want = c.carsPerPage[p];
            EXPECT_EQ(pages[p].textsIn({U("1001"), U("2002")}), want) << c.name << " page " << p + 1;
            // Each filled cell shows the title and the sender's name exactly once, so both counts
            // equal the number of filled cells.
            EXPECT_EQ(pages[p].count(U("御利用書")), want.size()) << c.name << " page " << p + 1;
            EXPECT_EQ(pages[p].count(run.sender.name), want.size()) << c.name << " page " << p + 1;
            // Every one of the nine cells has its four border lines, the
            // empty ones too.
            EXPECT_EQ(pages[p].lines, 9 * 4) << c.name << " page " << p + 1;
        }
    }
}

TEST_F(Tickets, RowsFillWholePagesOfNineCells)
{
    // BuildTickets fills the runner's rows without printing, so the row layout can be checked
    // directly.
    BuildTickets(runner, layout, Cars({{U("1001"), 10}}), run);
    EXPECT_EQ(runner.cells(), 9);
    EXPECT_EQ(runner.rowsPerPage, 3);
    // Ten records pad out to two whole pages of nine cells: row 9 holds the tenth record and rows
    // 10 to 17 are blank "N" padding.
    ASSERT_EQ(runner.rows.size(), 18);
    EXPECT_EQ(RowKind(runner.rows[9]), U("D"));
    for (int i = 10; i < 18; ++i)
        EXPECT_EQ(RowKind(runner.rows[i]), U("N")) << i;
    EXPECT_EQ(runner.pageCount(), 2);
    runner.finishReport();

    // A blank row left by a page break that is later padded still prints as
    // an empty cell.
    BuildTickets(runner, layout, Cars({{U("1001"), 1}}), run);
    // Puts a quoted "B" row at position 1, and printCell must turn it into an "N" row that draws
    // only the frame, with the title disabled.
    runner.rows[1] = QStringLiteral("\"B\"");
    runner.currentRow = 1;
    layout.printCell(runner);
    EXPECT_EQ(runner.rows[1], U("N"));
    EXPECT_FALSE(layout.item(U("Lt_S_Title"))->enabled());
    EXPECT_TRUE(layout.item(U("Lr_S_Frame"))->enabled());
    runner.finishReport();

    // No records: no rows and nothing printed.
    EXPECT_EQ(BuildTickets(runner, layout, {}, run), 0);
    EXPECT_TRUE(runner.rows.isEmpty());
    runner.finishReport();
}

TEST_F(Tickets, TextsOfACell)
{
    // The price 12340 prints as ¥12,340; the second record keeps the default 1500 and gets an
    // empty company so that it shows the unknown mark.
    TicketRecord known = Record(U("1001"), 20240105, 12340);
    TicketRecord unknown = Record(U("2002"), 20241231);
    unknown.company.clear();
    struct Case { const char* name; TicketSender sender; } cases[] = {
        {"with sender", {U("東京都千代田区1-1"), U("丸の内ビル2F"), U("山田運送")}},
        {"empty sender", {}},
    };
    for (const Case& c : cases) {
        run.sender = c.sender;
        const QList<PrintedPage> pages = print({known, unknown});
        ASSERT_EQ(pages.size(), 1) << c.name;
        const PrintedPage& p = pages[0];
        // Each label appears once per cell, and the page holds two cells.
        for (const char* label : {"御利用書", "料金所", "入口", "出口", "車種", "通行料金", "車両番号"})
            EXPECT_EQ(p.count(U(label)), 2) << c.name << " " << label;
        for (const char* value : {"2024年 1月 5日", "2024年 12月 31日", "中日本高速道路", "（不明分）", "¥12,340",
                                  "¥1,500", "1001", "2002"})
            EXPECT_EQ(p.count(U(value)), 1) << c.name << " " << value;
        // The road name, entry and exit are the same in both records, so each appears twice.
        for (const char* value : {"東名高速道路", "東京", "横浜町田"})
            EXPECT_EQ(p.count(U(value)), 2) << c.name << " " << value;
        // Card number and time are sorted on but not shown.
        EXPECT_EQ(p.count(U("1234-5678-9012-3456")), 0) << c.name;
        EXPECT_EQ(p.count(U("10:05")), 0) << c.name;
        // The bottom lines carry the sender, or nothing at all.
        for (const QString& line : {c.sender.address1, c.sender.address2, c.sender.name}) {
            if (!line.isEmpty()) {
                EXPECT_EQ(p.count(line), 2) << c.name << " " << line.toStdString();
            }
        }
        int shown = 0;
        for (const Op& o : p.texts)
            shown += o.text.trimmed().isEmpty() ? 0 : 1;
        // Each cell shows 15 non-blank texts without a sender and 18 with one, the extra three
        // being the sender's two address lines and name.
        EXPECT_EQ(shown, c.sender.name.isEmpty() ? 2 * 15 : 2 * 18) << c.name;
    }
}

TEST_F(Tickets, CellGeometry)
{
    // One record is enough to lay out the three-by-three grid that the cell panel is drawn into.
    BuildTickets(runner, layout, Cars({{U("1001"), 1}}), run);
    const GridBand& grid = runner.detailGrid();
    EXPECT_EQ(grid.colCount(), 3);
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.printPanel(), &layout.cell());
    // The cell is exactly a third of the grid in each direction, using integer division.
    EXPECT_EQ(layout.cell().width(), grid.width() / 3);
    EXPECT_EQ(layout.cell().height(), grid.height() / 3);
    const ReportItem* frame = layout.item(U("Lr_S_Frame"));
    // The frame fills the whole cell from its top-left corner and carries no text.
    EXPECT_EQ(frame->bounds(), (PageRect{0, 0, layout.cell().width(), layout.cell().height()}));
    EXPECT_TRUE(frame->text.isEmpty());
    // These items start at the cell's left edge and span the frame's full width, so their text can
    // be centred across the cell.
    for (const char* centred : {"Lt_S_Title", "Lt_S_CPNAME", "Lt_S_RDNAME"}) {
        EXPECT_EQ(layout.item(U(centred))->left(), 0) << centred;
        EXPECT_EQ(layout.item(U(centred))->width(), frame->width()) << centred;
    }
    // The header and the column titles take no room on a ticket page.
    EXPECT_EQ(runner.page().findChild(U("Lp_Header"))->height(), 0);
    EXPECT_EQ(runner.page().findChild(U("Lp_FieldName"))->height(), 0);
    EXPECT_EQ(runner.page().orientation(), platform::PaperOrientation::Portrait);
    runner.finishReport();
}

// The settings give the price a size of 12 and the title a face, and readSettings applies them to
// the layout.
TEST_F(Tickets, FontsFromSettingsAndDesign)
{
    IniWriteInteger(U("TICKET"), U("Lt_S_PRICE.Font.Size"), 12, dir.path());
    IniWriteString(U("TICKET"), U("Lt_S_Title.Font.Name"), U("ＭＳ ゴシック"), dir.path());
    layout.readSettings(dir.path());
    EXPECT_EQ(layout.item(U("Lt_S_Title"))->font().family(), U("ＭＳ ゴシック"));

    // The design's face wins at every run, over the settings and over a
    // face the previous run left.
    for (const char* face : {"ＭＳ Ｐ明朝", "ＭＳ Ｐゴシック"}) {
        run.designLines = BuiltInDesignLines();
        // Replaces the whole FONT_NAME line of the design with the face for this pass, so each
        // pass tests a different face.
        run.designLines.replaceInStrings(QRegularExpression(U("^FONT_NAME=.*")), U("FONT_NAME=") + U(face));
        const QList<PrintedPage> pages = print({Record(U("1001"), 20240105)});
        ASSERT_EQ(pages.size(), 1);
        for (const Op& o : pages[0].texts) {
            EXPECT_EQ(o.font.family(), U(face)) << o.text.toStdString();
            const bool label = o.text.endsWith(U("料金所")) || QStringList{U("入口"), U("出口"), U("車種"),
                                                    U("通行料金"), U("車両番号")}.contains(o.text);
            // The price keeps the size 12 from the settings, the labels (including texts ending in
            // the tollgate label) are 8 points, and every other text is 9.
            const int points = o.text == U("¥1,500") ? 12 : label ? 8 : 9;
            EXPECT_EQ(o.font.pointSize(), points) << o.text.toStdString();
        }
    }
}

// The Top and Width values are written under the plain key, and the Left value only under the
// hyphen form.
TEST_F(Tickets, SettingsReadAndWrittenBack)
{
    // A key under its other form ("-" for "_") is read too.
    IniWriteInteger(U("TICKET"), U("Lt_S_CARNO.Top"), 230, dir.path());
    IniWriteInteger(U("TICKET"), U("Lt-S-ICIN.Left"), 90, dir.path());
    IniWriteInteger(U("TICKET"), U("Lt_S_MyName.Width"), 150, dir.path());
    layout.readSettings(dir.path());
    EXPECT_EQ(layout.item(U("Lt_S_CARNO"))->top(), 230);
    EXPECT_EQ(layout.item(U("Lt_S_ICIN"))->left(), 90);
    EXPECT_EQ(layout.item(U("Lt_S_MyName"))->width(), 150);

    // readSettings writes every item's geometry, size and face back to the "_TICKET" section;
    // there are nineteen items, from the title to the frame.
    ASSERT_EQ(layout.itemNames().size(), 19);
    EXPECT_EQ(layout.itemNames().first(), U("Lt_S_Title"));
    EXPECT_EQ(layout.itemNames().last(), U("Lr_S_Frame"));
    for (const QString& name : layout.itemNames()) {
        const ReportItem* it = layout.item(name);
        const int want[] = {it->top(), it->left(), it->height(), it->width(), it->font().pointSize()};
        const char* keys[] = {".Top", ".Left", ".Height", ".Width", ".Font.Size"};
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(IniReadInteger(U("_TICKET"), name + U(keys[k]), -1, dir.path()), want[k]) << name.toStdString() << keys[k];
        // The face written back is the same for every item.
        EXPECT_EQ(IniReadString(U("_TICKET"), name + U(".Font.Name"), QString(), dir.path()), U("ＭＳ Ｐゴシック"))
            << name.toStdString();
    }
    EXPECT_EQ(IniReadInteger(U("_TICKET"), U("Lt_S_CARNO.Top"), 0, dir.path()), 230);
    // Items with no entry in the settings are written back with their built-in values, for example
    // size 8 for the price label and height 25 for the title.
    EXPECT_EQ(IniReadInteger(U("_TICKET"), U("Lt_S_PRICE_T.Font.Size"), 0, dir.path()), 8);
    EXPECT_EQ(IniReadInteger(U("_TICKET"), U("Lt_S_Title.Height"), 0, dir.path()), 25);
    // What was written back reads the same a second time.
    TicketLayout again;
    again.readSettings(dir.path());
    EXPECT_EQ(again.item(U("Lt_S_CARNO"))->top(), 230);
}

// A report run after a ticket run must get its own cells, whether or not the ticket layout object
// still exists.
TEST_F(Tickets, NextRunPrintsItsOwnCells)
{
    // After a ticket run, and after one whose template is gone by now.
    for (const bool layoutGone : {false, true}) {
        if (layoutGone) {
            TicketLayout shortLived;
            BuildTickets(runner, shortLived, Cars({{U("1001"), 1}}), run);
            runner.finishReport();
        } else {
            print(Cars({{U("1001"), 1}}));
        }
        // Prepares a plain report from the built-in designs, which needs a one-column grid and no
        // ticket panel.
        runner.prepareReport(U("TOLVEX-C"), QString(), BuiltInDesignLines(), false);
        runner.buildColumns();
        // Nothing from the previous ticket run may remain as the grid's print panel.
        EXPECT_EQ(runner.detailGrid().printPanel(), nullptr);
        EXPECT_EQ(runner.detailGrid().colCount(), 1);
        runner.rows << CsvLine({U("D"), U("7777")});
        runner.preparePreview();
        RecordingCanvas canvas;
        runner.drawPage(canvas);
        EXPECT_TRUE(canvas.texts().contains(U("7777"))) << layoutGone;
        // The ticket title must not appear, which shows the ticket cell is not drawn for this
        // report.
        EXPECT_FALSE(canvas.texts().contains(U("御利用書"))) << layoutGone;
        runner.endPreview();
        runner.finishReport();
    }
}

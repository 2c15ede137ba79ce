// Bands, grid bands and items: parent rules, print order, events and the
// exact drawing of an item, on the recording canvas.
#include "core/reports/engine/RecordingCanvas.h"
#include "core/reports/engine/ReportError.h"
#include "EngineErrors.h"
#include "core/reports/engine/ReportPage.h"
#include "platform/Fakes.h"

#include "support/TestUtil.h"
#include <gtest/gtest.h>

using namespace reports;
using Op = RecordingCanvas::Op;

namespace {

// A grid 687 x 926 on its own, as the runner's detail grid is sized.
struct GridRig {
    // Holds the cell template, which may sit on a frame but not on the page or a band.
    ReportFrame holder;
    ReportBand band;
    GridBand* grid = new GridBand(&band);
    GridRig()
    {
        // Through client alignment, the band's 687 × 926 becomes the grid's area.
        band.setBounds(0, 0, 687, 926);
        grid->setAlign(BandAlign::Client);
    }
};

} // namespace

TEST(ReportPanels, ParentRules)
{
    platform::ScopedFakes fakes;
    ReportPage page;
    ReportFrame frame;
    auto* band = new ReportBand(&page);
    auto* grid = new GridBand(&page);
    const QString pageOrBand = QStringLiteral("TLightRep上かTLRLayoutPanelにのみ配置できます．");
    const QString notOnPage = QStringLiteral("TLightRep上には配置できません．");
    const QString panelOnly = QStringLiteral("パネル上にのみ配置できます．");
    const QString none = QStringLiteral("(none)");

    // Each case moves node onto to; error is the message raised, or "(none)" when nothing is
    // raised, and lands is the parent the node must end with, null when the move is refused.
    struct Case { const char* what; ReportNode* node; ReportNode* to; QString error; ReportNode* lands; };
    auto* nestedBand = new ReportBand;
    auto* nestedGrid = new GridBand;
    auto* cellTemplate = new CellTemplate;
    auto* item = new ReportItem;
    // The rows share nodes and run in order: the nested band is refused on the frame, then lands
    // in the grid's cell panel, then moves to the band.
    const Case cases[] = {
        {"band on a frame", nestedBand, &frame, pageOrBand, nullptr},
        {"band on a grid goes to its cell", nestedBand, grid, none, &grid->cellPanel()},
        {"band on a band", nestedBand, band, none, band},
        {"grid on a grid", nestedGrid, grid, pageOrBand, nullptr},
        {"grid on a cell template", nestedGrid, cellTemplate, pageOrBand, nullptr},
        {"grid on a band", nestedGrid, band, none, band},
        {"template on the page", cellTemplate, &page, notOnPage, nullptr},
        {"template on a band", cellTemplate, band, notOnPage, nullptr},
        {"template on a frame", cellTemplate, &frame, none, &frame},
        {"item on the page", item, &page, panelOnly, nullptr},
        {"item on a frame", item, &frame, panelOnly, nullptr},
        {"item on a grid goes to its cell", item, grid, none, &grid->cellPanel()},
        {"item on a template", item, cellTemplate, none, cellTemplate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken for each row because of that sharing: a refused move must leave exactly the parent
        // an earlier row gave.
        ReportNode* before = c.node->parent();
        EXPECT_EQ(ReportErrorOf([&] { c.node->setParent(c.to); }), c.error);
        EXPECT_EQ(c.node->parent(), c.lands ? c.lands : before);
    }
}

TEST(ReportPanels, GridCellsAndRowCount)
{
    GridRig rig;
    GridBand& g = *rig.grid;
    g.setRowCount(40);
    QList<PageRect> cells;
    g.onPrintCell = [&](GridBand&, int, int, const PageRect& r, PrintStatus&) { cells << r; };
    RecordingCanvas canvas;
    g.print(canvas, g.bounds(), Scale{});
    ASSERT_EQ(cells.size(), 40);
    // Row 39 starts at 902, which equals 39 × 926 / 40 = 902.85 truncated, more than 39 × 23 =
    // 897; its height, like the cell panel's, is 926 / 40 truncated to 23.
    EXPECT_EQ(cells[39].top, 902);
    EXPECT_EQ(cells[39].height(), 23);
    EXPECT_EQ(g.cellPanel().height(), 23);
    // Valid row counts run from 1 to 92: 93 and 0 raise and leave the count at 40.
    EXPECT_EQ(ReportErrorOf([&] { g.setRowCount(93); }), QStringLiteral("行数が有効範囲を超えています．"));
    EXPECT_EQ(g.rowCount(), 40);
    g.setRowCount(92);
    EXPECT_EQ(g.rowCount(), 92);
    EXPECT_EQ(ReportErrorOf([&] { g.setRowCount(0); }), QStringLiteral("行数が有効範囲を超えています．"));
    // Columns stop at 68; with 68 columns the cell panel is 687 / 68 = 10.1 wide, truncated to 10.
    EXPECT_EQ(ReportErrorOf([&] { g.setColCount(69); }), QStringLiteral("列数が有効範囲を超えています．"));
    g.setColCount(68);
    EXPECT_EQ(g.cellPanel().width(), 10);
}

TEST(ReportPanels, CellOrderByDirection)
{
    // Points hold (row, col); Vertical goes down the first column first, and both horizontal
    // directions go along the first row first.
    struct Case { PrintDirection dir; QList<QPoint> first4; } cases[] = { // (row, col)
        {PrintDirection::Vertical, {{0, 0}, {1, 0}, {2, 0}, {0, 1}}},
        {PrintDirection::Horizontal, {{0, 0}, {0, 1}, {0, 2}, {1, 0}}},
        {PrintDirection::HorizontalToo, {{0, 0}, {0, 1}, {0, 2}, {1, 0}}},
    };
    for (const auto& c : cases) {
        GridRig rig;
        rig.grid->setColCount(3);
        rig.grid->setRowCount(3);
        rig.grid->printDirection = c.dir;
        QList<QPoint> order;
        // The callback passes the column before the row; the stored point puts the row first.
        rig.grid->onPrintCell = [&](GridBand&, int col, int row, const PageRect&, PrintStatus&) {
            order << QPoint(row, col);
        };
        RecordingCanvas canvas;
        rig.grid->print(canvas, rig.grid->bounds(), Scale{});
        ASSERT_EQ(order.size(), 9);
        EXPECT_EQ(order.mid(0, 4), c.first4);
    }
}

TEST(ReportPanels, EndNowInACellLeavesOnlyThatCellEmpty)
{
    GridRig rig;
    GridBand& g = *rig.grid;
    g.setRowCount(4);
    auto* item = new ReportItem(&g); // lands in the cell panel, prints in every cell
    EXPECT_EQ(item->parent(), &g.cellPanel());
    item->text = QStringLiteral("v");
    int before = 0, after = 0;
    g.cellPanel().beforePrint = [&](ReportPanel&, const PageRect&, PrintStatus&) { ++before; };
    g.cellPanel().afterPrint = [&](ReportPanel&) { ++after; };
    // EndNow set for row 2 skips that cell before the cell panel's own events run, so they fire
    // three times, not four.
    g.onPrintCell = [](GridBand&, int, int row, const PageRect&, PrintStatus& s) {
        if (row == 2)
            s = PrintStatus::EndNow;
    };
    RecordingCanvas canvas;
    g.print(canvas, g.bounds(), Scale{});
    EXPECT_EQ(before, 3);
    EXPECT_EQ(after, 3);
    const auto texts = canvas.opsOf(Op::Text);
    ASSERT_EQ(texts.size(), 3);
    const int rowHeight = 926 / 4;
    // Printing goes on after the skipped row: the third text lies in row 3, at 926 / 4 = 231
    // pixels per row.
    EXPECT_EQ(texts[2].rect.top / rowHeight, 3);
}

TEST(ReportPanels, PrintTemplateReplacesTheCellPanel)
{
    GridRig rig;
    GridBand& g = *rig.grid;
    g.setColCount(3);
    g.setRowCount(3);
    auto* tmpl = new CellTemplate(&rig.holder);
    // Linking sizes the template to one cell: 687 / 3 = 229 by 926 / 3 = 308.
    tmpl->setGridBand(&g);
    EXPECT_EQ(tmpl->width(), 687 / 3);
    EXPECT_EQ(tmpl->height(), 926 / 3);
    auto* cellItem = new ReportItem(tmpl);
    cellItem->text = QStringLiteral("t");
    // The print panel stands in for the cell panel in all 3 × 3 cells, so its one item gives nine
    // texts.
    g.setPrintPanel(tmpl);
    RecordingCanvas canvas;
    g.print(canvas, g.bounds(), Scale{});
    EXPECT_EQ(canvas.texts().size(), 9);
    delete tmpl; // unlinks itself
    EXPECT_TRUE(g.linkedTemplates().empty());
    EXPECT_EQ(g.printPanel(), nullptr);
}

TEST(ReportPanels, BandStatusControlsTextLinesAndEvents)
{
    // The status set by the band's beforePrint decides what an opaque item with a bottom line
    // draws: Normal draws fill, text and line, LineOnly drops only the text, and EndNow draws
    // nothing and skips afterPrint.
    struct Case { PrintStatus status; int fills, texts, lines; bool after; } cases[] = {
        {PrintStatus::Normal, 1, 1, 1, true},
        {PrintStatus::LineOnly, 1, 0, 1, true},
        {PrintStatus::EndNow, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        ReportBand band;
        band.setBounds(0, 0, 200, 40);
        auto* item = new ReportItem(&band);
        item->text = QStringLiteral("a");
        // Opaque, so its fill is drawn and counted; LinesAtPrinterScale relies on a new item
        // drawing no fill.
        item->transparent = false;
        item->lineBottom = LineStyle::Single;
        bool after = false;
        band.beforePrint = [&](ReportPanel&, const PageRect&, PrintStatus& s) { s = c.status; };
        band.afterPrint = [&](ReportPanel&) { after = true; };
        RecordingCanvas canvas;
        band.print(canvas, band.bounds(), Scale{});
        EXPECT_EQ(canvas.opsOf(Op::Fill).size(), c.fills);
        EXPECT_EQ(canvas.opsOf(Op::Text).size(), c.texts);
        EXPECT_EQ(canvas.opsOf(Op::Line).size(), c.lines);
        EXPECT_EQ(after, c.after);
    }
    // A disabled item does not print.
    ReportBand band;
    auto* off = new ReportItem(&band);
    off->text = QStringLiteral("x");
    off->setEnabled(false);
    RecordingCanvas canvas;
    band.print(canvas, band.bounds(), Scale{});
    // The band draws nothing of its own, so a disabled item leaves the canvas empty.
    EXPECT_TRUE(canvas.ops.isEmpty());
}

TEST(ReportItems, LinesAtPrinterScale)
{
    ReportBand band;
    auto* item = new ReportItem(&band);
    item->setBounds(16, 32, 64, 16);
    item->lineTop = LineStyle::Single;
    item->lineLeft = LineStyle::Half;
    item->lineRight = LineStyle::Double;
    item->lineBottom = LineStyle::Single;
    item->lineDown = LineStyle::Half;
    item->lineUp = LineStyle::Half;
    RecordingCanvas canvas(600, 600);
    // 600 / 96 = 6.25 device pixels for each page pixel.
    const double s = 6.25;
    // EndNow passed straight to the item draws nothing, not even its lines.
    item->print(canvas, item->bounds(), PrintStatus::EndNow, Scale{s, s});
    EXPECT_TRUE(canvas.ops.isEmpty()); // no fill (transparent) and no lines
    item->print(canvas, item->bounds(), PrintStatus::LineOnly, Scale{s, s});
    // L = 16 × 6.25 and T = 32 × 6.25; R and B are the last pixel, (16 + 64 - 1) × 6.25 = 493.75
    // and (32 + 16 - 1) × 6.25 = 293.75, truncated.
    const int L = 100, T = 200, R = int(79 * s), B = int(47 * s);
    // The one-pixel step up and left seen at scale 1 becomes 6 device pixels; lines come in the
    // order top, left, right, bottom, then the two diagonals.
    const struct { QPoint from, to; int width; } expected[] = {
        {{L - 6, T - 6}, {R, T - 6}, 7},  // top
        {{L - 6, T - 6}, {L - 6, B}, 3},  // left
        {{R, T - 6}, {R, B}, 12},         // right
        {{L - 6, B}, {R, B}, 7},          // bottom
        {{L - 6, T}, {R, B}, 3},          // left top to right bottom
        {{R - 6, T}, {L, B}, 3},          // right top to left bottom
    };
    const auto lines = canvas.opsOf(Op::Line);
    ASSERT_EQ(lines.size(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].from, expected[i].from);
        EXPECT_EQ(lines[i].to, expected[i].to);
        EXPECT_EQ(lines[i].width, expected[i].width);
    }
    // At scale 1 a Half line is 0 wide; at 6.25, Single is 7, Half 3 and Double 12.
    struct { LineStyle style; int at1, at625; } widths[] = {
        {LineStyle::Single, 1, 7}, {LineStyle::Half, 0, 3}, {LineStyle::Double, 2, 12},
    };
    for (const auto& w : widths) {
        EXPECT_EQ(LineWidth(w.style, 1.0), w.at1);
        EXPECT_EQ(LineWidth(w.style, 6.25), w.at625);
    }
}

TEST(ReportItems, TextPlacement)
{
    ReportBand band;
    auto* item = new ReportItem(&band);
    item->setBounds(10, 20, 100, 30); // R = (10, 20, 109, 49)
    item->text = QStringLiteral("ab");
    RecordingCanvas canvas;
    const int h = canvas.lineHeight(item->font());
    struct Case { TextAlign align; TextLayout layout; PageRect rect; int hflag; } cases[] = {
        {TextAlign::Left, TextLayout::Top, {12, 22, 109, 49}, Qt::AlignLeft},
        {TextAlign::Right, TextLayout::Top, {10, 22, 107, 49}, Qt::AlignRight},
        {TextAlign::Center, TextLayout::Center, {10, 20 + (29 - h) / 2, 109, 49}, Qt::AlignHCenter},
        {TextAlign::Left, TextLayout::Bottom, {12, 49 - 2 - h, 109, 49}, Qt::AlignLeft},
    };
    for (const auto& c : cases) {
        canvas.ops.clear();
        item->alignment = c.align;
        item->layout = c.layout;
        item->print(canvas, item->bounds(), PrintStatus::Normal, Scale{});
        const auto texts = canvas.opsOf(Op::Text);
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(texts[0].rect, c.rect);
        EXPECT_TRUE(texts[0].flags & c.hflag);
        // Every placement draws the text on a single line.
        EXPECT_TRUE(texts[0].flags & Qt::TextSingleLine);
    }
}

TEST(ReportItems, DisplayTextAndMargins)
{
    ReportItem item;
    // A number takes the display mask with its thousands groups; text that is no number goes
    // through the mask as an edit mask; an empty mask or empty text shows the text as it is;
    // PaperText shows the backslash as the yen sign.
    struct Case { const char* text; const char* mask; const char* shown; } cases[] = {
        {"12345", "#,##0", "12,345"},
        {"-", "#,##0", "-,   "},          // not a number: the edit mask
        {"AB12", ">LL-99", "AB-12"},
        {"12345", "", "12345"},
        {"", "#,##0", ""},
        {"\\1,000", "", "¥1,000"},
    };
    for (const auto& c : cases) {
        item.text = U(c.text);
        item.displayMask = U(c.mask);
        EXPECT_EQ(PaperText(item.displayText()), U(c.shown)) << c.text << " " << c.mask;
    }
    // 300 and 256 are refused, leaving the margin at 2, while -255 is accepted.
    item.setHMargin(300);
    EXPECT_EQ(item.hMargin(), 2);
    item.setHMargin(-255);
    EXPECT_EQ(item.hMargin(), -255);
    item.setVMargin(256);
    EXPECT_EQ(item.vMargin(), 2);
}

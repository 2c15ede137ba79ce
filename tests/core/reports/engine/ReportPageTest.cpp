// The page: paper, margins, band layout and the page loop of print jobs and
// previews, on the recording canvas and the fake printer.
#include "core/reports/engine/RecordingCanvas.h"
#include "core/reports/engine/ReportError.h"
#include "EngineErrors.h"
#include "core/reports/engine/ReportPage.h"
#include "platform/Fakes.h"

#include "support/PrinterCapture.h"
#include "support/TestUtil.h"
#include <gtest/gtest.h>

using namespace reports;
using platform::PaperOrientation;

namespace {

// A page with one header band; the printed pages land, when the job ends,
// on a recording canvas at the fake printer's resolution.
struct PageRig {
    // Declared first, so the fake platform services exist before the page is built and outlive it,
    // since members are destroyed in reverse order.
    platform::ScopedFakes fakes;
    ReportPage page;
    // The header sits on the page and the item on the header, so a printed or previewed page
    // carries one text.
    ReportBand* header = new ReportBand(&page);
    ReportItem* item = new ReportItem(header);
    // Receives what the print jobs draw, through the capture the factory below installs; previews
    // draw on their own canvas instead.
    RecordingCanvas printed;
    // Counts the header's beforePrint calls; PageRangePrintsOnlyItsSheets shows they also run for
    // pages outside the printed range.
    int bandEvents = 0;

    PageRig()
    {
        header->setHeight(40);
        item->text = QStringLiteral("x");
        header->beforePrint = [this](ReportPanel&, const PageRect&, PrintStatus&) { ++bandEvents; };
        // Each job gets a PrinterCapture that appends to printed.ops at the job's own resolution,
        // which is how the scaling test sees device coordinates.
        page.setPrinterCanvasFactory([this](platform::PrintJob& job) {
            return std::make_unique<PrinterCapture>(&printed.ops, job.dpiX(), job.dpiY());
        });
    }
    // A Page operation carries its page number in the width field, so a job that prints sheets 3
    // and 4 yields {3, 4}.
    QList<int> printedPages() const
    {
        QList<int> l;
        for (const auto& op : printed.opsOf(RecordingCanvas::Op::Page))
            l << op.width;
        return l;
    }
    // The fake job's event log, such as "start:", "page", "finish" or "abort", in the order the
    // page drove the job.
    QStringList& jobEvents() { return fakes.printers->job->events; }
};

// Gives TEST_F cases the rig's members directly, with a fresh rig for each test.
struct PageFixture : ::testing::Test, PageRig {};

} // namespace

TEST(ReportPaper, TableAndOrientation)
{
    platform::ScopedFakes fakes;
    // Portrait width and height in page pixels, and the device code PaperTable reports, for each
    // kind; landscape must give the same two sizes swapped.
    struct Case { PaperKind kind; int w, h, code; } cases[] = {
        {PaperKind::A4, 794, 1123, 9}, {PaperKind::B4, 971, 1376, 12}, {PaperKind::B5, 688, 971, 13},
        {PaperKind::A3, 1123, 1587, 8}, {PaperKind::A5, 559, 794, 11},
    };
    for (const auto& c : cases) {
        ReportPage page;
        page.setPaperSize(c.kind);
        EXPECT_EQ(page.width(), c.w);
        EXPECT_EQ(page.height(), c.h);
        EXPECT_EQ(PaperTable(c.kind).deviceCode, c.code);
        page.setOrientation(PaperOrientation::Landscape);
        EXPECT_EQ(page.width(), c.h);
        EXPECT_EQ(page.height(), c.w);
        page.setBounds(0, 0, 10, 10); // the paper keeps its size
        EXPECT_EQ(page.width(), c.h);
    }
    // With PaperKind::None there is no paper size to keep, so setBounds decides the width.
    ReportPage free;
    free.setPaperSize(PaperKind::None);
    free.setBounds(0, 0, 300, 200);
    EXPECT_EQ(free.width(), 300);
}

TEST(ReportPaper, MarginsCheckedAgainstHalfTheWidth)
{
    platform::ScopedFakes fakes;
    ReportPage page; // A4 portrait, 794 wide
    EXPECT_EQ(page.marginTop(), 36);
    // A value is taken only when it is at least 1 and below half the width, 794 / 2 = 397: 400,
    // 397 itself, 0 and -5 leave the margin as it was, while 396 and 1 are kept.
    struct Case { int value, expected; } cases[] = {
        {400, 36}, {397, 36}, {0, 36}, {-5, 36}, {396, 396}, {1, 1},
    };
    for (const auto& c : cases) {
        page.setMarginTop(c.value);
        EXPECT_EQ(page.marginTop(), c.expected) << c.value;
    }
    // Top and bottom are checked against the width, not the height.
    page.setOrientation(PaperOrientation::Landscape);
    // Landscape A4 is 1123 wide, so half is 561.5 and 500 passes, although it would fail against
    // the portrait width.
    page.setMarginBottom(500);
    EXPECT_EQ(page.marginBottom(), 500);
}

TEST(ReportPaper, BandsAlignInsideMarginsAndBevel)
{
    platform::ScopedFakes fakes;
    ReportPage page;
    page.setMarginLeft(65);
    page.setMarginTop(65);
    page.setMarginRight(40);
    page.setMarginBottom(45);
    auto* header = new ReportBand(&page);
    header->setHeight(40);
    auto* names = new ReportBand(&page);
    names->setHeight(18);
    auto* footer = new ReportBand(&page);
    footer->setAlign(BandAlign::Bottom);
    footer->setHeight(5);
    auto* grid = new GridBand(&page);
    grid->setAlign(BandAlign::Client);

    // Each edge lies one pixel inside its margin: left 65 + 1 = 66, top 66, right 794 - 40 - 1 =
    // 753, so the header is 687 wide and, 40 high, ends at 106.
    EXPECT_EQ(header->bounds(), (PageRect{66, 66, 66 + 687, 106}));
    // Top-aligned bands stack in creation order: the names band starts where the header ends.
    EXPECT_EQ(names->bounds(), (PageRect{66, 106, 753, 124}));
    // The bottom band ends at 1123 - 45 - 1 = 1077 and, being 5 high, starts at 1072.
    EXPECT_EQ(footer->bounds(), (PageRect{66, 1123 - 46 - 5, 753, 1123 - 46}));
    // The client band takes the space left between the last top band, ending at 124, and the
    // bottom band, starting at 1072.
    EXPECT_EQ(grid->bounds(), (PageRect{66, 124, 753, 1072}));
    page.setOrientation(PaperOrientation::Landscape);
    // In landscape the inner width is 1123 - 66 - 41 = 1016, and the client band follows it too.
    EXPECT_EQ(header->width(), 1016);
    EXPECT_EQ(grid->width(), 1016);
    // A band that grows pushes the ones below it.
    header->setHeight(50);
    // 66 + 50: the names band moves down with the header's new height.
    EXPECT_EQ(names->top(), 116);
}

TEST_F(PageFixture, PageRangePrintsOnlyItsSheets)
{
    page.firstPage = 3;
    page.lastPage = 4;
    page.beginDoc();
    // newPage runs only between pages, so the loop makes five pages with four page breaks.
    for (int p = 1; p <= 5; ++p) {
        page.printPage();
        if (p < 5)
            page.newPage();
    }
    page.endDoc();
    // The band event fires for all five pages, printed or not; only sheets 3 and 4 reach the
    // canvas.
    EXPECT_EQ(bandEvents, 5);
    EXPECT_EQ(printedPages(), (QList<int>{3, 4}));
    // Only one "page" event: the job breaks only between the two sheets it prints, not for the
    // skipped ones.
    EXPECT_EQ(jobEvents(), (QStringList{QStringLiteral("start:"), QStringLiteral("page"),
                                        QStringLiteral("finish")}));
    EXPECT_EQ(page.state(), ReportPage::State::Idle);
}

TEST_F(PageFixture, ReversedRangeIsCorrectedAndRefused)
{
    page.firstPage = 5;
    page.lastPage = 2;
    // A reversed range raises, but first lastPage is raised to firstPage, so the next beginDoc
    // finds the range 5 to 5 and starts.
    EXPECT_EQ(ReportErrorOf([&] { page.beginDoc(); }), QStringLiteral("印刷ページ範囲が正しくありません．"));
    EXPECT_EQ(page.lastPage, 5);
    // The refused call leaves no job running.
    EXPECT_EQ(page.state(), ReportPage::State::Idle);
    page.beginDoc();
    EXPECT_EQ(page.state(), ReportPage::State::Printing);
    page.endDoc();
}

TEST_F(PageFixture, PaperAndOrientationGoToThePrinter)
{
    page.setPaperSize(PaperKind::B5);
    page.setOrientation(PaperOrientation::Landscape);
    EXPECT_EQ(page.width(), 971);
    EXPECT_EQ(page.height(), 688);
    page.beginDoc();
    page.endDoc();
    // beginDoc hands the paper kind and orientation to the fake's current printer, logged under
    // the name PDF; below, the setup that printer stored is compared in enum form.
    EXPECT_EQ(fakes.printers->log, QStringList{QStringLiteral("paper:PDF:2:1")});
    const platform::PaperSetup expected{platform::PaperSize::B5, PaperOrientation::Landscape};
    EXPECT_EQ(fakes.printers->paperSetup(QStringLiteral("PDF")), expected);
}

TEST_F(PageFixture, AnotherPrinterIsResetBeforeThePaperIsSet)
{
    // Makes another printer current; the page resets a printer it did not use in its last job,
    // then sets its paper.
    fakes.printers->list << QStringLiteral("Office");
    ASSERT_TRUE(fakes.printers->setCurrent(QStringLiteral("Office")));
    page.beginDoc();
    page.endDoc();
    EXPECT_EQ(fakes.printers->log, (QStringList{QStringLiteral("reset:Office"), QStringLiteral("paper:Office:0:0")}));
    fakes.printers->log.clear();
    page.beginDoc(); // the same printer again: no reset
    page.endDoc();
    // For the printer used by the previous job, only the paper is set again.
    EXPECT_EQ(fakes.printers->log, QStringList{QStringLiteral("paper:Office:0:0")});
}

TEST_F(PageFixture, NoPaperSizeLeavesTheSetUpToTheCaller)
{
    page.setPaperSize(PaperKind::None);
    int calls = 0;
    // With no paper kind, the page calls onSetPrinter once per beginDoc and sends no reset or
    // paper, as the empty log shows.
    page.onSetPrinter = [&](ReportPage&) { ++calls; };
    page.beginDoc();
    page.endDoc();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(fakes.printers->log.isEmpty());
}

TEST_F(PageFixture, PreviewAndPrintStates)
{
    const QString notBegun = QStringLiteral("BeginDocが呼び出されていません．");
    const QString busy = QStringLiteral("プリンタは印刷中です．");
    const QString noPreview = QStringLiteral("プリンタが印刷中のため、プレビューを開始できません．");
    RecordingCanvas screen;

    // Idle refuses printPage; the newPage and endDoc calls below do nothing.
    EXPECT_EQ(ReportErrorOf([&] { page.printPage(); }), notBegun);
    page.newPage(); // nothing happens while idle
    page.endDoc();
    // previewPage needs no beginDoc: it enters Previewing and counts pages, two here.
    page.previewPage(screen);
    page.previewPage(screen);
    EXPECT_EQ(page.state(), ReportPage::State::Previewing);
    EXPECT_EQ(page.pageNumber(), 2);
    // Printing pages during a preview is refused like the idle state.
    EXPECT_EQ(ReportErrorOf([&] { page.printPage(); }), notBegun);
    // endDoc does not end a preview; beginDoc below is what leaves it.
    page.endDoc();
    EXPECT_EQ(page.state(), ReportPage::State::Previewing);

    page.beginDoc(); // leaves the preview
    EXPECT_EQ(page.state(), ReportPage::State::Printing);
    // Starting a job resets the page number to 0.
    EXPECT_EQ(page.pageNumber(), 0);
    // While printing, a second beginDoc and any form of preview are refused.
    EXPECT_EQ(ReportErrorOf([&] { page.beginDoc(); }), busy);
    EXPECT_EQ(ReportErrorOf([&] { page.beginPreview(); }), noPreview);
    EXPECT_EQ(ReportErrorOf([&] { page.previewPage(screen); }), noPreview);
    page.printPage();
    page.endDoc();
    EXPECT_EQ(page.state(), ReportPage::State::Idle);
    // The count outlives endDoc: one page was printed.
    EXPECT_EQ(page.pageNumber(), 1);
}

TEST_F(PageFixture, PreviewFillsTheSheetWhiteAtScaleOne)
{
    item->setBounds(10, 5, 50, 17);
    item->lineTop = LineStyle::Single;
    RecordingCanvas screen(600, 600); // the canvas's resolution plays no part
    page.previewPage(screen);
    ASSERT_GE(screen.ops.size(), 3);
    EXPECT_EQ(screen.ops[0].kind, RecordingCanvas::Op::Fill);
    // The first operation whitens the whole A4 sheet in page pixels, at scale 1 whatever the
    // canvas resolution.
    EXPECT_EQ(screen.ops[0].rect, (PageRect{0, 0, 794, 1123}));
    EXPECT_EQ(screen.ops[0].color, QColor(Qt::white));
    const auto lines = screen.opsOf(RecordingCanvas::Op::Line);
    ASSERT_EQ(lines.size(), 1);
    // The item's top line starts one pixel up and left of the item's corner, which is placed from
    // the header's origin, and is 1 wide at scale 1.
    EXPECT_EQ(lines[0].from, QPoint(header->left() + 10 - 1, header->top() + 5 - 1));
    EXPECT_EQ(lines[0].width, 1);
}

TEST_F(PageFixture, PrintedPagesScaleToTheDeviceAndSkipItsMargin)
{
    // 300 and 600 dpi give scales of 300 / 96 = 3.125 and 600 / 96 = 6.25.
    fakes.printers->job->dpiX = 300;
    fakes.printers->job->dpiY = 600;
    fakes.printers->job->offset = QPoint(25, 50); // device pixels: 8 and 8 page pixels
    item->setBounds(0, 0, 65, 17);
    page.beginDoc();
    page.printPage();
    page.endDoc();
    const auto texts = printed.opsOf(RecordingCanvas::Op::Text);
    ASSERT_EQ(texts.size(), 1);
    const double sx = 300 / 96.0, sy = 600 / 96.0;
    // The 2-pixel left text margin is scaled on its own, int(2 × 3.125) = 6, and added to the
    // shifted, scaled left edge.
    EXPECT_EQ(texts[0].rect.left, int((header->left() - 8) * sx) + int(2 * sx));
    // Right and bottom are the item's last pixel, 65 - 1 = 64 and 17 - 1 = 16, shifted by the
    // 8-pixel offset and then scaled.
    EXPECT_EQ(texts[0].rect.right, int((header->left() - 8 + 64) * sx));
    EXPECT_EQ(texts[0].rect.bottom, int((header->top() - 8 + 16) * sy));
}

// Faults after a job began must never leave the page printing.
TEST(ReportPageFaults, FailuresEndTheJob)
{
    // Each case sets up one fault, acts inside a job already begun and names the job event that
    // must come last; resetPages during a job counts as such a fault.
    struct Case {
        const char* name;
        std::function<void(PageRig&)> arrange;
        std::function<void(ReportPage&)> act;
        const char* lastEvent;
    } cases[] = {
        {"event throws", [](PageRig& f) {
             f.header->beforePrint = [](ReportPanel&, const PageRect&, PrintStatus&) {
                 throw ReportError(QStringLiteral("boom"));
             };
         }, [](ReportPage& p) { p.printPage(); }, "abort"},
        {"new page fails", [](PageRig& f) { f.fakes.printers->job->failNewPage = true; },
         [](ReportPage& p) { p.printPage(); p.newPage(); }, "abort"},
        {"finish fails", [](PageRig& f) { f.fakes.printers->job->failFinish = true; },
         [](ReportPage& p) { p.printPage(); p.endDoc(); }, "abort"},
        {"reset while printing", [](PageRig&) {},
         [](ReportPage& p) { p.printPage(); p.resetPages(); }, "abort"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageRig f;
        c.arrange(f);
        f.page.beginDoc();
        // The fault is swallowed here; each case is judged only by the page state and the job log.
        try {
            c.act(f.page);
        } catch (const std::exception&) {
        }
        EXPECT_EQ(f.page.state(), ReportPage::State::Idle);
        // value() yields an empty string on an empty log, so a job that recorded nothing fails the
        // comparison instead of reading out of range.
        EXPECT_EQ(f.jobEvents().value(f.jobEvents().size() - 1), QString::fromUtf8(c.lastEvent));
        // The next job starts.
        f.fakes.printers->job->failNewPage = f.fakes.printers->job->failFinish = false;
        f.header->beforePrint = nullptr;
        f.page.beginDoc();
        f.page.printPage();
        f.page.endDoc();
        EXPECT_EQ(f.jobEvents().last(), QStringLiteral("finish"));
    }
}

TEST_F(PageFixture, JobsThatCannotStartRaise)
{
    fakes.printers->failStart = true;
    // A printer that cannot start lets its PrintError through unwrapped, and the page stays Idle.
    EXPECT_THROW(page.beginDoc(), platform::PrintError);
    EXPECT_EQ(page.state(), ReportPage::State::Idle);
    fakes.printers->failStart = false;
    fakes.printers->failPaper = true;
    // A paper fault comes back as a ReportError, again without leaving the page printing.
    EXPECT_EQ(ReportErrorOf([&] { page.beginDoc(); }), QStringLiteral("用紙設定時にエラーが発生しました．"));
    EXPECT_EQ(page.state(), ReportPage::State::Idle);
    // Neither failed attempt logged a start on the job.
    EXPECT_TRUE(jobEvents().isEmpty());
}

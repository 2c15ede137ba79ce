// 1,000 pages of a 60-row grid report drawn by the report engine into a PDF,
// timed in turn with its floor: the same texts, fills and lines drawn
// straight with QPainter into a PDF of the same resolution.
#include "core/reports/engine/PdfPrinter.h"
#include "core/reports/engine/ReportFonts.h"
#include "platform/Platform.h"
#include "../tests/support/GridReport.h"

#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Both sides draw this many pages in each repetition.
constexpr int kPages = 1000;
// Layout units are scaled by kDpi / 96, so one unit is 12.5 device pixels.
constexpr int kDpi = 1200;

// The grid report's page drawn straight: the same items at the same places.
void DrawFloorPage(QPainter& p, const GridReport& r, int page)
{
    const double s = kDpi / 96.0;
    // The extent is the scaled far edge minus the scaled near edge, so a box covers l to l+w-1.
    // For l=10, w=20 this gives left 125 and width int(29*12.5)-125 = 237.
    auto rect = [&](int l, int t, int w, int h) {
        return QRect(int(l * s), int(t * s), int((l + w - 1) * s) - int(l * s), int((t + h - 1) * s) - int(t * s));
    };
    const int hl = r.header->left(), ht = r.header->top();
    p.setFont(r.title->font());
    p.setPen(Qt::black);
    p.drawText(rect(hl + 4 + 2, ht + 7, 296, 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, r.title->text);
    p.setFont(r.pageNumber->font());
    p.drawText(rect(hl + r.pageNumber->left(), ht + 18, 80, 16), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
               QStringLiteral("ページ %1").arg(page + 1));
    // A pen 1.2 units thick, int(15) = 15 pixels; the half pen further on is int(6.25) = 6.
    p.setPen(QPen(Qt::black, int(1.2 * s)));
    // A vertical rule one unit left of the page number, running from unit 16 to 33 below the
    // header top.
    p.drawLine(int((hl + r.pageNumber->left()) * s) - int(s), int((ht + 16) * s) - int(s),
               int((hl + r.pageNumber->left()) * s) - int(s), int((ht + 33) * s));
    const QStringList headings = GridReport::columnHeadings();
    const QList<int> widths = GridReport::columnWidths(r.grid->width());
    const int nt = r.names->top();
    int left = hl;
    for (int c = 0; c < widths.size(); ++c) {
        const QRect box = rect(left, nt, widths[c], 17);
        p.setPen(Qt::black);
        p.drawText(box.adjusted(0, 2, 0, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, headings[c]);
        p.setPen(QPen(Qt::black, int(1.2 * s)));
        p.drawLine(box.left(), box.top(), box.right(), box.top());
        p.drawLine(box.left(), box.bottom(), box.right(), box.bottom());
        p.setPen(QPen(Qt::black, int(s / 2)));
        p.drawLine(box.right(), box.top(), box.right(), box.bottom());
        left += widths[c];
    }
    const int rows = r.grid->rowCount();
    const int rowHeight = r.grid->cellPanel().height();
    const QPen half(Qt::black, int(s / 2));
    for (int row = 0; row < rows; ++row) {
        // Row tops spread the grid's height over its rows, with the product taken in 64 bits.
        const int top = r.grid->top() + int(qint64(row) * r.grid->height() / rows);
        left = hl;
        for (int c = 0; c < widths.size(); ++c) {
            const QRect box = rect(left, top, widths[c], rowHeight);
            p.fillRect(box, Qt::white);
            p.setPen(Qt::black);
            // Column 6 is right-aligned, columns 4 and up are left-aligned, and the rest are
            // centred.
            const int flags = (c == 6 ? Qt::AlignRight : c >= 4 ? Qt::AlignLeft : Qt::AlignHCenter)
                            | Qt::AlignTop | Qt::TextSingleLine;
            p.drawText(box.adjusted(int(2 * s), 2, -int(2 * s), 0), flags,
                       GridReport::cellText(page * rows + row, c).replace(QLatin1Char('\\'), QChar(0xA5)));
            p.setPen(half);
            p.drawLine(box.left(), box.bottom(), box.right(), box.bottom());
            p.drawLine(box.right(), box.top(), box.right(), box.bottom());
            left += widths[c];
        }
    }
}

// The floor: every page drawn straight.
double DrawStraight()
{
    QTemporaryDir dir;
    GridReport layout(reports::PaperKind::A4, platform::PaperOrientation::Portrait);
    // The writer's creation and the final p.end() fall inside the timed span.
    const auto t0 = std::chrono::steady_clock::now();
    QPdfWriter writer(dir.filePath(QStringLiteral("floor.pdf")));
    writer.setResolution(kDpi);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter p(&writer);
    for (int page = 0; page < kPages; ++page) {
        // The first page exists with the writer; only later pages need newPage.
        if (page)
            writer.newPage();
        DrawFloorPage(p, layout, page);
    }
    p.end();
    return SecondsSince(t0);
}

// The same pages drawn by the report engine.
double DrawByEngine()
{
    QTemporaryDir dir;
    // The shared printer is swapped for a PDF printer before t0 and restored after timing, so the
    // swap itself is not counted.
    const auto saved = platform::services().printers;
    platform::services().printers =
        std::make_shared<reports::PdfFilePrinter>(dir.filePath(QStringLiteral("engine.pdf")), kDpi);
    GridReport report(reports::PaperKind::A4, platform::PaperOrientation::Portrait);
    const auto t0 = std::chrono::steady_clock::now();
    report.print(kPages);
    const double seconds = SecondsSince(t0);
    platform::services().printers = saved;
    return seconds;
}

void BM_ReportEngine(benchmark::State& state)
{
    // The straight drawing is the floor and the engine is the subject.
    TimeAgainstFloor(state, DrawStraight, DrawByEngine);
    state.counters["pages"] = kPages;
}

} // namespace

// One iteration per repetition, since each iteration draws 1,000 pages twice.
BENCHMARK(BM_ReportEngine)->Apply(AgainstFloor)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Offscreen rendering is used unless the environment already names a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Both sides draw with the substitute fonts installed here.
    reports::InstallReportFontSubstitutes();
    // The engine's median may take at most 1.5 times the floor's.
    return RunBenchmarks(argc, argv, {{"BM_ReportEngine", "report engine (1,000 pages) against drawing them straight", 1.5}});
}

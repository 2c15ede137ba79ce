// A report page as the report runner lays one out: a header band with a
// title, page number and column headings, and a grid band of 60 rows whose
// cells are filled row by row. Shared by the report tests and the benchmark.
#pragma once

#include "core/reports/engine/ReportPage.h"

#include <QList>
#include <QString>
#include <QStringList>

// Holds one set-up report page and pointers to its bands and items, so tests can change texts or
// read the layout after construction. Both callbacks capture this, so they read and advance this
// object's row and cells.
struct GridReport {
    reports::ReportPage page;
    reports::ReportBand* header = nullptr;
    reports::ReportItem* title = nullptr;
    reports::ReportItem* pageNumber = nullptr;
    reports::ReportBand* names = nullptr;
    reports::GridBand* grid = nullptr;
    // One item per grid column, in column order; each printed grid row is produced by rewriting
    // their texts.
    QList<reports::ReportItem*> cells;
    // Never reset, so a second print() on the same object goes on numbering rows, and pages, from
    // where the first ended.
    int row = 0; // rows filled so far

    // One print job of PAGES pages on the current printer.
    void print(int pages, const QString& jobTitle = QStringLiteral("履歴一覧表"))
    {
        page.title = jobTitle;
        page.beginDoc();
        for (int p = 0; p < pages; ++p) {
            page.printPage();
            // A new page is begun only between pages, so a job of 3 pages calls newPage twice and
            // ends without a blank sheet.
            if (p + 1 < pages)
                page.newPage();
        }
        page.endDoc();
    }

    static QStringList columnHeadings()
    {
        return {QStringLiteral("車両№"), QStringLiteral("ETCｶｰﾄﾞ№"), QStringLiteral("日付"),
                QStringLiteral("時刻"), QStringLiteral("利用IC(自)"), QStringLiteral("利用IC(至)"),
                QStringLiteral("金額"), QStringLiteral("車種")};
    }
    // The text of column COL in row ROW (0-based over the whole report).
    static QString cellText(int row, int col)
    {
        switch (col) {
        // Row 61 gives "1061", "1234-5678-0061", "24/01/06", "13:01", the first text in columns 4
        // and 5, 1200 in column 6 and "2" in the last.
        case 0: return QString::number(1000 + row % 97);
        case 1: return QStringLiteral("1234-5678-%1").arg(row % 10000, 4, 10, QLatin1Char('0'));
        case 2: return QStringLiteral("24/01/%1").arg(1 + row % 28, 2, 10, QLatin1Char('0'));
        case 3: return QStringLiteral("%1:%2").arg(row % 24, 2, 10, QLatin1Char('0')).arg(row % 60, 2, 10, QLatin1Char('0'));
        case 4: return row % 2 ? QStringLiteral("東京") : QStringLiteral("横浜町田");
        case 5: return row % 3 ? QStringLiteral("名古屋") : QStringLiteral("大阪");
        case 6: return QStringLiteral("\\%L1").arg(100 * (row % 50 + 1));
        default: return QString::number(row % 5 + 1);
        }
    }
    static QList<int> columnWidths(int bandWidth)
    {
        const QList<int> base{40, 124, 55, 34, 106, 106, 69, 28};
        int sum = 0;
        for (int w : base)
            sum += w;
        QList<int> out;
        for (int w : base)
            out << w * bandWidth / sum;
        return out;
    }

    // The runner's margins, or narrower top and bottom ones where a low sheet
    // must still hold 60 rows of at least 10 pixels.
    GridReport(reports::PaperKind paper, platform::PaperOrientation orientation, int rows = 60,
               bool narrow = false)
    {
        using namespace reports;
        page.setPaperSize(paper);
        page.setOrientation(orientation);
        page.setMarginLeft(65);
        page.setMarginTop(narrow ? 10 : 65);
        page.setMarginRight(40);
        page.setMarginBottom(narrow ? 10 : 45);
        page.setFont(QFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
        header = new ReportBand(&page);
        header->setHeight(40);
        title = new ReportItem(header);
        title->setBounds(4, 7, 300, 20);
        title->setFont(QFont(QStringLiteral("ＭＳ Ｐ明朝"), 15, QFont::Bold));
        title->text = QStringLiteral("履歴一覧表");
        pageNumber = new ReportItem(header);
        // Placed against the header's right edge, which is why the margins are set before the
        // header's width is read.
        pageNumber->setBounds(header->width() - 80, 16, 80, 18);
        pageNumber->alignment = TextAlign::Center;
        pageNumber->lineLeft = LineStyle::Single;
        header->beforePrint = [this](ReportPanel&, const PageRect&, PrintStatus&) {
            // Since row counts grid rows printed so far, with 60 per page the header shows
            // 120/60+1 = 3 after 120 rows, provided a page's header prints before that page's
            // rows.
            pageNumber->text = QStringLiteral("ページ %1").arg(row / grid->rowCount() + 1);
        };
        names = new ReportBand(&page);
        names->setHeight(18);
        grid = new GridBand(&page);
        grid->setAlign(BandAlign::Client);
        grid->setRowCount(rows);
        // Read only after the grid fills the client area and has its row count, so the columns are
        // scaled to its final width.
        const QList<int> widths = columnWidths(grid->width());
        const QStringList headings = columnHeadings();
        int left = 0;
        for (int c = 0; c < widths.size(); ++c) {
            auto* h = new ReportItem(names);
            h->setBounds(left, 0, widths[c], 17);
            h->text = headings[c];
            h->alignment = TextAlign::Center;
            h->layout = TextLayout::Center;
            h->lineTop = h->lineBottom = LineStyle::Single;
            h->lineRight = LineStyle::Half;
            auto* cell = new ReportItem(grid);
            cell->setBounds(left, 0, widths[c], grid->cellPanel().height());
            cell->layout = TextLayout::Center;
            // The amount column is right-aligned, columns 4, 5 and 7 left-aligned, and the first
            // four centred.
            cell->alignment = c == 6 ? TextAlign::Right : c >= 4 ? TextAlign::Left : TextAlign::Center;
            cell->transparent = false;
            cell->lineBottom = LineStyle::Half;
            cell->lineRight = LineStyle::Half;
            cells << cell;
            left += widths[c];
        }
        // The row and column arguments are ignored: each call fills every column from row, so row
        // must advance exactly once per printed grid row.
        grid->onPrintCell = [this](GridBand&, int, int, const PageRect&, PrintStatus&) {
            for (int c = 0; c < cells.size(); ++c)
                cells[c]->text = cellText(row, c);
            ++row;
        };
    }
};

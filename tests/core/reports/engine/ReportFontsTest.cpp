// The design faces resolve to faces with Japanese glyphs, and a preview page
// is a 96-dpi image of the sheet.
#include "core/reports/engine/ReportCanvas.h"
#include "core/reports/engine/ReportFonts.h"
#include "platform/Fakes.h"
#include "support/GridReport.h"

#include "support/TestUtil.h"
#include <QFontInfo>
#include <QRawFont>
#include <gtest/gtest.h>

TEST(ReportFonts, DesignFacesHaveJapaneseGlyphs)
{
    reports::InstallReportFontSubstitutes();
    struct Case { const char* face; const char* family; } cases[] = {
        {"ＭＳ Ｐ明朝", "Noto Serif CJK JP"},
        {"ＭＳ Ｐゴシック", "Noto Sans CJK JP"},
        {"ＭＳ 明朝", "Noto Sans Mono CJK JP"},
        {"ＭＳ ゴシック", "Noto Sans Mono CJK JP"},
    };
    for (const auto& c : cases) {
        const QFont f(U(c.face), 9);
        EXPECT_EQ(QFontInfo(f).family(), U(c.family)) << c.face;
        const QRawFont raw = QRawFont::fromFont(f);
        for (char16_t ch : u"履歴一覧表ｶｰﾄﾞ№¥") {
            if (!ch)
                continue; // the closing zero
            EXPECT_TRUE(raw.supportsCharacter(QChar(ch))) << c.face;
        }
    }
}

TEST(ReportFonts, PreviewPageIsTheSheetAt96Dpi)
{
    platform::ScopedFakes fakes;
    reports::InstallReportFontSubstitutes();
    GridReport report(reports::PaperKind::A4, platform::PaperOrientation::Landscape);
    reports::ImageCanvas canvas(report.page.width(), report.page.height());
    canvas.fillRect({0, 0, 1123, 794}, Qt::black); // the preview paints the sheet white first
    report.page.previewPage(canvas);
    const QImage& image = canvas.image();
    EXPECT_EQ(image.size(), QSize(1123, 794));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
    // The first heading's top line lies one pixel above its item.
    const int x = report.names->left() + 10, y = report.names->top() - 1;
    EXPECT_EQ(image.pixelColor(x, y), QColor(Qt::black));
    int dark = 0;
    for (int yy = report.grid->top(); yy < report.grid->top() + 40; ++yy)
        for (int xx = report.grid->left(); xx < report.grid->left() + 200; ++xx)
            dark += image.pixelColor(xx, yy).lightness() < 128;
    EXPECT_GT(dark, 100); // the first rows' texts
}

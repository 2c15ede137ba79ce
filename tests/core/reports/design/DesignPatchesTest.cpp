// The design copy a report run loads: the product code in the ids, the
// coloured-row option after [CONFIG], and the product's font as the last
// line of [CONFIG], read back through the design loader.
#include "core/reports/design/BuiltInDesigns.h"
#include "core/reports/design/DesignPatches.h"
#include "core/reports/design/ReportDesign.h"

#include "support/TestUtil.h"
#include <gtest/gtest.h>

using namespace reports;

namespace {

// These go in directly after the [CONFIG] line, in this order, whenever coloured rows are asked
// for. The loader reads them as LINE_OFF, a grey odd row and a white even row.
const QStringList kColourLines = {U("LINE_OFF=TB"), U("COLOR_ODD=$00DBDBDB"), U("COLOR_EVEN=clWhite")};
// Goes in only for a product other than TOLVEX, as the last line of [CONFIG] just before the next
// section header, so it comes after the design's own FONT_NAME.
const QString kGothic = U("FONT_NAME=ＭＳ Ｐゴシック");

} // namespace

TEST(DesignPatches, ListsAsEachOptionLeavesThem)
{
    const QStringList small = {U("[CONFIG]"), U("FONT_NAME=ＭＳ Ｐ明朝"), U(""), U("[REP_TOLVEX-W]"),
                               U("ID=TOLVEX-W")};
    const struct {
        const char* what;
        QStringList lines;
        const char* product;
        bool coloured;
        QStringList expected;
    } cases[] = {
        {"own product, underlined rows: unchanged", small, "TOLVEX", false, small},
        {"own product, coloured rows", small, "TOLVEX", true,
         {U("[CONFIG]"), kColourLines[0], kColourLines[1], kColourLines[2], U("FONT_NAME=ＭＳ Ｐ明朝"), U(""),
          U("[REP_TOLVEX-W]"), U("ID=TOLVEX-W")}},
        {"other product: its code and the font before the next section", small, "BRENTA", false,
         {U("[CONFIG]"), U("FONT_NAME=ＭＳ Ｐ明朝"), U(""), kGothic, U("[REP_BRENTA-W]"), U("ID=BRENTA-W")}},
        {"other product, coloured rows", small, "BRENTA", true,
         {U("[CONFIG]"), kColourLines[0], kColourLines[1], kColourLines[2], U("FONT_NAME=ＭＳ Ｐ明朝"), U(""),
          kGothic, U("[REP_BRENTA-W]"), U("ID=BRENTA-W")}},
        {"no section after [CONFIG]: no font", {U("[CONFIG]"), U("MAX_LINE=40")}, "BRENTA", true,
         {U("[CONFIG]"), kColourLines[0], kColourLines[1], kColourLines[2], U("MAX_LINE=40")}},
        {"no [CONFIG]: only the product code", {U("[REP_TOLVEX-W]"), U("ID=TOLVEX-W")}, "BRENTA", true,
         {U("[REP_BRENTA-W]"), U("ID=BRENTA-W")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Besides the inserts, the other product's code replaces TOLVEX in section names and ids.
        // Without [CONFIG] the colour lines have nothing to follow and are left out.
        EXPECT_EQ(PatchedDesignCopy(c.lines, U(c.product), c.coloured), c.expected);
    }
    // The caller's list is a copy's source, never changed.
    EXPECT_EQ(small.value(3), U("[REP_TOLVEX-W]"));
}

TEST(DesignPatches, BuiltInDesignsReadWithTheirPatches)
{
    const QStringList builtIn = BuiltInDesignLines();

    const ReportDesign own = LoadReportDesign(PatchedDesignCopy(builtIn, U("TOLVEX"), false), U("TOLVEX-W"));
    EXPECT_EQ(own.id, U("TOLVEX-W"));
    EXPECT_EQ(own.fontName, U("ＭＳ Ｐ明朝"));
    // Without the coloured option the odd rows keep the loader's white default.
    EXPECT_EQ(own.oddColor, QColor(Qt::white));

    const ReportDesign other = LoadReportDesign(PatchedDesignCopy(builtIn, U("BRENTA"), true), U("BRENTA-W"));
    EXPECT_EQ(other.id, U("BRENTA-W"));
    EXPECT_EQ(other.title, own.title);
    // The inserted face is the later FONT_NAME in [CONFIG], and the later one is the one read.
    EXPECT_EQ(other.fontName, U("ＭＳ Ｐゴシック"));
    EXPECT_EQ(other.lineOff, U("TB"));
    EXPECT_EQ(other.oddColor, QColor(0xDB, 0xDB, 0xDB));
    EXPECT_EQ(other.evenColor, QColor(Qt::white));
    // Every design of the other product carries its code.
    for (const QString& line : PatchedDesignCopy(builtIn, U("BRENTA"), false))
        EXPECT_FALSE(line.contains(U("TOLVEX"))) << line.toStdString();
}

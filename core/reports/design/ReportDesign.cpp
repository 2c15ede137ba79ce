/*
 * Builds a ReportDesign from the lines of a design list. Shared settings come from the CONFIG
 * section. The report's own REP_ section then overrides rows per page and supplies paper, headings
 * and the parallel column lists. Missing or zero settings fall back to fixed defaults. FitColumns
 * then places the column widths on a band, and ParseLineCode turns a column's line code into four
 * side styles.
 */
#include "core/reports/design/ReportDesign.h"

#include "core/reports/design/DesignIni.h"

#include <algorithm>

namespace reports {

// Only the exact upper-case codes C and R are recognised; empty, lower-case or any other code
// gives Left.
TextAlign ReportDesign::columnAlign(const QString& code)
{
    if (code == QLatin1String("C"))
        return TextAlign::Center;
    if (code == QLatin1String("R"))
        return TextAlign::Right;
    return TextAlign::Left;
}

namespace {

PaperKind PaperOf(const QString& text)
{
    // Case and surrounding spaces are ignored, so " b5 " gives B5; an unknown size falls back to
    // A4.
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("B4")) return PaperKind::B4;
    if (t == QLatin1String("B5")) return PaperKind::B5;
    if (t == QLatin1String("A5")) return PaperKind::A5;
    if (t == QLatin1String("A3")) return PaperKind::A3;
    return PaperKind::A4;
}

} // namespace

ReportDesign LoadReportDesign(const QStringList& designLines, const QString& designId, int rowsSoFar)
{
    const DesignIni ini(designLines);
    ReportDesign d;
    const QString config = QStringLiteral("CONFIG");

    d.repExpans = ini.readInteger(config, QStringLiteral("RepExpans"), 0);
    if (d.repExpans < 1)
        d.repExpans = 115;
    d.fontName = ini.readString(config, QStringLiteral("FONT_NAME"));
    if (d.fontName.isEmpty())
        d.fontName = QStringLiteral("ＭＳ Ｐゴシック");
    d.fontSizeTitle = ini.readInteger(config, QStringLiteral("FONTSIZE_TITLE"), 0);
    if (d.fontSizeTitle == 0)
        d.fontSizeTitle = 8;
    d.fontSizeDetail = ini.readInteger(config, QStringLiteral("FONTSIZE_DETAIL"), 0);
    if (d.fontSizeDetail == 0)
        d.fontSizeDetail = 10;
    // Rows per page are resolved in three steps: the caller's value, then a non-zero CONFIG
    // MAX_LINE, then the report's own MAX_LINE, which keeps the current value when absent. With
    // rowsSoFar 35, CONFIG 40 and no report key, the result is 40.
    d.rowsPerPage = rowsSoFar;
    const int configRows = ini.readInteger(config, QStringLiteral("MAX_LINE"), 0);
    if (configRows != 0)
        d.rowsPerPage = configRows;
    // The COLOR_ keys win over the _COLOR keys, which serve only as their defaults.
    const QColor even = ini.readColor(config, QStringLiteral("Even_COLOR"), Qt::white);
    d.evenColor = ini.readColor(config, QStringLiteral("COLOR_Even"), even);
    const QColor odd = ini.readColor(config, QStringLiteral("Odd_COLOR"), Qt::white);
    d.oddColor = ini.readColor(config, QStringLiteral("COLOR_Odd"), odd);
    // LINE_OFF is read only when at least one row colour differs from white; otherwise it stays
    // empty.
    if (d.evenColor != QColor(Qt::white) || d.oddColor != QColor(Qt::white))
        d.lineOff = ini.readString(config, QStringLiteral("LINE_OFF"));

    const QString rep = QStringLiteral("REP_") + designId;
    d.paper = PaperOf(ini.readString(rep, QStringLiteral("PaperSize"), QStringLiteral("A4")));
    // Only poPortrait, in any case, gives Portrait; a missing value or any other text gives
    // Landscape.
    d.orientation = ini.readString(rep, QStringLiteral("Orientation"), QStringLiteral("poLandscape"))
                            .trimmed().compare(QLatin1String("poPortrait"), Qt::CaseInsensitive) == 0
                        ? platform::PaperOrientation::Portrait : platform::PaperOrientation::Landscape;
    d.rowsPerPage = ini.readInteger(rep, QStringLiteral("MAX_LINE"), d.rowsPerPage);
    d.id = ini.readString(rep, QStringLiteral("ID"));
    d.title = ini.readString(rep, QStringLiteral("Title"));
    d.table = ini.readString(rep, QStringLiteral("Table"));
    d.appendWhere = ini.readString(rep, QStringLiteral("AppendWhere"));
    d.headingBold = ini.readBool(rep, QStringLiteral("H_FontStyle_Bold"), false);
    d.headingItalic = ini.readBool(rep, QStringLiteral("H_FontStyle_Italic"), false);
    const QString fontColor = ini.readString(rep, QStringLiteral("H_FontColor"));
    const QString color = ini.readString(rep, QStringLiteral("H_Color"));
    // Both heading colours must be present to take effect; with either one missing, both keep
    // their black and white defaults.
    if (!fontColor.isEmpty() && !color.isEmpty()) {
        d.headingFontColor = ParseDesignColor(fontColor);
        d.headingColor = ParseDesignColor(color);
    }

    d.titleNames = ini.readList(rep, QStringLiteral("D_TiTle_Name"));
    d.titleAligns = ini.readList(rep, QStringLiteral("D_TiTle_Align"));
    d.fieldNames = ini.readList(rep, QStringLiteral("D_Field_Name"));
    d.formats = ini.readList(rep, QStringLiteral("D_Format"));
    d.dispAligns = ini.readList(rep, QStringLiteral("D_Disp_Align"));
    d.calcWords = ini.readList(rep, QStringLiteral("D_Calc_Word"));
    d.widths = ini.readList(rep, QStringLiteral("D_Width"));
    d.lines = ini.readList(rep, QStringLiteral("D_Line"));
    d.refFields = ini.readList(rep, QStringLiteral("D_Ref_Field"));
    // Every list is padded with empty strings to the longer of the title and field lists, so
    // indexing below n is valid; longer lists are not cut.
    const qsizetype n = std::max(d.titleNames.size(), d.fieldNames.size());
    for (QStringList* l : {&d.titleNames, &d.titleAligns, &d.fieldNames, &d.formats, &d.dispAligns,
                           &d.calcWords, &d.widths, &d.lines, &d.refFields})
        while (l->size() < n)
            l->append(QString());
    // A column counts when it has a title or a field. Titles A, "", "" with fields a, "", x give n
    // 3 and columnCount 2.
    for (qsizetype i = 0; i < n; ++i)
        if (!d.titleNames[i].isEmpty() || !d.fieldNames[i].isEmpty())
            ++d.columnCount;

    const QString frame = ini.readString(rep, QStringLiteral("Fram_Line"));
    if (!frame.isEmpty())
        d.frameLine = QStringLiteral("@F") + frame;
    return d;
}

ColumnFit FitColumns(const QStringList& widths, int columnCount, int repExpans, int bandWidth)
{
    ColumnFit fit;
    int x = 0;
    for (int i = 0; i < columnCount; ++i) {
        int raw = 0;
        if (!ParseDesignInteger(widths.value(i), &raw))
            raw = 30;
        // A missing or non-numeric width counts as 30, and widths are scaled by repExpans percent
        // in 64-bit before a truncating divide: 30 at 115 gives 34.
        const int w = int(qint64(raw) * repExpans / 100);
        // An overflowing column gets zero width and left and does not advance x, so a later,
        // narrower one can still fit. With band 80 and repExpans 115, width 40 gives 46 at 0, a
        // bad width gives 34 at 46, and then 20 gives 23 and is dropped.
        if (x + w > bandWidth) {
            fit.widths << 0;
            fit.lefts << 0;
            continue;
        }
        fit.widths << w;
        fit.lefts << x;
        x += w;
        ++fit.fitted;
    }
    return fit;
}

LineStyle LineCodeStyle(const QString& code, QChar letter, qsizetype from)
{
    const qsizetype at = code.indexOf(letter);
    // Only the letter's first occurrence is looked at; if it lies before FROM, the side is None
    // even when a later occurrence would qualify.
    if (at < 0 || at < from)
        return LineStyle::None;
    const QChar next = at + 1 < code.size() ? code[at + 1] : QChar();
    if (next == QLatin1Char('1'))
        return LineStyle::Single;
    if (next == QLatin1Char('2'))
        return LineStyle::Double;
    // The character after the letter decides the style: 1 is Single, 2 is Double, 3 to 9 are None,
    // and anything else, including the end of the code, is Half. In T2B, T is Double and B is
    // Half.
    if (next >= QLatin1Char('3') && next <= QLatin1Char('9'))
        return LineStyle::None;
    return LineStyle::Half;
}

CellLines ParseLineCode(const QString& code)
{
    return {LineCodeStyle(code, QLatin1Char('T')), LineCodeStyle(code, QLatin1Char('B')),
            LineCodeStyle(code, QLatin1Char('L')), LineCodeStyle(code, QLatin1Char('R'))};
}

} // namespace reports

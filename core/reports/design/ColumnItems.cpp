/*
 * Builds the heading and value items of a design's columns, and deletes them again.
 * BuildColumnItems styles the heading band and the detail grid, then calls FreeColumnItems so a
 * rerun starts with no "Lt_H" or "Lt_F" items. It then adds one heading and one value item per
 * index, placed by the ColumnFit.
 */
#include "core/reports/design/ColumnItems.h"

namespace reports {

int ColumnFontSize(int size)
{
    return size >= 6 && size <= 20 ? size : 10;
}

ColumnItems BuildColumnItems(const ReportDesign& d, const ColumnFit& fit, int bandWidth,
                             ReportBand& headingBand, GridBand& detail, bool headerShown)
{
    // Items get the clamped size, while the bands take any positive size: a title size of 24 gives
    // items 10 points and the band 24.
    QFont headingFont(d.fontName, ColumnFontSize(d.fontSizeTitle));
    headingFont.setBold(d.headingBold);
    headingFont.setItalic(d.headingItalic);
    QFont bandFont = headingFont;
    bandFont.setPointSize(d.fontSizeTitle > 0 ? d.fontSizeTitle : 10);
    headingBand.setFont(bandFont);
    headingBand.setFontColor(d.headingFontColor);
    const QFont valueFont(d.fontName, ColumnFontSize(d.fontSizeDetail));
    QFont detailFont(d.fontName, d.fontSizeDetail > 0 ? d.fontSizeDetail : 10);
    detail.setFont(detailFont);
    detail.setFontColor(Qt::black);

    FreeColumnItems(headingBand, detail);
    // The guard keeps a zero row count from dividing by zero; a grid 34 high with 2 rows gives
    // value items 17 high.
    const int rowHeight = detail.height() / std::max(detail.rowCount(), 1);
    auto common = [](ReportItem* item, const QString& name) {
        item->setObjectName(name);
        item->setEnabled(true);
        item->layout = TextLayout::Center;
        item->transparent = false;
        item->setBounds(0, 0, item->width(), 17);
    };
    ColumnItems items;
    // Runs up to columnCount inclusive, so each list holds columnCount + 1 items.
    for (int n = 0; n <= d.columnCount; ++n) {
        auto* h = new ReportItem(&headingBand);
        common(h, QStringLiteral("Lt_H%1").arg(n));
        h->setFont(headingFont);
        h->setFontColor(d.headingFontColor);
        h->color = d.headingColor;
        if (n == 0) {
            h->setBounds(0, 0, bandWidth, 17);
            // The full-width heading is framed only when the heading band has height.
            const LineStyle frame = headingBand.height() > 0 ? LineStyle::Single : LineStyle::None;
            h->lineTop = h->lineBottom = h->lineLeft = h->lineRight = frame;
        } else {
            const int i = n - 1;
            // A column that the fit has no entry for is placed at 0 with width 32.
            h->setBounds(fit.lefts.value(i, 0), 0, fit.widths.value(i, 32), 17);
            h->lineTop = h->lineBottom = LineStyle::Single;
            // Title n belongs to the following column, so the half divider is dropped before a
            // column with an empty title as well as after the last column.
            const bool last = n == d.columnCount || d.titleNames.value(n).isEmpty();
            h->lineRight = last ? LineStyle::None : LineStyle::Half;
            h->alignment = d.titleAlign(i);
            h->text = d.titleNames.value(i);
        }
        h->setEnabled(headerShown);
        items.headings << h;

        auto* v = new ReportItem(&detail);
        common(v, QStringLiteral("Lt_F%1").arg(n));
        v->setFont(valueFont);
        v->setFontColor(Qt::black);
        v->color = Qt::white;
        if (n == 0) {
            v->setBounds(0, 0, bandWidth, rowHeight);
        } else {
            const int i = n - 1;
            v->setBounds(fit.lefts.value(i, 0), 0, fit.widths.value(i, 32), rowHeight);
            v->alignment = d.valueAlign(i);
        }
        items.values << v;
    }
    return items;
}

void FreeColumnItems(ReportBand& headingBand, GridBand& detail)
{
    // Value items live on the grid's cell panel, not on the grid itself.
    for (ReportNode* holder : {static_cast<ReportNode*>(&headingBand), static_cast<ReportNode*>(&detail.cellPanel())}) {
        // The loop walks this copy, taken before any delete, and removes only item nodes with
        // either name prefix.
        const std::vector<ReportNode*> kids = holder->children();
        for (ReportNode* c : kids)
            if (c->kind() == ReportNode::Kind::Item
                && (c->objectName().startsWith(QLatin1String("Lt_H")) || c->objectName().startsWith(QLatin1String("Lt_F"))))
                delete c;
    }
}

} // namespace reports

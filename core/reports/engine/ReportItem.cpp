/*
 * Draws report items onto a canvas. ReportItem::print scales the item's page-pixel rectangle to
 * device pixels, fills it unless transparent, draws the text that displayText yields, then draws
 * each border and diagonal whose style is not None. displayText sends text made only of ASCII
 * digits, signs and points through FormatNumberPicture, and any other text through ApplyEditMask.
 * LineWidth turns a line style into a pen width at the print scale.
 */
#include "core/reports/engine/ReportItem.h"

#include "core/text/Mask.h"

#include <cmath>

namespace reports {
namespace {

// Truncates toward zero, so 7.5 gives 7 and -1.5 gives -1; every scaled coordinate and pen width
// below goes through it.
int Trunc(double v) { return int(std::trunc(v)); }

} // namespace

ReportElement::ReportElement(ReportNode* parent) : ReportNode(Kind::Item)
{
    // Default size of 65 by 17 page pixels, set while no parent is attached, so no parent layout
    // is requested yet.
    setBounds(0, 0, 65, 17);
    // setParent applies the kind rules: an item may only go onto a panel, and one put on a grid
    // band lands in that band's cell; otherwise ReportError leaves this constructor.
    setParent(parent);
}

void ReportElement::print(ReportCanvas&, const PageRect&, PrintStatus, const Scale&) {}

ReportItem::ReportItem(ReportNode* parent) : ReportElement(parent) {}

void ReportItem::setHMargin(int v)
{
    if (v >= -255 && v <= 255)
        hMargin_ = v;
}

void ReportItem::setVMargin(int v)
{
    if (v >= -255 && v <= 255)
        vMargin_ = v;
}

int LineWidth(LineStyle style, double scale)
{
    // At scale 6.25 Single gives Trunc(7.5) = 7, Half Trunc(3.125) = 3 and Double Trunc(12.5) =
    // 12; at scale 1 Half truncates to 0.
    switch (style) {
    case LineStyle::Single: return Trunc(1.2 * scale);
    case LineStyle::Half: return Trunc(scale / 2);
    case LineStyle::Double: return Trunc(2 * scale);
    case LineStyle::None: break;
    }
    return 0;
}

QString ApplyEditMask(const QString& mask, const QString& text)
{
    // Only the picture counts: the parts after ";" say how the text is kept.
    const QString picture = mask.section(QLatin1Char(';'), 0, 0);
    QString out;
    qsizetype ti = 0;
    int caseMode = 0; // 1 upper, -1 lower
    // Trace: picture ">LL-000" with text "ab123" gives "AB-123"; '>' switches to upper case, each
    // placeholder takes the next text character and '-' is copied as a literal.
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar m = picture[i];
        switch (m.unicode()) {
        case '!':
            continue;
        case '>':
            caseMode = 1;
            continue;
        case '<':
            // '<' alone switches to lower case; the pair "<>" turns case conversion off, and both
            // characters are consumed.
            caseMode = (i + 1 < picture.size() && picture[i + 1] == QLatin1Char('>')) ? 0 : -1;
            if (caseMode == 0)
                ++i;
            continue;
        case '\\':
            // The character after a backslash is written as a literal, even a placeholder letter;
            // a backslash at the very end is dropped.
            if (i + 1 < picture.size())
                out += picture[++i];
            continue;
        case 'L': case 'l': case 'A': case 'a': case 'C': case 'c': case '0': case '9': case '#': {
            // Once the text runs out, each remaining placeholder yields a space; text characters
            // beyond the last placeholder are never written.
            QChar c = ti < text.size() ? text[ti++] : QLatin1Char(' ');
            if (caseMode > 0)
                c = c.toUpper();
            else if (caseMode < 0)
                c = c.toLower();
            out += c;
            continue;
        }
        default:
            out += m;
        }
    }
    return out;
}

QString ReportItem::displayText() const
{
    if (displayMask.isEmpty() || text.isEmpty())
        return text;
    bool numeric = true;
    for (QChar c : text)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('+') && c != QLatin1Char('-')
            && c != QLatin1Char('.'))
            numeric = false;
    if (numeric) {
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (ok)
            return FormatNumberPicture(displayMask, v);
    }
    return ApplyEditMask(displayMask, text);
}

void ReportItem::print(ReportCanvas& canvas, const PageRect& rect, PrintStatus status, const Scale& scale)
{
    // Page pixels to device pixels with right and bottom taken one pixel in: rect (10,10,75,27) at
    // scale 2 gives R = (20,20,148,52).
    const PageRect R{Trunc(rect.left * scale.x), Trunc(rect.top * scale.y),
                     Trunc((rect.right - 1) * scale.x), Trunc((rect.bottom - 1) * scale.y)};
    if (!transparent)
        canvas.fillRect(R, color);

    // Text is drawn only for Normal; LineOnly keeps the fill and the lines, EndNow keeps only the
    // fill.
    if (status == PrintStatus::Normal) {
        const QString shown = displayText();
        if (!shown.isEmpty()) {
            const QFont f = font();
            const int H = canvas.lineHeight(f);
            int flags = wordWrap ? int(Qt::TextWordWrap) : int(Qt::TextSingleLine);
            flags |= alignment == TextAlign::Right ? Qt::AlignRight
                   : alignment == TextAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft;
            flags |= Qt::AlignTop;
            const int hm = Trunc(hMargin_ * scale.x);
            const int vm = Trunc(vMargin_ * scale.y);
            // Height used for vertical placement: for wrapped text it is measured over the width
            // left after the margin, otherwise it is one line height.
            const int measured = wordWrap ? canvas.textHeight(f, R.width() - hm, flags, shown) : H;
            PageRect T = R;
            // The horizontal margin applies only on the aligned side; centred text gets none.
            if (alignment == TextAlign::Left)
                T.left += hm;
            else if (alignment == TextAlign::Right)
                T.right -= hm;
            switch (layout) {
            case TextLayout::Top: T.top += vm; break;
            // Bottom keeps vm below the text block; Center ignores vm and splits the spare height
            // equally, rounding toward zero.
            case TextLayout::Bottom: T.top = R.bottom - vm - measured; break;
            case TextLayout::Center: T.top += (R.bottom - R.top - measured) / 2; break;
            }
            canvas.drawText(T, flags, shown, f, fontColor());
        }
    }

    if (status == PrintStatus::EndNow)
        return;
    // Borders sit one scaled pixel outside R on the left and top: at scale 2 the top line runs at
    // R.top - 2.
    const int ox = Trunc(scale.x);
    const int oy = Trunc(scale.y);
    // Pen width uses the scale across the line's direction; both diagonals use scale.y.
    auto line = [&](LineStyle style, double s, QPoint a, QPoint b) {
        if (style != LineStyle::None)
            canvas.drawLine(a, b, lineColor, LineWidth(style, s));
    };
    line(lineTop, scale.y, {R.left - ox, R.top - oy}, {R.right, R.top - oy});
    line(lineLeft, scale.x, {R.left - ox, R.top - oy}, {R.left - ox, R.bottom});
    line(lineRight, scale.x, {R.right, R.top - oy}, {R.right, R.bottom});
    line(lineBottom, scale.y, {R.left - ox, R.bottom}, {R.right, R.bottom});
    line(lineDown, scale.y, {R.left - ox, R.top}, {R.right, R.bottom});
    line(lineUp, scale.y, {R.right - ox, R.top}, {R.left, R.bottom});
}

} // namespace reports

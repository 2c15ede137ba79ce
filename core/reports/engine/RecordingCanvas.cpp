/*
 * Records every drawing call as an Op, in order, so a test can read back pages, fills, texts and
 * lines. Measuring goes through a 1x1 image given the canvas's resolution, so font metrics match
 * that device.
 */
#include "core/reports/engine/RecordingCanvas.h"

#include <QFontMetrics>

namespace reports {

RecordingCanvas::RecordingCanvas(int dpiX, int dpiY)
    : dpiX_(dpiX), dpiY_(dpiY), device_(1, 1, QImage::Format_RGB32)
{
    // Dots per metre are dots per inch divided by 0.0254: 96 dpi gives 3780.
    device_.setDotsPerMeterX(qRound(dpiX / 0.0254));
    device_.setDotsPerMeterY(qRound(dpiY / 0.0254));
}

QList<RecordingCanvas::Op> RecordingCanvas::opsOf(Op::Kind kind) const
{
    QList<Op> l;
    for (const Op& op : ops)
        if (op.kind == kind)
            l << op;
    return l;
}

QStringList RecordingCanvas::texts() const
{
    QStringList l;
    for (const Op& op : ops)
        if (op.kind == Op::Text)
            l << op.text;
    return l;
}

void RecordingCanvas::pageStarted(int pageNumber)
{
    // A page marker keeps its page number in the width field.
    Op op{Op::Page, {}, {}, {}, {}, pageNumber, 0, {}, {}};
    ops << op;
}

void RecordingCanvas::fillRect(const PageRect& r, const QColor& color)
{
    ops << Op{Op::Fill, r, {}, {}, color, 0, 0, {}, {}};
}

int RecordingCanvas::lineHeight(const QFont& font)
{
    return QFontMetrics(font, &device_).height();
}

int RecordingCanvas::textHeight(const QFont& font, int width, int flags, const QString& text)
{
    const QFontMetrics fm(font, &device_);
    if (!(flags & Qt::TextWordWrap))
        return fm.height();
    // Without word wrap the height is one line; with it, the text is laid out in the given width,
    // and a negative width is treated as 0.
    return fm.boundingRect(QRect(0, 0, qMax(width, 0), fm.height()), flags, text).height();
}

void RecordingCanvas::drawText(const PageRect& r, int flags, const QString& text, const QFont& font,
                               const QColor& color)
{
    ops << Op{Op::Text, r, {}, {}, color, 0, flags, PaperText(text), font};
}

void RecordingCanvas::drawLine(QPoint from, QPoint to, const QColor& color, int width)
{
    ops << Op{Op::Line, {}, from, to, color, width, 0, {}, {}};
}

} // namespace reports

/*
 * Provides the drawing surfaces. PainterCanvas forwards fills, text and lines to a QPainter and
 * caches the current font, its line height and the pen, so repeated calls do not reset them.
 * ImageCanvas pairs it with a white 96-dpi image whose painter is begun before the canvas uses it.
 */
#include "core/reports/engine/ReportCanvas.h"

#include <QFontMetrics>
#include <QPainter>

namespace reports {

QString PaperText(const QString& text)
{
    // Text without a backslash is returned as is; otherwise each backslash becomes U+00A5.
    if (!text.contains(QLatin1Char('\\')))
        return text;
    QString s = text;
    s.replace(QLatin1Char('\\'), QChar(0x00A5));
    return s;
}

PainterCanvas::PainterCanvas(QPainter& painter, int dpiX, int dpiY)
    : painter_(painter), dpiX_(dpiX), dpiY_(dpiY)
{
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setBrush(Qt::NoBrush);
}

void PainterCanvas::useFont(const QFont& font)
{
    // fontSet_ makes the first call set the painter even when the requested font equals the
    // default-constructed cached one.
    if (fontSet_ && font == font_)
        return;
    font_ = font;
    fontSet_ = true;
    painter_.setFont(font_);
    lineHeight_ = QFontMetrics(font_, painter_.device()).height();
}

void PainterCanvas::fillRect(const PageRect& r, const QColor& color)
{
    if (r.width() > 0 && r.height() > 0)
        painter_.fillRect(QRect(r.left, r.top, r.width(), r.height()), color);
}

int PainterCanvas::lineHeight(const QFont& font)
{
    useFont(font);
    return lineHeight_;
}

int PainterCanvas::textHeight(const QFont& font, int width, int flags, const QString& text)
{
    useFont(font);
    if (!(flags & Qt::TextWordWrap))
        return lineHeight_;
    return QFontMetrics(font_, painter_.device())
        .boundingRect(QRect(0, 0, qMax(width, 0), lineHeight_), flags, text)
        .height();
}

void PainterCanvas::drawText(const PageRect& r, int flags, const QString& text, const QFont& font,
                             const QColor& color)
{
    if (text.isEmpty() || r.width() <= 0 || r.height() <= 0)
        return;
    useFont(font);
    // Pen width -2 marks the plain text pen, so a later line of any width resets the pen; the
    // initial -1 means no pen has been set yet.
    if (penColor_ != color || penWidth_ != -2) {
        painter_.setPen(color);
        penColor_ = color;
        penWidth_ = -2;
    }
    painter_.drawText(QRect(r.left, r.top, r.width(), r.height()), flags, PaperText(text));
}

void PainterCanvas::drawLine(QPoint from, QPoint to, const QColor& color, int width)
{
    if (penColor_ != color || penWidth_ != width) {
        QPen pen(color, width);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        painter_.setPen(pen);
        penColor_ = color;
        penWidth_ = width;
    }
    painter_.drawLine(from, to);
}

namespace detail {

// Sizes are clamped to at least 1 pixel, and the painter is begun at once, so the surface is ready
// for drawing.
ImageSurface::ImageSurface(int width, int height)
    : image(qMax(width, 1), qMax(height, 1), QImage::Format_RGB32)
{
    image.setDotsPerMeterX(3780); // 96 dpi
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    painter.begin(&image);
}

} // namespace detail

// ImageSurface is the first base, so the image and its active painter exist before the
// PainterCanvas constructor sets its render hints.
ImageCanvas::ImageCanvas(int width, int height)
    : ImageSurface(width, height), PainterCanvas(ImageSurface::painter, 96, 96)
{
}

} // namespace reports

// The surface a report page is drawn on. The engine lays pages out in 96-dpi
// page pixels and hands the canvas device pixels; fonts are given in points,
// so each device sizes them for its own resolution.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QString>

#include <memory>


namespace reports {

// A rectangle as left, top, right and bottom; right and bottom lie just
// outside it.
struct PageRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    PageRect translated(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    bool operator==(const PageRect&) const = default;
};

class ReportCanvas {
public:
    virtual ~ReportCanvas() = default;
    // Logical dots per inch of the device; 0 when unknown.
    virtual int dpiX() const = 0;
    virtual int dpiY() const = 0;
    // A page begins on this canvas (its 1-based number in the job or preview).
    virtual void pageStarted(int /*pageNumber*/) {}
    virtual void fillRect(const PageRect& r, const QColor& color) = 0;
    // Height of one line of text in FONT on the device.
    virtual int lineHeight(const QFont& font) = 0;
    // Height of TEXT laid out with FLAGS (Qt::AlignmentFlag | Qt::TextFlag)
    // in WIDTH device pixels.
    virtual int textHeight(const QFont& font, int width, int flags, const QString& text) = 0;
    // TEXT in R with FLAGS, clipped to R.
    virtual void drawText(const PageRect& r, int flags, const QString& text, const QFont& font,
                          const QColor& color) = 0;
    // A line from FROM to TO; width 0 is the device's thinnest line.
    virtual void drawLine(QPoint from, QPoint to, const QColor& color, int width) = 0;
};

// Receives the pages that lie outside the page range: nothing is kept.
class NullCanvas final : public ReportCanvas {
public:
    int dpiX() const override { return 96; }
    int dpiY() const override { return 96; }
    void fillRect(const PageRect&, const QColor&) override {}
    int lineHeight(const QFont&) override { return 0; }
    int textHeight(const QFont&, int, int, const QString&) override { return 0; }
    void drawText(const PageRect&, int, const QString&, const QFont&, const QColor&) override {}
    void drawLine(QPoint, QPoint, const QColor&, int) override {}
};

// Draws with a painter that is active on its device (an image, a printer, a
// PDF writer). The font and its metrics are kept between calls, since a
// page draws the same few fonts hundreds of times.
class PainterCanvas : public ReportCanvas {
public:
    PainterCanvas(QPainter& painter, int dpiX, int dpiY);
    int dpiX() const override { return dpiX_; }
    int dpiY() const override { return dpiY_; }
    void fillRect(const PageRect& r, const QColor& color) override;
    int lineHeight(const QFont& font) override;
    int textHeight(const QFont& font, int width, int flags, const QString& text) override;
    void drawText(const PageRect& r, int flags, const QString& text, const QFont& font,
                  const QColor& color) override;
    void drawLine(QPoint from, QPoint to, const QColor& color, int width) override;

private:
    void useFont(const QFont& font);
    QPainter& painter_;
    int dpiX_, dpiY_;
    QFont font_;
    bool fontSet_ = false;
    int lineHeight_ = 0;
    QColor penColor_;
    int penWidth_ = -1;
};

namespace detail {
struct ImageSurface {
    ImageSurface(int width, int height);
    QImage image;
    QPainter painter;
};
} // namespace detail

// A 96-dpi image of one page, for the preview.
class ImageCanvas : private detail::ImageSurface, public PainterCanvas {
public:
    ImageCanvas(int width, int height);
    const QImage& image() const { return ImageSurface::image; }
};

// Text as it goes onto paper: the yen sign that masks write as byte 0x5C.
QString PaperText(const QString& text);

} // namespace reports

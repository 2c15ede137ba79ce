// A canvas that keeps every drawing call, for tests: what a page drew, where,
// in which font and with which pen. Text is measured as on a device of the
// given resolution.
#pragma once

#include "core/reports/engine/ReportCanvas.h"

#include <QList>

namespace reports {

class RecordingCanvas : public ReportCanvas {
public:
    struct Op {
        enum Kind { Page, Fill, Text, Line } kind;
        PageRect rect;          // Fill, Text
        QPoint from, to;        // Line
        QColor color;
        int width = 0;          // Line: pen width; Page: page number
        int flags = 0;          // Text
        QString text;           // Text, as drawn on paper
        QFont font;             // Text
    };

    explicit RecordingCanvas(int dpiX = 96, int dpiY = 96);
    QList<Op> ops;
    QList<Op> opsOf(Op::Kind kind) const;
    QStringList texts() const;

    int dpiX() const override { return dpiX_; }
    int dpiY() const override { return dpiY_; }
    void pageStarted(int pageNumber) override;
    void fillRect(const PageRect& r, const QColor& color) override;
    int lineHeight(const QFont& font) override;
    int textHeight(const QFont& font, int width, int flags, const QString& text) override;
    void drawText(const PageRect& r, int flags, const QString& text, const QFont& font,
                  const QColor& color) override;
    void drawLine(QPoint from, QPoint to, const QColor& color, int width) override;

private:
    int dpiX_, dpiY_;
    QImage device_; // measures fonts at the canvas's resolution
};

} // namespace reports

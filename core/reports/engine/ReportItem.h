// The items placed on report panels: text boxes with a display mask,
// alignment, margins, four border lines and two diagonals.
#pragma once

#include "core/reports/engine/ReportNode.h"

namespace reports {

// Base of the items placed on panels.
class ReportElement : public ReportNode {
public:
    virtual void print(ReportCanvas& canvas, const PageRect& rect, PrintStatus status, const Scale& scale);

protected:
    explicit ReportElement(ReportNode* parent);
};

// A text box with a display mask, alignment, margins, four border lines and
// two diagonals.
class ReportItem : public ReportElement {
public:
    explicit ReportItem(ReportNode* parent = nullptr);

    QString text;
    QString displayMask;
    TextAlign alignment = TextAlign::Left;
    TextLayout layout = TextLayout::Top;
    bool wordWrap = false;
    QColor color = Qt::white;
    bool transparent = true;
    QColor lineColor = Qt::black;
    LineStyle lineTop = LineStyle::None, lineLeft = LineStyle::None, lineRight = LineStyle::None,
              lineBottom = LineStyle::None;
    LineStyle lineDown = LineStyle::None; // left top to right bottom
    LineStyle lineUp = LineStyle::None;   // right top to left bottom

    int hMargin() const { return hMargin_; }
    int vMargin() const { return vMargin_; }
    // Values outside -255..255 are ignored.
    void setHMargin(int v);
    void setVMargin(int v);

    // The text as drawn: the mask applied to a number or as an edit mask.
    QString displayText() const;
    void print(ReportCanvas& canvas, const PageRect& rect, PrintStatus status, const Scale& scale) override;

private:
    int hMargin_ = 2, vMargin_ = 2;
};

// Pen width of a line style at a scale; 0 is the device's thinnest line.
int LineWidth(LineStyle style, double scale);
// A text through an edit mask: placeholders take the text's characters in
// turn, literals are written as they stand.
QString ApplyEditMask(const QString& mask, const QString& text);

} // namespace reports

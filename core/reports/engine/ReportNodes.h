// The parts of a report page: bands (panels aligned inside the page's
// margins), grid bands that repeat one cell layout, and the text items that
// sit on them. Plain objects, never shown: a page is only ever drawn on a
// canvas. A node owns its children and deletes them with itself.
#pragma once

#include "core/reports/engine/ReportCanvas.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>
#include <vector>

namespace reports {

enum class PrintStatus { Normal, LineOnly, EndNow };
enum class BandAlign { None, Top, Left, Right, Bottom, Client };
// Only Vertical walks the grid column by column.
enum class PrintDirection { Horizontal, Vertical, HorizontalToo };
enum class LineStyle { None, Single, Half, Double };
enum class TextLayout { Top, Center, Bottom };
enum class TextAlign { Left, Right, Center };

// Factors from 96-dpi page pixels to device pixels.
struct Scale {
    double x = 1.0, y = 1.0;
};

class ReportPanel;
class GridBand;

class ReportNode {
public:
    enum class Kind { Page, Frame, Band, Grid, Cell, CellTemplate, Item };

    virtual ~ReportNode();
    ReportNode(const ReportNode&) = delete;
    ReportNode& operator=(const ReportNode&) = delete;

    Kind kind() const { return kind_; }
    bool isPanel() const { return kind_ == Kind::Band || kind_ == Kind::Grid || kind_ == Kind::Cell
                                  || kind_ == Kind::CellTemplate; }
    const QString& objectName() const { return name_; }
    void setObjectName(const QString& name) { name_ = name; }

    ReportNode* parent() const { return parent_; }
    // Moves the node under NEWPARENT (or none). Throws ReportError, and keeps
    // the old parent, when the new one is not allowed for this kind.
    void setParent(ReportNode* newParent);
    const std::vector<ReportNode*>& children() const { return children_; }
    ReportNode* findChild(const QString& name) const; // at any depth

    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    PageRect bounds() const { return {left_, top_, left_ + width_, top_ + height_}; }
    virtual void setBounds(int left, int top, int width, int height);
    void setLeft(int v) { setBounds(v, top_, width_, height_); }
    void setTop(int v) { setBounds(left_, v, width_, height_); }
    void setWidth(int v) { setBounds(left_, top_, v, height_); }
    void setHeight(int v) { setBounds(left_, top_, width_, v); }

    bool enabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }

    // The font and its colour: the node's own, or its parent's while
    // parentFont() holds.
    QFont font() const;
    QColor fontColor() const;
    void setFont(const QFont& font);
    void setFontColor(const QColor& color);
    bool parentFont() const { return parentFont_; }
    void setParentFont(bool p) { parentFont_ = p; }

    BandAlign align() const { return align_; }

protected:
    explicit ReportNode(Kind kind);
    // Lays out the aligned panels among the children inside the client area.
    virtual void alignChildren();
    virtual PageRect clientArea() const { return {0, 0, width_, height_}; }
    // The node a child of this kind really goes to.
    virtual ReportNode* adoptingNode(Kind) { return this; }
    void requestAlign();
    void setAlignValue(BandAlign a);

private:
    void checkParent(ReportNode*& target) const;
    Kind kind_;
    QString name_;
    ReportNode* parent_ = nullptr;
    std::vector<ReportNode*> children_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool enabled_ = true;
    bool aligning_ = false;
    QFont font_;
    QColor fontColor_ = Qt::black;
    bool parentFont_ = true;
    BandAlign align_ = BandAlign::None;
};

// A plain holder, like a form: the place where cell templates are kept.
class ReportFrame : public ReportNode {
public:
    ReportFrame() : ReportNode(Kind::Frame) {}
};

using BeforePrintHandler = std::function<void(ReportPanel& sender, const PageRect& rect, PrintStatus& status)>;
using AfterPrintHandler = std::function<void(ReportPanel& sender)>;
using PrintCellHandler = std::function<void(GridBand& sender, int col, int row, const PageRect& rect,
                                            PrintStatus& status)>;

// Base of every report panel.
class ReportPanel : public ReportNode {
public:
    virtual void print(ReportCanvas& canvas, const PageRect& rect, const Scale& scale);
    BeforePrintHandler beforePrint;
    AfterPrintHandler afterPrint;

protected:
    explicit ReportPanel(Kind kind);
};

// A band: prints its items and nested bands between its two events.
class ReportBand : public ReportPanel {
public:
    explicit ReportBand(ReportNode* parent = nullptr);
    void setAlign(BandAlign a) { setAlignValue(a == BandAlign::None ? BandAlign::Client : a); }
    void print(ReportCanvas& canvas, const PageRect& rect, const Scale& scale) override;
};

class GridBand;

// The one cell layout of a grid band, filling its first cell.
class CellPanel : public ReportPanel {
public:
    GridBand* grid() const { return grid_; }

protected:
    friend class GridBand;
    CellPanel(Kind kind, GridBand* grid);
    GridBand* grid_ = nullptr;
};

// A cell layout kept outside the page and printed in a grid band's cells in
// place of its own cell panel.
class CellTemplate : public CellPanel {
public:
    explicit CellTemplate(ReportNode* parent = nullptr);
    ~CellTemplate() override;
    GridBand* gridBand() const { return linked_; }
    // Links the template to GRID (or none), taking the grid's cell size.
    void setGridBand(GridBand* grid);

private:
    friend class GridBand;
    GridBand* linked_ = nullptr;
};

// Repeats its cell layout ColCount x RowCount times.
class GridBand : public ReportPanel {
public:
    explicit GridBand(ReportNode* parent = nullptr);
    ~GridBand() override;
    void setAlign(BandAlign a) { setAlignValue(a == BandAlign::None ? BandAlign::Client : a); }

    int colCount() const { return colCount_; }
    int rowCount() const { return rowCount_; }
    // Throws ReportError when a cell would be narrower (lower) than 10 pixels.
    void setColCount(int n);
    void setRowCount(int n);
    PrintDirection printDirection = PrintDirection::Horizontal;

    CellPanel& cellPanel() { return *cell_; }
    // The panel printed in each cell instead of the cell panel.
    void setPrintPanel(CellTemplate* panel) { printPanel_ = panel; }
    CellTemplate* printPanel() const { return printPanel_; }
    const std::vector<CellTemplate*>& linkedTemplates() const { return templates_; }

    PrintCellHandler onPrintCell;
    void print(ReportCanvas& canvas, const PageRect& rect, const Scale& scale) override;

protected:
    void alignChildren() override;
    ReportNode* adoptingNode(Kind k) override;

private:
    friend class CellTemplate;
    CellPanel* cell_ = nullptr;
    CellTemplate* printPanel_ = nullptr;
    std::vector<CellTemplate*> templates_;
    int colCount_ = 1, rowCount_ = 1;
};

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

// The parts a report page is made of: nodes that own their children and are
// laid out in 96-dpi page pixels. Plain objects, never shown: a page is only
// ever drawn on a canvas. A node deletes its children with itself.
#pragma once

#include "core/reports/engine/ReportCanvas.h"

#include <QColor>
#include <QFont>
#include <QString>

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

    // The font and its colour: the node's own, or its parent's while the
    // parent font is on (setParentFont; on until a font or colour is set).
    QFont font() const;
    QColor fontColor() const;
    void setFont(const QFont& font);
    void setFontColor(const QColor& color);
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

} // namespace reports

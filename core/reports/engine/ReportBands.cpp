/*
 * Runs the print pass over a panel tree. A band raises beforePrint, prints each enabled child at
 * its bounds offset by the band's top-left, then raises afterPrint. A grid band repeats one cell
 * layout across colCount by rowCount cells, raising onPrintCell for each cell and printing its
 * cell panel or a linked CellTemplate. Linking or unlinking from either side keeps the grid's
 * template list and print panel consistent.
 */
#include "core/reports/engine/ReportBands.h"

#include "core/reports/engine/ReportError.h"
#include "core/reports/engine/ReportItem.h"

#include <algorithm>

namespace reports {

ReportPanel::ReportPanel(Kind kind) : ReportNode(kind)
{
    setBounds(0, 0, 185, 100);
}

void ReportPanel::print(ReportCanvas&, const PageRect&, const Scale&) {}

ReportBand::ReportBand(ReportNode* parent) : ReportPanel(Kind::Band)
{
    setAlignValue(BandAlign::Top);
    setParent(parent);
}

void ReportBand::print(ReportCanvas& canvas, const PageRect& rect, const Scale& scale)
{
    PrintStatus status = PrintStatus::Normal;
    if (beforePrint)
        beforePrint(*this, rect, status);
    // EndNow from beforePrint skips the children and afterPrint as well.
    if (status == PrintStatus::EndNow)
        return;
    // A handler may add or remove children: walk a copy.
    const std::vector<ReportNode*> kids = children();
    for (ReportNode* c : kids) {
        if (!c->enabled())
            continue;
        const PageRect r = c->bounds().translated(rect.left, rect.top);
        if (c->kind() == Kind::Item)
            static_cast<ReportElement*>(c)->print(canvas, r, status, scale);
        else if (c->isPanel())
            static_cast<ReportPanel*>(c)->print(canvas, r, scale);
    }
    if (afterPrint)
        afterPrint(*this);
}

CellPanel::CellPanel(Kind kind, GridBand* grid) : ReportPanel(kind), grid_(grid) {}

CellTemplate::CellTemplate(ReportNode* parent) : CellPanel(Kind::CellTemplate, nullptr)
{
    setEnabled(true);
    setParent(parent);
}

CellTemplate::~CellTemplate()
{
    setGridBand(nullptr);
}

// Unlinking removes this template from the old grid's list and clears that grid's print panel if
// it was this template, so the old grid no longer prints it.
void CellTemplate::setGridBand(GridBand* grid)
{
    if (grid == linked_)
        return;
    if (linked_) {
        auto& l = linked_->templates_;
        l.erase(std::remove(l.begin(), l.end(), this), l.end());
        if (linked_->printPanel_ == this)
            linked_->printPanel_ = nullptr;
    }
    linked_ = grid;
    if (grid) {
        if (std::find(grid->templates_.begin(), grid->templates_.end(), this) == grid->templates_.end())
            grid->templates_.push_back(this);
        // A newly linked template takes the grid's current cell size; alignChildren keeps it in
        // step afterwards.
        setBounds(left(), top(), grid->cell_->width(), grid->cell_->height());
    }
}

GridBand::GridBand(ReportNode* parent) : ReportPanel(Kind::Grid)
{
    cell_ = new CellPanel(Kind::Cell, this);
    cell_->setParent(this);
    setAlignValue(BandAlign::Top);
    alignChildren();
    setParent(parent);
}

GridBand::~GridBand()
{
    // Each setGridBand(nullptr) erases the last entry, so the loop ends with templates_ empty.
    while (!templates_.empty())
        templates_.back()->setGridBand(nullptr);
}

ReportNode* GridBand::adoptingNode(Kind)
{
    // Every node kind is adopted by the cell panel, not by the grid itself.
    return cell_;
}

void GridBand::alignChildren()
{
    if (!cell_)
        return;
    PageRect r = clientArea();
    // The cell is the client area divided by the counts: width 300 with 3 columns gives cells 100
    // wide.
    if (colCount_ > 1)
        r.right = r.left + width() / colCount_;
    if (rowCount_ > 1)
        r.bottom = r.top + height() / rowCount_;
    cell_->setBounds(r.left, r.top, r.width(), r.height());
    for (CellTemplate* t : templates_)
        if (t->width() != cell_->width() || t->height() != cell_->height())
            t->setBounds(t->left(), t->top(), cell_->width(), cell_->height());
}

void GridBand::setColCount(int n)
{
    if (n == colCount_)
        return;
    // A rejected count throws before any change. Width 185 allows up to 18 columns (185/18 is 10),
    // while 19 gives 9 and throws.
    if (n <= 0 || width() / n < 10)
        throw ReportError(QStringLiteral("列数が有効範囲を超えています．"));
    colCount_ = n;
    alignChildren();
}

void GridBand::setRowCount(int n)
{
    if (n == rowCount_)
        return;
    if (n <= 0 || height() / n < 10)
        throw ReportError(QStringLiteral("行数が有効範囲を超えています．"));
    rowCount_ = n;
    alignChildren();
}

void GridBand::print(ReportCanvas& canvas, const PageRect& rect, const Scale& scale)
{
    PrintStatus status = PrintStatus::Normal;
    if (beforePrint)
        beforePrint(*this, rect, status);
    if (status == PrintStatus::EndNow)
        return;
    const int cells = colCount_ * rowCount_;
    for (int k = 0; k < cells; ++k) {
        // Horizontal fills rows first and Vertical fills columns first. With 3 columns and 2 rows,
        // k 4 is column 1, row 1 horizontally and column 2, row 0 vertically.
        const bool byColumn = printDirection == PrintDirection::Vertical;
        const int col = byColumn ? k / rowCount_ : k % colCount_;
        const int row = byColumn ? k % rowCount_ : k / colCount_;
        const int l = rect.left + int(qint64(col) * width() / colCount_);
        const int t = rect.top + int(qint64(row) * height() / rowCount_);
        const PageRect cellRect{l, t, l + cell_->width(), t + cell_->height()};
        // Status is reset for each cell, so EndNow from onPrintCell or the panel's beforePrint
        // skips only this cell.
        status = PrintStatus::Normal;
        if (onPrintCell)
            onPrintCell(*this, col, row, cellRect, status);
        if (status == PrintStatus::EndNow)
            continue;
        CellPanel* p = printPanel_ ? static_cast<CellPanel*>(printPanel_) : cell_;
        if (p->beforePrint)
            p->beforePrint(*p, cellRect, status);
        if (status == PrintStatus::EndNow)
            continue;
        const std::vector<ReportNode*> kids = p->children();
        for (ReportNode* c : kids) {
            if (!c->enabled())
                continue;
            const PageRect r = c->bounds().translated(cellRect.left, cellRect.top);
            // Among panel children, only those of kind Band are printed here.
            if (c->kind() == Kind::Item)
                static_cast<ReportElement*>(c)->print(canvas, r, status, scale);
            else if (c->kind() == Kind::Band)
                static_cast<ReportPanel*>(c)->print(canvas, r, scale);
        }
        if (p->afterPrint)
            p->afterPrint(*p);
    }
    if (afterPrint)
        afterPrint(*this);
}

} // namespace reports

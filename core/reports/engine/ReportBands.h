// Report panels: bands aligned inside the page's margins, and grid bands
// that repeat one cell layout, which is how a page prints its rows.
#pragma once

#include "core/reports/engine/ReportNode.h"

#include <functional>

namespace reports {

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

} // namespace reports

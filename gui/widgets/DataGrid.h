// The program's data grid: a table view over any item model with a few
// additions the list windows rely on. It can hide its vertical scroll bar,
// keep leftmost columns fixed (not scrolled, not reached by Tab, not
// selectable unless FixedColsEdit), highlight the whole current row, and
// scrolls exactly one row per wheel notch without moving the current row.
//
// Counts of fixed columns are grid columns: with the indicator shown (the
// vertical header) it is grid column 0 and data column c is grid column c+1.
// The grid is "active" while it has a model with at least one column.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QTableView>

class DataGrid : public QTableView
{
    Q_OBJECT
    Q_PROPERTY(bool ScrollBarNonDisplay READ ScrollBarNonDisplay WRITE SetScrollBarNonDisplay)
    Q_PROPERTY(int FixedCols READ FixedCols WRITE SetFixedCols)
    Q_PROPERTY(bool FixedColsEdit READ FixedColsEdit WRITE SetFixedColsEdit)
    Q_PROPERTY(bool AsRowSelect READ AsRowSelect WRITE SetAsRowSelect)

public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setModel(QAbstractItemModel* model) override;
    void setSelectionModel(QItemSelectionModel* selectionModel) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // Vertical scroll bar never shown; the wheel still scrolls.
    bool ScrollBarNonDisplay() const { return scrollBarNonDisplay_; }
    void SetScrollBarNonDisplay(bool value);

    // The fixed count in effect (indicator included); RequestedFixedCols is
    // the count last given to SetFixedCols.
    int FixedCols() const { return appliedFixed_; }
    int RequestedFixedCols() const { return requestedFixed_; }
    virtual void SetFixedCols(int value);
    // Makes N grid columns fixed, at least the indicator and at most all but
    // the last grid column.
    virtual void ApplyFixedCols(int n);

    bool FixedColsEdit() const { return fixedColsEdit_; }
    void SetFixedColsEdit(bool value) { fixedColsEdit_ = value; }

    // Setting it removes the editing option for good.
    bool AsRowSelect() const { return asRowSelect_; }
    void SetAsRowSelect(bool value);

    void SetIndicatorVisible(bool visible);
    int IndicatorCount() const { return indicator_ ? 1 : 0; }

    // Editing happens only with the editing option on and not read-only.
    bool EditingOption() const { return editingOption_; }
    void SetReadOnly(bool readOnly);

    // Column captions are the model's horizontal header data.
    QString ColumnTitle(int column) const;

    // Whether Tab stops on data column COLUMN: its own flag, and never while
    // the column is fixed.
    bool ColumnTabStop(int column) const;
    void SetColumnTabStop(int column, bool tabStop);

    // Columns widen to hold their heading and every value in the fonts they
    // are drawn in, with the style's margins; a width given by
    // setColumnWidth is kept when it is wider. Holds across every refill of
    // the model; only the user's dragging may make a column narrower.
    void SetFitsText(bool on);
    // The width data column COLUMN needs for that; 0 while not fitting.
    int TextWidth(int column) const { return fitText_ ? textWidths_.value(column) : 0; }

    // The width that shows every column without scrolling: indicator,
    // columns, frame and a shown vertical scroll bar.
    int ContentsWidth() const;

    // Title look of the header and of the requested fixed columns: the
    // grid's font, and the button colour until a colour is set.
    QFont TitleFont() const { return font(); }
    QColor TitleColor() const;
    void SetTitleColor(const QColor& color);

    bool IsLinkActive() const { return linkActive_; }
    // Data columns currently kept in place at the left.
    int FixedDataColumns() const;
    // Data columns drawn in title style: those the requested count fixes.
    bool IsTitleStyleColumn(int column) const;

    // May grid cell (gridCol, row) become current? With FixedColsEdit it
    // unfixes or re-fixes columns as a side effect.
    virtual bool SelectCell(int gridCol, int row);
    // Whether a cell is drawn highlighted, given the selection's answer.
    virtual bool HighlightCell(const QModelIndex& index, bool selected) const;
    // The data column the current cell was last in (-1 before any): rows
    // read again put the current cell back in it.
    int LastColumn() const { return lastColumn_; }
    // Re-applies the fixed counts after the columns changed.
    virtual void LayoutChanged();

    // The overlay that shows the fixed data columns (hidden when none).
    QTableView* FrozenView() const { return frozen_; }

protected:
    virtual void LinkActive(bool active);

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void updateGeometries() override;

private:
    int DataColumnCount() const;
    int GridColumnCount() const { return DataColumnCount() + IndicatorCount(); }
    int GridColumn(int dataColumn) const { return dataColumn + IndicatorCount(); }
    bool HasOpenData() const { return DataColumnCount() > 0; }
    bool RefusedByFixing(int dataColumn) const;
    QModelIndex FirstFreeIndex(int row) const;
    QModelIndex TabTarget(bool forward) const;
    void SetBaseFixed(int n);
    void TryMakeCurrent(const QModelIndex& index);
    void OnStructureChanged();
    void OnModelGone();
    void ApplyEditTriggers();
    void EnsureCurrent();
    void ApplyRowHeight();
    void SyncFrozen();
    void UpdateFrozenGeometry();
    int FrozenWidth() const;
    int CellTextWidth(const QModelIndex& index, const QFontMetricsF& fm) const;
    void MeasureCells(int firstRow, int lastRow, int firstCol, int lastCol);
    void MeasureHeadings(int first, int last);
    void RefitText();
    void WidenToText(int column);

    QTableView* frozen_ = nullptr;
    QList<QMetaObject::Connection> modelConnections_;
    QList<bool> tabStops_;          // own flag per data column
    QList<int> textWidths_;         // per data column, while fitting text
    QColor titleColor_;
    int requestedFixed_ = 0;
    int appliedFixed_ = 0;
    int baseFixed_ = 0;             // grid columns actually kept fixed
    int lastColumn_ = -1;           // column to return to after a reset
    bool scrollBarNonDisplay_ = false;
    bool fixedColsEdit_ = false;
    bool asRowSelect_ = false;
    bool indicator_ = true;
    bool editingOption_ = true;
    bool readOnly_ = false;
    bool linkActive_ = false;
    bool titleColorSet_ = false;
    bool syncingWidths_ = false;
    bool inSelectCell_ = false;
    bool fitText_ = false;
    bool userSizing_ = false;       // a header drag is under way
};

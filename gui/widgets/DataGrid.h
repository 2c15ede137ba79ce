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
    bool ScrollBarNonDisplay() const { return m_scrollBarNonDisplay; }
    void SetScrollBarNonDisplay(bool value);

    // The fixed count in effect (indicator included); RequestedFixedCols is
    // the count last given to SetFixedCols.
    int FixedCols() const { return m_appliedFixed; }
    int RequestedFixedCols() const { return m_requestedFixed; }
    virtual void SetFixedCols(int value);
    // Makes N grid columns fixed, at least the indicator and at most all but
    // the last grid column.
    virtual void ApplyFixedCols(int n);

    bool FixedColsEdit() const { return m_fixedColsEdit; }
    void SetFixedColsEdit(bool value) { m_fixedColsEdit = value; }

    // Setting it removes the editing option for good.
    bool AsRowSelect() const { return m_asRowSelect; }
    void SetAsRowSelect(bool value);

    bool indicatorVisible() const { return m_indicator; }
    void setIndicatorVisible(bool visible);
    int indicatorCount() const { return m_indicator ? 1 : 0; }

    // Editing happens only with the editing option on and not read-only.
    bool editingOption() const { return m_editingOption; }
    void setEditingOption(bool on);
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    // Column captions are the model's horizontal header data.
    QString columnTitle(int column) const;
    void setColumnTitle(int column, const QString& caption);

    // Whether Tab stops on data column COLUMN: its own flag, and never while
    // the column is fixed.
    bool columnTabStop(int column) const;
    void setColumnTabStop(int column, bool tabStop);

    // Columns widen to hold their heading and every value in the fonts they
    // are drawn in, with the style's margins; a width given by
    // setColumnWidth is kept when it is wider. Holds across every refill of
    // the model; only the user's dragging may make a column narrower.
    bool fitsText() const { return m_fitText; }
    void setFitsText(bool on);
    // The width data column COLUMN needs for that; 0 while not fitting.
    int textWidth(int column) const { return m_fitText ? m_textWidths.value(column) : 0; }

    // The width that shows every column without scrolling: indicator,
    // columns, frame and a shown vertical scroll bar.
    int contentsWidth() const;

    // Title look of the header and of the requested fixed columns; until set
    // they follow the grid's font and button colour.
    QFont titleFont() const;
    void setTitleFont(const QFont& font);
    QColor titleColor() const;
    void setTitleColor(const QColor& color);

    bool isLinkActive() const { return m_linkActive; }
    // Data columns currently kept in place at the left.
    int fixedDataColumns() const;
    // Data columns drawn in title style: those the requested count fixes.
    bool isTitleStyleColumn(int column) const;

    // May grid cell (gridCol, row) become current? With FixedColsEdit it
    // unfixes or re-fixes columns as a side effect.
    virtual bool SelectCell(int gridCol, int row);
    // Whether a cell is drawn highlighted, given the selection's answer.
    virtual bool HighlightCell(const QModelIndex& index, bool selected) const;
    // The data column the current cell was last in (-1 before any): rows
    // read again put the current cell back in it.
    int lastColumn() const { return m_lastColumn; }
    // Re-applies the fixed counts after the columns changed.
    virtual void LayoutChanged();

    // The overlay that shows the fixed data columns (hidden when none).
    QTableView* frozenView() const { return m_frozen; }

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
    int dataColumnCount() const;
    int gridColumnCount() const { return dataColumnCount() + indicatorCount(); }
    int gridColumn(int dataColumn) const { return dataColumn + indicatorCount(); }
    bool hasOpenData() const { return dataColumnCount() > 0; }
    bool refusedByFixing(int dataColumn) const;
    QModelIndex firstFreeIndex(int row) const;
    QModelIndex tabTarget(bool forward) const;
    void setBaseFixed(int n);
    void tryMakeCurrent(const QModelIndex& index);
    void onStructureChanged();
    void onModelGone();
    void applyEditTriggers();
    void ensureCurrent();
    void applyRowHeight();
    void syncFrozen();
    void updateFrozenGeometry();
    int frozenWidth() const;
    int cellTextWidth(const QModelIndex& index, const QFontMetricsF& fm) const;
    void measureCells(int firstRow, int lastRow, int firstCol, int lastCol);
    void measureHeadings(int first, int last);
    void refitText();
    void widenToText(int column);

    QTableView* m_frozen = nullptr;
    QList<QMetaObject::Connection> m_modelConnections;
    QList<bool> m_tabStops;          // own flag per data column
    QList<int> m_textWidths;         // per data column, while fitting text
    QFont m_titleFont;
    QColor m_titleColor;
    int m_requestedFixed = 0;
    int m_appliedFixed = 0;
    int m_baseFixed = 0;             // grid columns actually kept fixed
    int m_lastColumn = -1;           // column to return to after a reset
    bool m_scrollBarNonDisplay = false;
    bool m_fixedColsEdit = false;
    bool m_asRowSelect = false;
    bool m_indicator = true;
    bool m_editingOption = true;
    bool m_readOnly = false;
    bool m_linkActive = false;
    bool m_titleFontSet = false;
    bool m_titleColorSet = false;
    bool m_syncingWidths = false;
    bool m_inSelectCell = false;
    bool m_fitText = false;
    bool m_userSizing = false;       // a header drag is under way
};

/*
 * Exercises DataGrid's fixed columns, keyboard and mouse navigation, row-select and read-only
 * modes, painting, wheel and sideways scrolling, and text-fitting column widths against a
 * QStandardItemModel. GridFixture requests the fixed count before attaching the model, so the grid
 * must hold the request until columns exist. show() must run before anything that clicks, grabs
 * pixels or reads scroll bars. FixedCols counts the indicator column when it is visible, and
 * FixedDataColumns excludes it: with the indicator on, FixedCols 3 fixes data columns 0 and 1.
 * Fixed data columns are drawn by a separate view, FrozenView, which the helpers address directly.
 */
#include "gui/widgets/DataGrid.h"

#include "support/TestUtil.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using Cell = std::pair<int, int>; // row, data column

// A grid over a ROWS x COLS model whose cells read "r-c".
struct GridFixture
{
    QStandardItemModel model;
    DataGrid grid;

    // Passing 0 for fixedCols leaves the real request to a later SetFixedCols, which lets tests
    // cover requesting after the model too.
    GridFixture(int rows, int cols, bool indicator = true, int fixedCols = 0)
    {
        model.setRowCount(rows);
        model.setColumnCount(cols);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                model.setItem(r, c, new QStandardItem(QStringLiteral("%1-%2").arg(r).arg(c)));
        grid.SetIndicatorVisible(indicator);
        grid.SetFixedCols(fixedCols);
        grid.setModel(&model);
    }

    void show(QSize size = {420, 240})
    {
        grid.resize(size);
        grid.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
        // Flushes the layout and paint events queued by show, so geometry, scroll bars and
        // FrozenView are settled before a test reads them.
        QCoreApplication::processEvents();
    }

    QModelIndex at(int row, int col) const { return model.index(row, col); }
    void setCurrent(int row, int col) { grid.setCurrentIndex(at(row, col)); }
    Cell current() const { return {grid.currentIndex().row(), grid.currentIndex().column()}; }

    // Centre of a cell as it is seen, in grid coordinates: fixed columns are
    // seen on the overlay, the rest on the grid's own viewport.
    QPoint cellPoint(int row, int col, QPoint inset = {}) const
    {
        const bool fixed = col < grid.FixedDataColumns();
        const QTableView* view = fixed ? grid.FrozenView() : &grid;
        const QRect r = view->visualRect(at(row, col));
        // With an inset, the point is taken up and left of the bottom-right corner, in the cell
        // background away from centred text; the pixel tests rely on that.
        const QPoint p = inset.isNull() ? r.center() : r.bottomRight() - inset;
        return view->viewport()->mapTo(&grid, p);
    }

    // A left click delivered to whatever widget is on top at the cell.
    void click(int row, int col)
    {
        const QPoint p = cellPoint(row, col);
        // childAt returns the topmost widget, so a click on a fixed column reaches FrozenView's
        // viewport rather than the grid beneath; the point is then remapped into that widget.
        QWidget* target = grid.childAt(p);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(&grid, p));
    }

    void key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(&grid, Qt::Key(key), mods);
    }

    bool editorOpen() const
    {
        // Visibility is checked as well as existence, so a hidden editor counts as closed.
        const QLineEdit* editor = grid.viewport()->findChild<QLineEdit*>();
        return editor && editor->isVisible();
    }

    // Sends one wheel event; returns whether it was consumed.
    static bool wheel(QWidget* target, int dy)
    {
        const QPointF pos(5, 5);
        // Angle delta only, with no pixel delta, at a point inside the target. The event is first
        // marked unaccepted, so the result shows whether the handler accepted it.
        QWheelEvent ev(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        ev.setAccepted(false);
        QApplication::sendEvent(target, &ev);
        return ev.isAccepted();
    }
};

} // namespace

TEST(DataGrid, FixedCountIsRaisedToTheIndicatorAndCutToTheColumns)
{
    // applied is FixedCols after clamping and fixedData the number of fixed data columns. With the
    // indicator, 4 columns and 10 requested, the grid has 5 columns and the cap is 5 - 1 = 4, so
    // data columns 0-2 are fixed and column 3 stays free. A zero or negative request is raised to
    // 1 with the indicator and to 0 without it.
    struct Case { bool indicator; int cols; int requested; int applied; int fixedData; } cases[] = {
        {true, 4, 0, 1, 0},   // the indicator alone is fixed
        {true, 4, 1, 1, 0},
        {true, 4, 2, 2, 1},
        {true, 4, 10, 4, 3},  // cut to grid columns minus one
        {true, 4, -3, 1, 0},
        {false, 4, 0, 0, 0},
        {false, 4, 2, 2, 2},
        {false, 4, 10, 3, 3},
        {true, 1, 5, 1, 0},
        {false, 1, 5, 0, 0},
    };
    for (const auto& c : cases) {
        // The same outcome whether the count comes before or after the model.
        for (bool countFirst : {true, false}) {
            SCOPED_TRACE(testing::Message() << "indicator " << c.indicator << " cols " << c.cols << " requested "
                                            << c.requested << " countFirst " << countFirst);
            // When countFirst is false the fixture requests 0, and the real count arrives only
            // after the model.
            GridFixture f(3, c.cols, c.indicator, countFirst ? c.requested : 0);
            f.grid.SetFixedCols(c.requested);
            EXPECT_EQ(f.grid.FixedCols(), c.applied);
            // RequestedFixedCols keeps the raw argument, negative or oversized, and later column
            // changes reapply it.
            EXPECT_EQ(f.grid.RequestedFixedCols(), c.requested);
            EXPECT_EQ(f.grid.FixedDataColumns(), c.fixedData);
            for (int col = 0; col < c.cols; ++col)
                EXPECT_EQ(f.grid.ColumnTabStop(col), col >= c.fixedData) << "column " << col;
            EXPECT_EQ(f.grid.FrozenView()->isHidden(), c.fixedData == 0);
            // The current cell starts on the first free column.
            EXPECT_EQ(f.current(), Cell(0, std::min(c.fixedData, c.cols - 1)));
        }
    }
}

TEST(DataGrid, WithoutADataModelOnlyTheCountsChange)
{
    // With no model the request is stored but not applied: both counts read 0 and the grid is
    // inactive.
    DataGrid grid;
    grid.SetFixedCols(3);
    EXPECT_EQ(grid.FixedCols(), 0);
    EXPECT_EQ(grid.FixedDataColumns(), 0);
    EXPECT_FALSE(grid.IsLinkActive());

    QStandardItemModel empty;
    grid.setModel(&empty);
    // A model without columns still leaves the grid inactive.
    EXPECT_FALSE(grid.IsLinkActive());
    empty.setColumnCount(5);
    empty.setRowCount(2);
    // Once columns and rows exist, the stored 3 is applied as the indicator plus data columns 0
    // and 1. The current cell moves to the first free column, 2.
    EXPECT_TRUE(grid.IsLinkActive());
    EXPECT_EQ(grid.FixedCols(), 3);
    EXPECT_EQ(grid.FixedDataColumns(), 2);
    EXPECT_EQ(grid.currentIndex(), empty.index(0, 2));
}

TEST(DataGrid, ClicksOnFixedColumnsAreRefusedUnlessFixedColsEdit)
{
    // Each case clicks row 4 at clickCol, starting from (2,3). Without FixedColsEdit, a click on a
    // fixed column is ignored. With it, the click is taken and FixedCols drops so the clicked
    // column and all to its right are free. FixedCols 3 with a click on column 1 gives 1 + 1 = 2,
    // leaving only column 0 fixed. A click on an already free column changes nothing.
    struct Case { int fixedCols; bool edit; int clickCol; Cell expected; int appliedAfter; } cases[] = {
        {0, false, 0, {4, 0}, 1},  // indicator only: every data column is free
        {2, false, 0, {2, 3}, 2},  // refused, the current cell stays
        {2, false, 1, {4, 1}, 2},
        {3, false, 1, {2, 3}, 3},
        {2, true, 0, {4, 0}, 1},   // selected and unfixed for the time being
        {3, true, 0, {4, 0}, 1},
        {3, true, 1, {4, 1}, 2},
        {3, true, 3, {4, 3}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "FixedCols " << c.fixedCols << " edit " << c.edit << " click "
                                        << c.clickCol);
        GridFixture f(6, 5, true, c.fixedCols);
        f.grid.SetFixedColsEdit(c.edit);
        f.show();
        f.setCurrent(2, 3);
        f.click(4, c.clickCol);
        EXPECT_EQ(f.current(), c.expected);
        EXPECT_EQ(f.grid.FixedCols(), c.appliedAfter);
        EXPECT_EQ(f.grid.FixedDataColumns(), c.appliedAfter - 1);
    }
}

TEST(DataGrid, UnfixedColumnStaysFreeUntilAColumnRightOfItIsSelected)
{
    // Data column 0 is fixed and FixedColsEdit is on; clicking it unfixes it, and the test watches
    // when the fixing returns.
    GridFixture f(6, 5, true, 2);
    f.grid.SetFixedColsEdit(true);
    f.show();
    f.setCurrent(1, 2);

    f.click(1, 0);
    EXPECT_EQ(f.current(), Cell(1, 0));
    EXPECT_EQ(f.grid.FixedCols(), 1);
    // With no fixed data columns left, FrozenView is hidden and column 0 becomes a tab stop again.
    EXPECT_TRUE(f.grid.FrozenView()->isHidden());
    EXPECT_TRUE(f.grid.ColumnTabStop(0));

    f.key(Qt::Key_Down);  // moving within the column keeps it free
    EXPECT_EQ(f.current(), Cell(2, 0));
    EXPECT_EQ(f.grid.FixedCols(), 1);

    f.click(2, 2);
    EXPECT_EQ(f.current(), Cell(2, 2));
    // Selecting column 2, right of the unfixed column, restores the requested count.
    EXPECT_EQ(f.grid.FixedCols(), 2);
    EXPECT_FALSE(f.grid.FrozenView()->isHidden());
    EXPECT_FALSE(f.grid.ColumnTabStop(0));

    // The keyboard follows the same rule.
    f.key(Qt::Key_Left);
    EXPECT_EQ(f.current(), Cell(2, 1));
    EXPECT_EQ(f.grid.FixedCols(), 2);
    // Left from column 1 enters column 0 only because FixedColsEdit is on, and unfixes it as a
    // click would.
    f.key(Qt::Key_Left);
    EXPECT_EQ(f.current(), Cell(2, 0));
    EXPECT_EQ(f.grid.FixedCols(), 1);
    f.key(Qt::Key_Tab);
    EXPECT_EQ(f.current(), Cell(2, 1));
    EXPECT_EQ(f.grid.FixedCols(), 2);
}

TEST(DataGrid, KeysNeverEnterFixedColumnsWithoutFixedColsEdit)
{
    // Data column 0 is fixed and FixedColsEdit is off.
    GridFixture f(3, 4, true, 2);
    f.show();
    f.setCurrent(0, 1);

    // Tab runs along free columns 1-3 and wraps to column 1 of the next row. It stays put on the
    // last cell (2,3), hence the repeated final entry.
    const std::vector<Cell> forward = {{0, 2}, {0, 3}, {1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}, {2, 3}};
    for (const Cell& expected : forward) {
        f.key(Qt::Key_Tab);
        EXPECT_EQ(f.current(), expected);
    }
    // Backtab mirrors this and stops at (0,1), the first free cell.
    const std::vector<Cell> backward = {{2, 2}, {2, 1}, {1, 3}, {1, 2}, {1, 1}, {0, 3}, {0, 2}, {0, 1}, {0, 1}};
    for (const Cell& expected : backward) {
        f.key(Qt::Key_Backtab);
        EXPECT_EQ(f.current(), expected);
    }

    // Neither Left nor Home may cross into the fixed column.
    f.key(Qt::Key_Left);
    EXPECT_EQ(f.current(), Cell(0, 1));
    f.key(Qt::Key_Home);
    EXPECT_EQ(f.current(), Cell(0, 1));

    // A column without its own tab stop is passed over as well.
    f.grid.SetColumnTabStop(2, false);
    // From (0,1), Tab now goes straight to column 3 and Backtab straight back.
    f.key(Qt::Key_Tab);
    EXPECT_EQ(f.current(), Cell(0, 3));
    f.key(Qt::Key_Backtab);
    EXPECT_EQ(f.current(), Cell(0, 1));
}

TEST(DataGrid, HomeGoesToTheFirstUnfixedColumn)
{
    // Home goes to column FixedDataColumns of the same row. That is column 1 with the indicator
    // and FixedCols 2, but column 2 without the indicator, since both counted columns are then
    // data columns. Shift+Home ends the same way, while Ctrl+Home keeps the column and goes to row
    // 0.
    struct Case { bool indicator; int fixedCols; int startCol; Qt::KeyboardModifiers mods; Cell expected; } cases[] = {
        {true, 2, 4, Qt::NoModifier, {3, 1}},
        {true, 2, 1, Qt::NoModifier, {3, 1}},  // already there: column 0 stays refused
        {true, 0, 3, Qt::NoModifier, {3, 0}},  // no fixed data columns: the first data column
        {false, 0, 3, Qt::NoModifier, {3, 0}},
        {false, 2, 4, Qt::NoModifier, {3, 2}},
        {true, 2, 4, Qt::ShiftModifier, {3, 1}},
        {true, 2, 4, Qt::ControlModifier, {0, 4}},  // Ctrl+Home: first record, same column
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "indicator " << c.indicator << " FixedCols " << c.fixedCols << " from "
                                        << c.startCol << " mods " << int(c.mods));
        GridFixture f(6, 5, c.indicator, c.fixedCols);
        f.show();
        f.setCurrent(3, c.startCol);
        f.key(Qt::Key_Home, c.mods);
        EXPECT_EQ(f.current(), c.expected);
    }
}

// Three separate fixtures: default editing, row select switched on then off, and read-only
// switched on then off.
TEST(DataGrid, AsRowSelectRemovesEditingForGood)
{
    {
        GridFixture f(4, 3);
        f.show();
        f.setCurrent(1, 1);
        f.key(Qt::Key_X);
        EXPECT_TRUE(f.editorOpen());  // editable by default
    }
    {
        GridFixture f(4, 3);
        f.show();
        f.setCurrent(1, 1);
        // Turning row select on clears the edit triggers. Turning it off restores neither them nor
        // EditingOption, so typing X opens no editor.
        f.grid.SetAsRowSelect(true);
        EXPECT_EQ(f.grid.editTriggers(), QAbstractItemView::NoEditTriggers);
        f.grid.SetAsRowSelect(false);
        EXPECT_FALSE(f.grid.EditingOption());
        EXPECT_EQ(f.grid.editTriggers(), QAbstractItemView::NoEditTriggers);
        f.key(Qt::Key_X);
        EXPECT_FALSE(f.editorOpen());
    }
    {
        GridFixture f(4, 3);
        // Read-only, unlike row select, can be undone: the triggers come back.
        f.grid.SetReadOnly(true);
        EXPECT_EQ(f.grid.editTriggers(), QAbstractItemView::NoEditTriggers);
        f.grid.SetReadOnly(false);
        EXPECT_NE(f.grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    }
}

TEST(DataGrid, AsRowSelectHighlightsEveryCellOfTheCurrentRow)
{
    // A distinctive highlight colour lets grabbed pixels be matched exactly.
    const QColor highlight(200, 0, 200);
    for (bool rowSelect : {false, true}) {
        SCOPED_TRACE(rowSelect ? "AsRowSelect" : "cell only");
        GridFixture f(5, 4);
        QPalette pal = f.grid.palette();
        pal.setColor(QPalette::Highlight, highlight);
        f.grid.setPalette(pal);
        f.grid.SetAsRowSelect(rowSelect);
        f.show();
        f.setCurrent(2, 1);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(f.grid.HighlightCell(f.at(r, c), false), rowSelect && r == 2) << r << "," << c;

        const QImage image = f.grid.grab().toImage();
        const QPoint inset(8, 6);  // clear of text and focus frame
        // Column 3 is sampled because column 1 holds the current cell itself; there, only row
        // select gives the highlight colour.
        EXPECT_EQ(image.pixelColor(f.cellPoint(2, 3, inset)) == highlight, rowSelect);
        // Row 1 never shows the highlight in either mode.
        EXPECT_NE(image.pixelColor(f.cellPoint(1, 3, inset)).name(), highlight.name());
    }
}

TEST(DataGrid, FixedColumnsArePaintedInTitleStyle)
{
    const QColor title(0, 160, 0);
    // The indicator and data column 0 are fixed; the current cell is on free column 2, so neither
    // sampled cell is current.
    GridFixture f(5, 4, true, 2);
    f.grid.SetTitleColor(title);
    f.show();
    f.setCurrent(0, 2);
    const QImage image = f.grid.grab().toImage();
    const QPoint inset(3, 3);
    // The fixed cell's background takes the title colour and the free cell beside it does not; the
    // heading's button colour uses it too.
    EXPECT_EQ(image.pixelColor(f.cellPoint(3, 0, inset)).name(), title.name());
    EXPECT_NE(image.pixelColor(f.cellPoint(3, 1, inset)).name(), title.name());
    EXPECT_EQ(f.grid.horizontalHeader()->palette().color(QPalette::Button), title);
}

TEST(DataGrid, ScrollBarNonDisplayNeverShowsTheBar)
{
    // 200 rows in 240 pixels overflow, so the bar would normally show.
    for (bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "hidden" : "shown");
        GridFixture f(200, 3);
        f.grid.SetScrollBarNonDisplay(hide);
        f.show();
        EXPECT_EQ(f.grid.verticalScrollBar()->isVisible(), !hide);
        // Hiding the bar does not stop scrolling: its range is still set.
        EXPECT_GT(f.grid.verticalScrollBar()->maximum(), 0);  // still scrollable
        // Growing to 400 rows must not bring the bar back.
        f.model.setRowCount(400);
        QCoreApplication::processEvents();
        EXPECT_EQ(f.grid.verticalScrollBar()->isVisible(), !hide);
    }
    GridFixture f(200, 3);
    f.show();
    // Switching it off after the grid is shown hides the bar as well.
    f.grid.SetScrollBarNonDisplay(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.grid.verticalScrollBar()->isVisible());
}

TEST(DataGrid, OneWheelNotchScrollsExactlyOneRow)
{
    const int savedLines = QApplication::wheelScrollLines();
    // Seven lines per notch makes the one-row steps below show that the grid ignores the
    // application's wheel setting; the old value is restored at the end.
    QApplication::setWheelScrollLines(7);
    GridFixture f(100, 4, true, 2);
    f.show();
    f.setCurrent(0, 2);
    QScrollBar* bar = f.grid.verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);

    // top is the first visible row, equal to the bar's value, after each event in turn. Each event
    // moves exactly one row whatever its size, and a zero delta moves down. Scrolling up at row 0
    // stays at 0, but the event is still accepted.
    struct Step { QWidget* target; int dy; int top; } steps[] = {
        {f.grid.viewport(), 120, 0},  // already at the top
        {f.grid.viewport(), -120, 1},
        {f.grid.viewport(), -120, 2},
        {f.grid.viewport(), -15, 3},  // a fine-grained step is still one row
        {f.grid.viewport(), 0, 4},    // no delta counts as down
        {f.grid.viewport(), -360, 5},
        {f.grid.viewport(), 120, 4},
        {f.grid.FrozenView()->viewport(), -120, 5},  // over the fixed column
        {f.grid.FrozenView()->viewport(), 120, 4},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "dy " << s.dy << " to " << s.top);
        EXPECT_TRUE(GridFixture::wheel(s.target, s.dy));
        EXPECT_EQ(bar->value(), s.top);
        EXPECT_EQ(f.grid.indexAt(QPoint(2, 2)).row(), s.top);
        // FrozenView's rows scroll with the main view, whichever of the two got the wheel.
        EXPECT_EQ(f.grid.FrozenView()->indexAt(QPoint(2, 2)).row(), s.top);  // fixed rows follow
        // Scrolling never moves the current cell.
        EXPECT_EQ(f.current(), Cell(0, 2));
    }
    QApplication::setWheelScrollLines(savedLines);
}

TEST(DataGrid, FixedColumnsStayInSightWhenScrolledSideways)
{
    // Eight 120-pixel columns are far wider than the 420-pixel window, so making column 7 current
    // scrolls sideways.
    GridFixture f(10, 8, true, 2);
    for (int c = 0; c < 8; ++c)
        f.grid.setColumnWidth(c, 120);
    f.show();
    f.setCurrent(0, 7);
    QCoreApplication::processEvents();
    ASSERT_GT(f.grid.horizontalScrollBar()->value(), 0);

    // Column 0 is still what is seen at its place.
    const QPoint p = f.cellPoint(3, 0);
    // FrozenView covers column 0's place and still shows column 0. Its viewport origin equals the
    // grid's, so their rows line up.
    EXPECT_EQ(f.grid.childAt(p), f.grid.FrozenView()->viewport());
    EXPECT_EQ(f.grid.FrozenView()->indexAt(f.grid.FrozenView()->viewport()->mapFrom(&f.grid, p)), f.at(3, 0));
    EXPECT_EQ(f.grid.FrozenView()->viewport()->mapTo(&f.grid, QPoint(0, 0)),
              f.grid.viewport()->mapTo(&f.grid, QPoint(0, 0)));

    // A free column brought into view is not left under the fixed one.
    f.key(Qt::Key_Home);
    EXPECT_EQ(f.current(), Cell(0, 1));
    // After Home, column 1 starts at or right of column 0's width, beyond FrozenView.
    EXPECT_GE(f.grid.columnViewportPosition(1), f.grid.columnWidth(0));
    // The click on the fixed column is refused, since FixedColsEdit is off.
    f.click(5, 0);
    EXPECT_EQ(f.current(), Cell(0, 1));
}

TEST(DataGrid, ColumnChangesReapplyTheRequestedCount)
{
    // 3 data columns plus the indicator make 4 grid columns, so the stored 10 is capped at 3.
    GridFixture f(100, 3, true, 10);
    f.show();
    EXPECT_EQ(f.grid.FixedCols(), 3);

    f.grid.SetColumnTabStop(2, false);
    // With 4 data columns the same stored request now allows 4.
    f.model.insertColumn(0);
    EXPECT_EQ(f.grid.FixedCols(), 4);
    EXPECT_EQ(f.grid.FixedDataColumns(), 3);
    // The column without a tab stop was shifted from 2 to 3 by the insert at 0.
    EXPECT_FALSE(f.grid.ColumnTabStop(3));  // the flag moved with its column
    f.model.removeColumns(0, 2);
    // With two data columns left, the cap is 3 - 1 = 2.
    EXPECT_EQ(f.grid.FixedCols(), 2);

    f.grid.SetFixedCols(2);
    f.model.setColumnCount(4);
    EXPECT_EQ(f.grid.FixedCols(), 2);
    // FixedCols stays 2 when the indicator goes, so FixedDataColumns rises from 1 to 2; bringing
    // the indicator back returns it to 1.
    f.grid.SetIndicatorVisible(false);  // now both counted columns are data columns
    EXPECT_EQ(f.grid.FixedCols(), 2);
    EXPECT_EQ(f.grid.FixedDataColumns(), 2);
    f.grid.SetIndicatorVisible(true);
    EXPECT_EQ(f.grid.FixedDataColumns(), 1);

    // The current record is brought back into view.
    f.setCurrent(80, 2);
    f.grid.verticalScrollBar()->setValue(0);
    // Row 80 is scrolled out of sight before the column change.
    ASSERT_FALSE(f.grid.viewport()->rect().contains(f.grid.visualRect(f.grid.currentIndex())));
    f.model.insertColumn(3);
    // Inserting a column must scroll the current record back into view.
    EXPECT_TRUE(f.grid.viewport()->rect().contains(f.grid.visualRect(f.grid.currentIndex())));

    // Without columns the grid is inactive and nothing stays fixed.
    f.model.clear();
    EXPECT_FALSE(f.grid.IsLinkActive());
    EXPECT_EQ(f.grid.FixedDataColumns(), 0);
    EXPECT_TRUE(f.grid.FrozenView()->isHidden());
    f.model.setColumnCount(3);
    f.model.setRowCount(2);
    EXPECT_TRUE(f.grid.IsLinkActive());
    // The stored request of 2 is applied to the new columns.
    EXPECT_EQ(f.grid.FixedCols(), 2);
    EXPECT_EQ(f.current(), Cell(0, 2));  // back in the column it was in
}

TEST(DataGridText, ColumnsHoldTheirTextThroughChangesButYieldToTheUser)
{
    // The headings mix half-width katakana and kanji. With SetFitsText on, need(c) is a floor for
    // column c's width.
    GridFixture f(3, 3);
    f.model.setHorizontalHeaderLabels({U("ﾄﾞﾗｲﾊﾞｰ№"), U("料金所ｺｰﾄﾞ"), U("x")});
    f.grid.SetFitsText(true);
    f.show();
    auto need = [&](int c) { return f.grid.TextWidth(c); };
    const int narrow = 10;

    // Code that sets a narrower width gets the text's width; a wider one stays.
    f.grid.setColumnWidth(0, narrow);
    // A programmatic width of 10 is raised to the text's width.
    EXPECT_EQ(f.grid.columnWidth(0), need(0));
    EXPECT_GT(need(0), narrow);
    f.grid.setColumnWidth(2, 300);
    EXPECT_EQ(f.grid.columnWidth(2), 300);

    // A longer value, a new row and a new heading widen the column.
    const struct { const char* what; std::function<void()> change; int column; } changes[] = {
        {"edited value", [&] { f.model.item(1, 2)->setText(U("2026/11/30 23:59")); }, 2},
        {"inserted row", [&] { f.model.appendRow({new QStandardItem(U("1234-5678-9012-3456"))}); }, 0},
        {"new heading", [&] { f.model.setHeaderData(1, Qt::Horizontal, U("料金所ｺｰﾄﾞ(入口)")); }, 1},
    };
    for (const auto& c : changes) {
        const int before = need(c.column);
        f.grid.setColumnWidth(c.column, narrow);
        c.change();
        EXPECT_GT(need(c.column), before) << c.what;
        EXPECT_EQ(f.grid.columnWidth(c.column), need(c.column)) << c.what;
    }

    // Refilled from scratch, the widths follow the new text.
    const int before = need(0);
    f.model.setHorizontalHeaderLabels({U("a"), U("b"), U("c")});
    f.model.setRowCount(1);
    f.model.setItem(0, 0, new QStandardItem(U("1234567890")));
    // Detaching and reattaching the model makes the grid measure the shorter new text, so the
    // floor falls below its earlier value.
    f.grid.setModel(nullptr);
    f.grid.setModel(&f.model);
    EXPECT_LT(need(0), before);

    // Dragging a heading's edge may make a column narrower than its text.
    f.grid.setColumnWidth(0, 200);
    QWidget* header = f.grid.horizontalHeader()->viewport();
    // Press just inside the right edge of the 200-pixel section, drag 195 pixels left and release:
    // a user resize is not held to the text floor.
    const int edge = f.grid.horizontalHeader()->sectionViewportPosition(0) + 199;
    const int y = f.grid.horizontalHeader()->height() / 2;
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(edge, y));
    QMouseEvent move(QEvent::MouseMove, QPointF(edge - 195, y), header->mapToGlobal(QPointF(edge - 195, y)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header, &move);
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(edge - 195, y));
    EXPECT_LT(f.grid.columnWidth(0), need(0));
}

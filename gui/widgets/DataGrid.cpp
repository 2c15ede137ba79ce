/*
 * A table view with an arrow indicator column, optional fixed left columns, a whole-row highlight
 * and column widths that grow to fit their text. The fixed columns are drawn by a second
 * QTableView laid over the left of the viewport. It shares the model and selection model, follows
 * the grid's vertical scroll and is kept in step for widths and hidden state, while mouse events
 * on it are filtered back into the grid. Fixing counts grid columns, which begin after
 * IndicatorCount(): requestedFixed_ is what the caller asked for, appliedFixed_ what is applied
 * now and baseFixed_ what the overlay covers. Cursor keys, clicks, drags and Home all pass through
 * SelectCell, and model signals keep the tab stops and text widths current.
 */
#include "gui/widgets/DataGrid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The width in pixels the indicator header asks for in sizeHint.
constexpr int kIndicatorWidth = 12;

// Paints title-style cells and lets the grid widen the highlight to the
// current row.
class GridDelegate : public QStyledItemDelegate
{
public:
    GridDelegate(const DataGrid* grid, QObject* parent) : QStyledItemDelegate(parent), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        // Title-style cells get a raised bevel only while grid lines are shown; every other cell
        // is painted by the base alone.
        if (!grid_->IsTitleStyleColumn(index.column()) || !grid_->showGrid())
            return;
        // Raised edge, as the title row has.
        const QRect r = option.rect;
        // Light on the top and left and Dark on the bottom and right give the raised look.
        painter->save();
        painter->setPen(option.palette.color(QPalette::Light));
        painter->drawLine(r.topLeft(), r.topRight());
        painter->drawLine(r.topLeft(), r.bottomLeft());
        painter->setPen(option.palette.color(QPalette::Dark));
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Title-style cells take the grid's title font and colour. The font metrics are replaced
        // too, so layout and eliding use the new font.
        if (grid_->IsTitleStyleColumn(index.column())) {
            option->font = grid_->TitleFont();
            option->fontMetrics = QFontMetrics(option->font);
            option->backgroundBrush = grid_->TitleColor();
        }
        // HighlightCell can mark an unselected cell as selected; this is how row-select mode
        // paints the whole current row.
        if (grid_->HighlightCell(index, option->state.testFlag(QStyle::State_Selected)))
            option->state |= QStyle::State_Selected;
    }

private:
    const DataGrid* grid_;
};

// The indicator column: a narrow row header without numbers that marks the
// current row with an arrow.
class IndicatorHeader : public QHeaderView
{
public:
    explicit IndicatorHeader(QTableView* view) : QHeaderView(Qt::Vertical, view), view_(view) {}

    // Only the width is set; the height comes from the base header.
    QSize sizeHint() const override { return {kIndicatorWidth, QHeaderView::sizeHint().height()}; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        if (!rect.isValid())
            return;
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rect;
        opt.section = logicalIndex;
        style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
        // Only the section of the current row gets the arrow, and with no current index no section
        // gets one.
        const QModelIndex current = view_->currentIndex();
        if (!current.isValid() || current.row() != logicalIndex)
            return;
        const QPointF c = QRectF(rect).center();
        // The arrow's half height is a third of the row height, at most 4 pixels: a 24-pixel row
        // gives 4 and a 9-pixel row gives 3. The arrow points right, with its tip one pixel past
        // h/2.
        const qreal h = std::min<qreal>(4, rect.height() / 3.0);
        QPainterPath arrow;
        arrow.moveTo(c.x() - h / 2, c.y() - h);
        arrow.lineTo(c.x() + h / 2 + 1, c.y());
        arrow.lineTo(c.x() - h / 2, c.y() + h);
        arrow.closeSubpath();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(arrow, palette().color(QPalette::ButtonText));
        painter->restore();
    }

private:
    QTableView* view_;
};

} // namespace

DataGrid::DataGrid(QWidget* parent) : QTableView(parent)
{
    // The custom header replaces the row numbers. Rows have a fixed height, and neither header
    // reacts to clicks or highlights sections.
    setVerticalHeader(new IndicatorHeader(this));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionsClickable(false);
    verticalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    // Cells are selected one at a time; the row highlight comes from the delegate, not from row
    // selection.
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectItems);
    setTabKeyNavigation(true);
    // Rows scroll one at a time (the wheel relies on it); columns by pixel so
    // that free columns can slide under the fixed ones.
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);
    // The delegate is given the grid itself, so cells in the overlay are judged by the grid's
    // columns too (see its delegate below).
    setItemDelegate(new GridDelegate(this, this));

    // The overlay is a child of the grid, takes no focus and has no scroll bars of its own. It
    // stays hidden until SyncFrozen finds fixed columns with some width.
    frozen_ = new QTableView(this);
    frozen_->setObjectName(QStringLiteral("frozenColumns"));
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->setAutoScroll(false);
    frozen_->verticalHeader()->hide();
    frozen_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->horizontalHeader()->setSectionsClickable(false);
    frozen_->horizontalHeader()->setHighlightSections(false);
    frozen_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setEditTriggers(NoEditTriggers);
    frozen_->setSelectionMode(SingleSelection);
    frozen_->setWordWrap(false);
    frozen_->setVerticalScrollMode(ScrollPerItem);
    frozen_->setItemDelegate(new GridDelegate(this, frozen_));
    // Mouse and wheel events on the overlay go through eventFilter.
    frozen_->viewport()->installEventFilter(this);
    frozen_->hide();

    // The overlay follows the grid's rows; it never scrolls on its own.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(), &QScrollBar::setValue);
    // A range change on the overlay's bar, such as after rows are added, can move its value; the
    // value is set back to the grid's.
    connect(frozen_->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { frozen_->verticalScrollBar()->setValue(verticalScrollBar()->value()); });
    // Row heights are copied to the overlay, whose own vertical header is hidden.
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) { frozen_->setRowHeight(row, size); });
    // Widths of fixed columns are copied in both directions between grid and overlay.
    // syncingWidths_ stops each copy from coming back through the other side's signal. Columns
    // past the fixed count are ignored, and a zero width is not copied, only the hidden state.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (syncingWidths_ || column >= FixedDataColumns())
            return;
        syncingWidths_ = true;
        frozen_->setColumnHidden(column, isColumnHidden(column));
        if (size > 0)
            frozen_->setColumnWidth(column, size);
        syncingWidths_ = false;
        UpdateFrozenGeometry();
    });
    // A width set on the overlay's header goes back to the grid; zero sizes are ignored.
    connect(frozen_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (syncingWidths_ || column >= FixedDataColumns() || size <= 0)
            return;
        syncingWidths_ = true;
        setColumnWidth(column, size);
        syncingWidths_ = false;
        UpdateFrozenGeometry();
    });

    // A column made narrower than its text by code is widened again at once.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // This only applies while fitting text is on and no header drag is in progress, so the
        // user may still make a column narrower than its text.
        if (fitText_ && !userSizing_ && size > 0 && size < textWidths_.value(column))
            WidenToText(column);
    });
    // Presses and releases on the header's viewport set and clear userSizing_.
    horizontalHeader()->viewport()->installEventFilter(this);

    ApplyRowHeight();
    ApplyEditTriggers();
}

DataGrid::~DataGrid()
{
    // Children outlive this part of the object; keep their signals away.
    for (const auto& c : std::as_const(modelConnections_))
        disconnect(c);
    // The event filters on both viewports and the lambdas bound to the headers and the overlay's
    // bar are removed for the same reason.
    frozen_->viewport()->removeEventFilter(this);
    horizontalHeader()->viewport()->removeEventFilter(this);
    disconnect(horizontalHeader(), nullptr, this, nullptr);
    disconnect(verticalHeader(), nullptr, this, nullptr);
    disconnect(frozen_->horizontalHeader(), nullptr, this, nullptr);
    disconnect(frozen_->verticalScrollBar(), nullptr, this, nullptr);
}

// ---- model and layout -------------------------------------------------------

void DataGrid::setModel(QAbstractItemModel* model)
{
    // Connections to the previous model are dropped first, so its signals no longer reach this
    // grid.
    for (const auto& c : std::as_const(modelConnections_))
        disconnect(c);
    modelConnections_.clear();

    QTableView::setModel(model);
    frozen_->setModel(model);
    // The overlay shares the grid's selection model, so the current cell and the selection are one
    // state for both views.
    frozen_->setSelectionModel(selectionModel());

    if (model) {
        modelConnections_ << connect(model, &QAbstractItemModel::columnsInserted, this,
                                      [this](const QModelIndex& parent, int first, int last) {
                                          // Only changes directly under rootIndex concern the
                                          // grid.
                                          if (parent != rootIndex())
                                              return;
                                          // New columns are tab stops. The list only grows when
                                          // the insert point is inside it or at its end, because
                                          // columns past its end already count as stops. Example:
                                          // a list of 3 with 2 columns inserted at 1 becomes 5
                                          // entries, with entries 1 and 2 true.
                                          if (first <= tabStops_.size())
                                              tabStops_.insert(first, last - first + 1, true);
                                          OnStructureChanged();
                                      });
        modelConnections_ << connect(model, &QAbstractItemModel::columnsRemoved, this,
                                      [this](const QModelIndex& parent, int first, int last) {
                                          if (parent != rootIndex())
                                              return;
                                          // Removal is cut to the part of the range the list
                                          // holds: a list of 4 with columns 2 to 6 removed loses
                                          // entries 2 and 3.
                                          if (first < tabStops_.size())
                                              tabStops_.remove(first, std::min<qsizetype>(last - first + 1,
                                                                                           tabStops_.size() - first));
                                          OnStructureChanged();
                                      });
        modelConnections_ << connect(model, &QAbstractItemModel::columnsMoved, this, [this] { OnStructureChanged(); });
        modelConnections_ << connect(model, &QAbstractItemModel::modelReset, this, [this] { OnStructureChanged(); });
        modelConnections_ << connect(model, &QAbstractItemModel::layoutChanged, this, [this] { OnStructureChanged(); });
        modelConnections_ << connect(model, &QAbstractItemModel::rowsInserted, this,
                                      [this](const QModelIndex& parent, int first, int last) {
                                          // New rows are measured across every column, and a
                                          // current cell is chosen if the grid had none.
                                          if (parent == rootIndex())
                                              MeasureCells(first, last, 0, DataColumnCount() - 1);
                                          EnsureCurrent();
                                      });
        modelConnections_ << connect(model, &QAbstractItemModel::dataChanged, this,
                                      [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                                          if (topLeft.parent() == rootIndex())
                                              MeasureCells(topLeft.row(), bottomRight.row(), topLeft.column(),
                                                           bottomRight.column());
                                      });
        modelConnections_ << connect(model, &QAbstractItemModel::headerDataChanged, this,
                                      [this](Qt::Orientation o, int first, int last) {
                                          if (o == Qt::Horizontal)
                                              MeasureHeadings(first, last);
                                      });
        // When the model is destroyed, OnModelGone resets the link and fixed state without calling
        // into the model.
        modelConnections_ << connect(model, &QObject::destroyed, this, [this] { OnModelGone(); });
    }
    // This also runs for a null model, so the layout state is reset.
    OnStructureChanged();
}

void DataGrid::setSelectionModel(QItemSelectionModel* selectionModel)
{
    QTableView::setSelectionModel(selectionModel);
    // Called from the base while the overlay still holds the old model.
    if (frozen_ && selectionModel && frozen_->model() == selectionModel->model())
        frozen_->setSelectionModel(selectionModel);
}

int DataGrid::DataColumnCount() const
{
    const QAbstractItemModel* m = model();
    return m ? m->columnCount(rootIndex()) : 0;
}

void DataGrid::OnStructureChanged()
{
    // Widths are measured before the layout is redone. A change in whether data is open switches
    // the link; otherwise only the layout is redone.
    RefitText();
    const bool open = HasOpenData();
    if (open != linkActive_)
        LinkActive(open);
    else
        LayoutChanged();
}

void DataGrid::OnModelGone()
{
    linkActive_ = false;
    baseFixed_ = IndicatorCount();
    frozen_->hide();
}

void DataGrid::LinkActive(bool active)
{
    linkActive_ = active;
    LayoutChanged();
    // On activation the applied count is clamped between the indicator count and one less than the
    // grid column count, so at least one column stays free: with 5 grid columns, an appliedFixed_
    // of 7 gives 4.
    if (active)
        SetBaseFixed(std::clamp(appliedFixed_, IndicatorCount(), std::max(IndicatorCount(), GridColumnCount() - 1)));
    else
        SetBaseFixed(IndicatorCount());
    viewport()->update();
}

void DataGrid::LayoutChanged()
{
    if (HasOpenData()) {
        // The first call gives back what the previous count took, the second
        // takes it again for the current columns.
        ApplyFixedCols(IndicatorCount());
        ApplyFixedCols(requestedFixed_);
        // The relayout can leave no current cell. One is then chosen and scrolled into view, clear
        // of the fixed columns.
        EnsureCurrent();
        if (currentIndex().isValid())
            scrollTo(currentIndex());
    }
    SyncFrozen();
}

void DataGrid::SetFixedCols(int value)
{
    if (value == requestedFixed_)
        return;
    requestedFixed_ = value;
    LayoutChanged();
}

void DataGrid::ApplyFixedCols(int n)
{
    const int ind = IndicatorCount();
    n = std::max(n, ind);
    if (n == appliedFixed_)
        return;
    if (HasOpenData()) {
        // With open data the count never goes past the last grid column minus one, or below the
        // indicator: indicator 1, 4 grid columns and n = 9 give 3.
        n = std::max(std::min(n, GridColumnCount() - 1), ind);
        appliedFixed_ = n;
        SetBaseFixed(n);
    } else {
        // Without data the value is kept unclamped; LinkActive clamps it when data opens.
        appliedFixed_ = n;
    }
    viewport()->update();
    frozen_->viewport()->update();
}

void DataGrid::SetBaseFixed(int n)
{
    baseFixed_ = n;
    // A current cell that became fixed moves to the first free column, except
    // while a cell is being selected: the current cell is about to move
    // anyway, and moving it here would make the move look like none.
    const QModelIndex current = currentIndex();
    if (!inSelectCell_ && linkActive_ && current.isValid() && GridColumn(current.column()) < n) {
        // FirstFreeIndex may return a hidden free column when no visible one exists.
        const QModelIndex free = FirstFreeIndex(current.row());
        if (free.isValid())
            selectionModel()->setCurrentIndex(free, QItemSelectionModel::ClearAndSelect);
    }
    SyncFrozen();
}

int DataGrid::FixedDataColumns() const
{
    if (!linkActive_)
        return 0;
    // The fixed data columns are baseFixed_ less the indicator, limited to the data columns:
    // baseFixed_ 3 with IndicatorCount() 1 and 5 data columns gives 2.
    return std::clamp(baseFixed_ - IndicatorCount(), 0, DataColumnCount());
}

bool DataGrid::IsTitleStyleColumn(int column) const
{
    if (!linkActive_ || column < 0)
        return false;
    // Title style follows the requested count rather than the applied one, so columns that
    // SelectCell unfixes for now keep their look. The last grid column is never title style.
    return GridColumn(column) < std::min(requestedFixed_, GridColumnCount() - 1);
}

QModelIndex DataGrid::FirstFreeIndex(int row) const
{
    const int cols = DataColumnCount();
    const int first = std::max(0, baseFixed_ - IndicatorCount());
    // The first visible column right of the fixed ones is returned. If none is visible, that first
    // free column is returned even though hidden, and an invalid index when every column is fixed.
    for (int c = first; c < cols; ++c)
        if (!isColumnHidden(c))
            return model()->index(row, c, rootIndex());
    return first < cols ? model()->index(row, first, rootIndex()) : QModelIndex();
}

// A data grid always has a current record while it has rows.
void DataGrid::EnsureCurrent()
{
    // Nothing happens without linked data, when a current cell already exists, or when there are
    // no rows.
    if (!linkActive_ || currentIndex().isValid() || model()->rowCount(rootIndex()) == 0)
        return;
    QModelIndex index = FirstFreeIndex(0);
    // The column that was last current is reused if it still exists, is visible and is not fixed;
    // otherwise the first free column is used.
    if (lastColumn_ >= 0 && lastColumn_ < DataColumnCount() && !isColumnHidden(lastColumn_) &&
        GridColumn(lastColumn_) >= baseFixed_)
        index = model()->index(0, lastColumn_, rootIndex());
    if (index.isValid())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

// ---- properties ---------------------------------------------------------------

void DataGrid::SetScrollBarNonDisplay(bool value)
{
    scrollBarNonDisplay_ = value;
    // The setting only affects the vertical scroll bar.
    setVerticalScrollBarPolicy(value ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void DataGrid::SetAsRowSelect(bool value)
{
    if (value == asRowSelect_)
        return;
    asRowSelect_ = value;
    // Turning row select on also clears editingOption_; turning it off later leaves editingOption_
    // cleared.
    if (value) {
        editingOption_ = false;
        ApplyEditTriggers();
    }
    LayoutChanged();
    viewport()->update();
    frozen_->viewport()->update();
}

void DataGrid::SetIndicatorVisible(bool visible)
{
    if (visible == indicator_)
        return;
    indicator_ = visible;
    // The indicator is the vertical header, so hiding it removes the arrow column.
    verticalHeader()->setVisible(visible);
    LayoutChanged();
}

void DataGrid::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    ApplyEditTriggers();
}

void DataGrid::ApplyEditTriggers()
{
    // Editing needs both the editing option and the grid not being read-only.
    setEditTriggers(editingOption_ && !readOnly_ ? (DoubleClicked | EditKeyPressed | AnyKeyPressed)
                                                   : NoEditTriggers);
}

QString DataGrid::ColumnTitle(int column) const
{
    const QAbstractItemModel* m = model();
    return m ? m->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
}

bool DataGrid::ColumnTabStop(int column) const
{
    if (column < 0)
        return false;
    if (linkActive_ && GridColumn(column) < baseFixed_)
        return false;
    // Fixed columns are never tab stops. A column past the stored list counts as a stop.
    return column >= tabStops_.size() || tabStops_.at(column);
}

void DataGrid::SetColumnTabStop(int column, bool tabStop)
{
    if (column < 0)
        return;
    // When the list grows, the columns in between are filled with true.
    if (column >= tabStops_.size())
        tabStops_.resize(column + 1, true);
    tabStops_[column] = tabStop;
}

QColor DataGrid::TitleColor() const
{
    // While unset, the title colour is the palette's Button colour, so it follows palette changes.
    return titleColorSet_ ? titleColor_ : palette().color(QPalette::Button);
}

void DataGrid::SetTitleColor(const QColor& color)
{
    titleColor_ = color;
    titleColorSet_ = true;
    // Both headers get the colour as Button and Window, so the overlay's header matches the
    // grid's.
    for (QHeaderView* header : {horizontalHeader(), frozen_->horizontalHeader()}) {
        QPalette pal = header->palette();
        pal.setColor(QPalette::Button, color);
        pal.setColor(QPalette::Window, color);
        header->setPalette(pal);
    }
    viewport()->update();
    frozen_->viewport()->update();
}

void DataGrid::ApplyRowHeight()
{
    // Row height is the font height plus 6 pixels, so a 16-pixel font gives 22-pixel rows. A
    // minimum section size of 1 keeps small defaults from being raised.
    const int h = QFontMetrics(font()).height() + 6;
    for (QHeaderView* header : {verticalHeader(), frozen_->verticalHeader()}) {
        header->setMinimumSectionSize(1);
        header->setDefaultSectionSize(h);
    }
}

void DataGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // A font change resizes the rows and measures the text again.
    if (event->type() == QEvent::FontChange) {
        ApplyRowHeight();
        RefitText();
    }
}

// ---- widths that hold the text ----------------------------------------------------------

void DataGrid::SetFitsText(bool on)
{
    if (on == fitText_)
        return;
    fitText_ = on;
    textWidths_.clear();
    RefitText();
}

// What the delegate draws: the display text in the cell's font (FM unless
// the cell has its own), inside the style's text margins and the grid line.
int DataGrid::CellTextWidth(const QModelIndex& index, const QFontMetricsF& fm) const
{
    const QVariant value = index.data(Qt::DisplayRole);
    if (!value.isValid())
        return 0;
    // The text is the delegate's display text when the delegate is a QStyledItemDelegate, so
    // numbers and dates are measured as they are drawn.
    const auto* delegate = qobject_cast<const QStyledItemDelegate*>(itemDelegateForIndex(index));
    const QString text = delegate ? delegate->displayText(value, locale()) : value.toString();
    if (text.isEmpty())
        return 0;
    // The margin is the focus frame margin plus one pixel on each side, plus one for the grid
    // line: a style margin of 2 gives 2 × 3 + 1 = 7.
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1)
        + (showGrid() ? 1 : 0);
    // A cell's own font counts except in title-style columns, where the delegate draws in the
    // title font.
    const QVariant own = index.data(Qt::FontRole);
    // Laid out in fractions of a pixel: the last one counts whole.
    const qreal advance = own.canConvert<QFont>() && !IsTitleStyleColumn(index.column())
        ? QFontMetricsF(qvariant_cast<QFont>(own).resolve(font())).horizontalAdvance(text)
        : fm.horizontalAdvance(text);
    // Example: an advance of 40.2 counts as 41, and the margin is added to that.
    return int(std::ceil(advance)) + margin;
}

void DataGrid::MeasureCells(int firstRow, int lastRow, int firstCol, int lastCol)
{
    if (!fitText_ || !HasOpenData())
        return;
    // Columns past the measured list are skipped. A width here only ever grows from its stored
    // value, and each column is widened at once.
    lastCol = std::min(lastCol, int(textWidths_.size()) - 1);
    for (int c = std::max(0, firstCol); c <= lastCol; ++c) {
        // Each column is measured in the font the delegate uses for it.
        const QFontMetricsF fm(IsTitleStyleColumn(c) ? TitleFont() : font());
        int need = textWidths_.at(c);
        for (int r = std::max(0, firstRow); r <= lastRow; ++r)
            need = std::max(need, CellTextWidth(model()->index(r, c, rootIndex()), fm));
        textWidths_[c] = need;
        WidenToText(c);
    }
}

void DataGrid::MeasureHeadings(int first, int last)
{
    if (!fitText_ || !HasOpenData())
        return;
    QHeaderView* header = horizontalHeader();
    last = std::min(last, int(textWidths_.size()) - 1);
    for (int c = std::max(0, first); c <= last; ++c) {
        // The header's own measure (its font, margins and any icon), or the
        // caption's width in fractions of a pixel when that is more.
        const QString title = ColumnTitle(c);
        int need = 0;
        if (!title.isEmpty()) {
            // Margins count on both sides. The larger of the header's own hint and the caption
            // width plus margin wins, and an empty caption needs nothing.
            const int margin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            need = std::max(header->sectionSizeHint(c),
                            int(std::ceil(QFontMetricsF(header->font()).horizontalAdvance(title))) + margin);
        }
        // The heading's need and the cells' need are joined by taking the larger.
        textWidths_[c] = std::max(textWidths_.at(c), need);
        WidenToText(c);
    }
}

void DataGrid::RefitText()
{
    // The list is cleared first, so a grid that is off or closed has no measures; WidenToText and
    // the resize handler then see 0 and do nothing.
    textWidths_.clear();
    if (!fitText_ || !HasOpenData())
        return;
    const int cols = DataColumnCount();
    // Every column starts at 0, then headings and every cell are measured; both measures only look
    // at columns inside the list.
    textWidths_.fill(0, cols);
    MeasureHeadings(0, cols - 1);
    MeasureCells(0, model()->rowCount(rootIndex()) - 1, 0, cols - 1);
}

int DataGrid::ContentsWidth() const
{
    // The width is the header length plus both frame edges, the indicator when shown, and the
    // vertical bar when it is always on or currently visible.
    int width = horizontalHeader()->length() + 2 * frameWidth();
    if (indicator_)
        width += verticalHeader()->sizeHint().width();
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn
        || (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && verticalScrollBar()->isVisible()))
        width += verticalScrollBar()->sizeHint().width();
    return width;
}

void DataGrid::WidenToText(int column)
{
    const int need = textWidths_.value(column);
    // Hidden columns are left alone, and a column is only ever widened here.
    if (!isColumnHidden(column) && columnWidth(column) < need)
        setColumnWidth(column, need);
}

// ---- fixed columns overlay ---------------------------------------------------------

int DataGrid::FrozenWidth() const
{
    // Only visible fixed columns count. The sum is also the x limit below which clicks are treated
    // as hitting the overlay.
    int width = 0;
    const int fixed = FixedDataColumns();
    for (int c = 0; c < fixed; ++c)
        if (!isColumnHidden(c))
            width += columnWidth(c);
    return width;
}

void DataGrid::SyncFrozen()
{
    const int fixed = FixedDataColumns();
    // There is no overlay without fixed columns, or when every fixed column is hidden or has zero
    // width.
    if (fixed == 0 || FrozenWidth() == 0) {
        frozen_->hide();
        return;
    }
    // Copying widths fires the overlay's sectionResized; syncingWidths_ keeps those from being
    // written back to the grid.
    syncingWidths_ = true;
    const int cols = DataColumnCount();
    for (int c = 0; c < cols; ++c) {
        // The overlay shows only the fixed, visible columns and hides the rest.
        const bool hidden = c >= fixed || isColumnHidden(c);
        frozen_->setColumnHidden(c, hidden);
        if (!hidden)
            frozen_->setColumnWidth(c, columnWidth(c));
    }
    syncingWidths_ = false;
    frozen_->setShowGrid(showGrid());
    frozen_->setGridStyle(gridStyle());
    frozen_->horizontalHeader()->setVisible(!horizontalHeader()->isHidden());
    frozen_->show();
    // The overlay is raised above the viewport, sized, and moved to the grid's scroll position.
    frozen_->raise();
    UpdateFrozenGeometry();
    frozen_->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void DataGrid::UpdateFrozenGeometry()
{
    // The base calls in here before the overlay exists.
    if (!frozen_ || frozen_->isHidden())
        return;
    // The overlay also covers the header row, so its header gets exactly the grid header's height,
    // or zero when that header is hidden.
    const int headerHeight = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->height();
    if (frozen_->horizontalHeader()->height() != headerHeight
        || frozen_->horizontalHeader()->minimumHeight() != headerHeight)
        frozen_->horizontalHeader()->setFixedHeight(headerHeight);
    const QRect vp = viewport()->geometry();
    // The overlay starts at the viewport's left edge, one header height above it, and is never
    // wider than the viewport.
    frozen_->setGeometry(vp.x(), vp.y() - headerHeight, std::min(FrozenWidth(), vp.width()),
                          vp.height() + headerHeight);
}

void DataGrid::updateGeometries()
{
    // The base calls this whenever headers or scroll bars are laid out again, so the overlay
    // follows.
    QTableView::updateGeometries();
    UpdateFrozenGeometry();
}

void DataGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    UpdateFrozenGeometry();
}

void DataGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    QScrollBar* bar = horizontalScrollBar();
    if (index.column() < FixedDataColumns()) {
        // Fixed columns are always in sight: only the row needs scrolling.
        const int keep = bar->value();
        QTableView::scrollTo(index, hint);
        bar->setValue(keep);
        return;
    }
    QTableView::scrollTo(index, hint);
    // After a normal scroll a free column can lie under the overlay. The bar is then moved left by
    // the covered part: covered 120 and left 80 scroll back 40 pixels.
    const int covered = FrozenWidth();
    const int left = columnViewportPosition(index.column());
    if (covered > 0 && left < covered)
        bar->setValue(bar->value() - (covered - left));
}

// ---- current cell ---------------------------------------------------------------

bool DataGrid::SelectCell(int gridCol, int /*row*/)
{
    // Without fixed-column editing, a cell is refused only when its grid column is within the
    // applied fixed count.
    if (!fixedColsEdit_)
        return gridCol >= appliedFixed_;
    // inSelectCell_ is true only for this call, so SetBaseFixed does not move the current cell
    // while the count changes.
    const QScopedValueRollback guard(inSelectCell_, true);
    // A fixed column that is selected stays unfixed, with those right of it,
    // until a column right of the requested count is selected again.
    if (gridCol <= requestedFixed_)
        ApplyFixedCols(gridCol);
    else if (appliedFixed_ != requestedFixed_)
        ApplyFixedCols(requestedFixed_);
    // Example: with 3 requested, selecting grid column 2 applies 2, and columns 2 and up stay free
    // until a column past 3 is selected, which applies 3 again. In this mode every cell is
    // allowed.
    return true;
}

bool DataGrid::RefusedByFixing(int dataColumn) const
{
    // Without fixed-column editing, a double click on an applied fixed column is refused.
    return !fixedColsEdit_ && GridColumn(dataColumn) < appliedFixed_;
}

bool DataGrid::HighlightCell(const QModelIndex& index, bool selected) const
{
    if (selected)
        return true;
    // Otherwise only row-select mode highlights, and then every cell of the current row is
    // highlighted.
    if (!linkActive_ || !asRowSelect_)
        return false;
    const QModelIndex current = currentIndex();
    return current.isValid() && index.row() == current.row();
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // lastColumn_ is the column EnsureCurrent returns to after the current cell is lost.
    if (current.isValid())
        lastColumn_ = current.column();
    // A row change repaints both views to move the row highlight. The indicator is repainted on
    // every change to move the arrow.
    if (asRowSelect_ && current.row() != previous.row()) {
        viewport()->update();
        frozen_->viewport()->update();
    }
    verticalHeader()->viewport()->update();
}

void DataGrid::TryMakeCurrent(const QModelIndex& index)
{
    if (!index.isValid() || index == currentIndex())
        return;
    // The move goes through SelectCell like any other move, which may change the fixing first.
    if (SelectCell(GridColumn(index.column()), index.row()))
        setCurrentIndex(index);
}

// With no current cell the target is the first visible tab stop in row 0. Otherwise the columns
// are walked right or left, wrapping to the next or previous row. At the grid's first or last
// cell, or after a full circle back to the start column, the current cell is kept.
QModelIndex DataGrid::TabTarget(bool forward) const
{
    const int cols = DataColumnCount();
    const int rows = cols > 0 ? model()->rowCount(rootIndex()) : 0;
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        for (int c = 0; c < cols; ++c)
            if (!isColumnHidden(c) && ColumnTabStop(c))
                return model()->index(0, c, rootIndex());
        return {};
    }
    int r = current.row();
    int c = current.column();
    for (int i = 0; i < cols; ++i) {
        if (forward) {
            if (++c >= cols) {
                if (r + 1 >= rows)
                    return current;
                ++r;
                c = 0;
            }
        } else if (--c < 0) {
            if (r == 0)
                return current;
            --r;
            c = cols - 1;
        }
        // Reaching the start column again means no other stop exists in a whole row's span.
        // Example: with 4 columns, a forward move from column 3 wraps to the next row at column 0
        // before testing columns.
        if (c == current.column())
            break;
        if (!isColumnHidden(c) && ColumnTabStop(c))
            return model()->index(r, c, rootIndex());
    }
    return current;
}

QModelIndex DataGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // No cursor move happens while no data is open.
    if (!HasOpenData())
        return {};
    const QModelIndex current = currentIndex();
    const int rows = model()->rowCount(rootIndex());
    QModelIndex target;
    switch (action) {
    case MoveNext:
    case MovePrevious:
        target = TabTarget(action == MoveNext);
        break;
    case MoveHome:
    case MoveEnd:
        if (rows == 0)
            return {};
        // Ctrl+Home and Ctrl+End keep the column and go to the first or last row.
        if (modifiers & Qt::ControlModifier) {
            // First or last record, same column.
            const int column = current.isValid() ? current.column() : FirstFreeIndex(0).column();
            target = model()->index(action == MoveHome ? 0 : rows - 1, column, rootIndex());
        } else {
            const int row = current.isValid() ? current.row() : 0;
            const int cols = DataColumnCount();
            int c = action == MoveHome ? 0 : cols - 1;
            const int step = action == MoveHome ? 1 : -1;
            // Home and End alone go to the first or last visible column of the row, fixed or not.
            // If every column is hidden, the cell stays.
            while (c >= 0 && c < cols && isColumnHidden(c))
                c += step;
            if (c < 0 || c >= cols)
                return current;
            target = model()->index(row, c, rootIndex());
        }
        break;
    default:
        target = QTableView::moveCursor(action, modifiers);
        break;
    }
    // Every move to a new valid index asks SelectCell. A refused move stays put, or goes to the
    // row's first free column when there is no current cell.
    if (!target.isValid() || target == current)
        return target;
    if (SelectCell(GridColumn(target.column()), target.row()))
        return target;
    return current.isValid() ? current : FirstFreeIndex(target.row());
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    // A plain Home from a column right of the applied fixed count goes to the first free column
    // rather than the row's first column. The key is used up even when SelectCell refuses the
    // move.
    if (event->key() == Qt::Key_Home && !(event->modifiers() & Qt::ControlModifier)) {
        const QModelIndex current = currentIndex();
        if (current.isValid() && GridColumn(current.column()) > appliedFixed_) {
            const QModelIndex target = model()->index(current.row(), appliedFixed_ - IndicatorCount(), rootIndex());
            if (target.isValid() && SelectCell(appliedFixed_, current.row()))
                setCurrentIndex(target);
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

// ---- mouse ---------------------------------------------------------------------------

void DataGrid::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    if (delta.y() == 0 && delta.x() != 0) {
        // A sideways tilt scrolls the columns as usual.
        QTableView::wheelEvent(event);
        return;
    }
    // One row per notch, whatever the system's wheel setting; the current
    // row stays where it is.
    QScrollBar* bar = verticalScrollBar();
    // One step of the bar is one row, because rows scroll per item.
    bar->setValue(bar->value() + (delta.y() > 0 ? -1 : 1));
    event->accept();
}

void DataGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // A click on another cell is swallowed, taking focus only, when it falls in the overlay's
    // width or SelectCell refuses it. Otherwise SelectCell may already have applied a new fixed
    // count before the base moves the cell.
    if (index.isValid() && index != currentIndex() &&
        (pos.x() < FrozenWidth() || !SelectCell(GridColumn(index.column()), index.row()))) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void DataGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        // Dragging moves the current cell: the same rules as a click.
        const QPoint pos = event->position().toPoint();
        const QModelIndex index = indexAt(pos);
        if (index.isValid() && index != currentIndex() &&
            (pos.x() < FrozenWidth() || !SelectCell(GridColumn(index.column()), index.row()))) {
            event->accept();
            return;
        }
    }
    QTableView::mouseMoveEvent(event);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // Double clicks within the overlay's width, or on a fixed column that may not be edited, do
    // not start editing.
    if (index.isValid() && (pos.x() < FrozenWidth() || RefusedByFixing(index.column()))) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Only presses and releases are noted here; the events still go on to the base.
    if (watched == horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            userSizing_ = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            userSizing_ = false;
        return QTableView::eventFilter(watched, event);
    }
    if (watched == frozen_->viewport()) {
        // Clicks on the fixed columns are judged by the grid itself.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(event);
            setFocus(Qt::MouseFocusReason);
            // Only the left button moves the current cell. Every press, double click, release and
            // move on the overlay is consumed, so the overlay never selects on its own.
            if (me->button() == Qt::LeftButton)
                TryMakeCurrent(frozen_->indexAt(me->position().toPoint()));
            return true;
        }
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            return true;
        // The wheel over the overlay scrolls the grid by the same one-row rule.
        case QEvent::Wheel:
            wheelEvent(static_cast<QWheelEvent*>(event));
            return true;
        default:
            break;
        }
    }
    return QTableView::eventFilter(watched, event);
}

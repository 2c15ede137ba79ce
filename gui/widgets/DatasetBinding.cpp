/*
 * Connects a DbDataset to a DataGrid and, optionally, to a RecordNavigator. BindGrid swaps in a
 * selection model that moves the dataset's current row before the grid's current cell may change
 * rows. It also wraps the grid's delegate in DbFieldDelegate, adds an Escape filter and error
 * reporting, keeps column widths in step with the fields, and makes the grid follow the dataset's
 * row. The navigator's buttons close any open cell editor before acting, and they are enabled from
 * the dataset's state. DbFieldDelegate leaves painting to the delegate it wraps, and
 * PasswordDelegate shows masked text.
 */
#include "gui/widgets/DatasetBinding.h"

#include "core/text/Sjis.h"
#include "gui/widgets/RecordNavigator.h"
#include "gui/widgets/DataGrid.h"
#include "platform/Platform.h"
#include "core/text/Utf8Text.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <QValidator>

#include <functional>
#include <memory>

namespace {

// What a grid cell editor accepts while typing.
class FieldValidator : public QValidator {
public:
    FieldValidator(DbField::Kind kind, int maxBytes, QObject* parent)
        : QValidator(parent), kind_(kind), maxBytes_(maxBytes) {}

    // Never returns Intermediate, so any text it refuses is rejected keystroke by keystroke.
    // Partial entries such as "", "-" or "1e" match the patterns and count as Acceptable.
    State validate(QString& input, int&) const override
    {
        switch (kind_) {
        case DbField::Integer: {
            // Static, so it is compiled once and shared by all validators. "+12" passes, while "1
            // 2" or "12a" is refused.
            static const QRegularExpression re(QStringLiteral("^\\s*[+-]?\\d*\\s*$"));
            return re.match(input).hasMatch() ? Acceptable : Invalid;
        }
        case DbField::Float: {
            static const QRegularExpression re(QStringLiteral("^\\s*[+-]?\\d*\\.?\\d*([eE][+-]?\\d*)?\\s*$"));
            return re.match(input).hasMatch() ? Acceptable : Invalid;
        }
        default:
            // A maxBytes of zero or less means no limit; otherwise the text is refused once
            // SjisByteLen of it exceeds maxBytes.
            return maxBytes_ <= 0 || SjisByteLen(input) <= maxBytes_ ? Acceptable : Invalid;
        }
    }

private:
    DbField::Kind kind_;
    int maxBytes_;
};

// Closes the cell editor open in VIEW, if any: committing what was typed to
// the row it was typed in, or dropping it.
void CloseOpenEditor(QAbstractItemView* view, bool commit)
{
    if (!view)
        return;
    // The view's editors are direct children of its viewport, and hidden ones are skipped.
    // commitData and closeEditor are protected in QAbstractItemView, so they are reached through
    // the meta-object system. Dropping closes with RevertModelCache so that nothing typed is kept.
    const auto children = view->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : children) {
        if (w->isHidden())
            continue;
        if (commit)
            QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, w));
        QMetaObject::invokeMethod(view, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, w),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint,
                                        commit ? QAbstractItemDelegate::NoHint
                                               : QAbstractItemDelegate::RevertModelCache));
    }
}

void CommitOpenEditor(QAbstractItemView* view)
{
    CloseOpenEditor(view, true);
}

void DropOpenEditor(QAbstractItemView* view)
{
    CloseOpenEditor(view, false);
}

// Escape in the grid (no cell editor open) drops the row's changes.
class EscapeCancels : public QObject {
public:
    EscapeCancels(DbDataset* ds, QObject* parent) : QObject(parent), ds_(ds) {}

protected:
    // Acts only while the dataset is editing and only on a bare Escape, which it consumes so the
    // grid never handles it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && ds_ && ds_->isEditing()) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                ds_->cancel();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A guarded pointer: once the dataset is destroyed, the filter passes every event on.
    QPointer<DbDataset> ds_;
};

// The selection model that posts before the current row moves.
class DbSelectionModel : public QItemSelectionModel {
public:
    DbSelectionModel(DbDataset* ds, QAbstractItemView* view)
        : QItemSelectionModel(ds, view), ds_(ds), view_(view) {}

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override
    {
        // These cases change the current index without touching the dataset: no dataset, a move
        // the dataset is making itself, an invalid or foreign index, or a move within the current
        // row, such as changing column.
        if (!ds_ || ds_->isMovingCursor() || !index.isValid() || index.model() != ds_.data()
            || index.row() == ds_->currentRow()) {
            QItemSelectionModel::setCurrentIndex(index, command);
            return;
        }
        // What was typed belongs to the row being left.
        CommitOpenEditor(view_);
        const int column = index.column();
        // When setCurrentRow refuses, the current index is left untouched, so the grid stays on
        // the row in edit.
        if (!ds_->setCurrentRow(index.row()))
            return; // the row in edit could not be written: stay on it
        // The row is read back instead of using index.row(), because the dataset decides where it
        // lands. The index is then rebuilt from that row and the requested column.
        const int row = ds_->currentRow();
        if (row < 0 || column >= ds_->columnCount())
            return;
        QItemSelectionModel::setCurrentIndex(ds_->index(row, column), command);
    }

private:
    QPointer<DbDataset> ds_;
    QPointer<QAbstractItemView> view_;
};

} // namespace

// ---- grid ----------------------------------------------------------------------------

int ColumnPixelWidth(int width, const QFontMetrics& fm)
{
    // Width is in characters, and values below 1 count as 1. With width 10 and an average
    // character width of 7, the result is 10*7+4 = 74 pixels.
    return std::max(1, width) * fm.averageCharWidth() + 4;
}

// A named child object marks a dataset that already reports errors, so repeated calls connect only
// once. As the connection's context, the reporter dies with the dataset.
void ShowDatasetErrors(DbDataset* ds)
{
    static const QString kReporter = QStringLiteral("tv_datasetErrors");
    if (!ds || ds->findChild<QObject*>(kReporter, Qt::FindDirectChildrenOnly))
        return;
    auto* reporter = new QObject(ds);
    reporter->setObjectName(kReporter);
    QObject::connect(ds, &DbDataset::errorOccurred, reporter,
                     [](const QString& message) { platform::notifier().error(message); });
}

void BindGrid(DbDataset* ds, DataGrid* grid, RecordNavigator* nav)
{
    if (!ds || !grid)
        return;
    // setModel replaces the selection model, so it must come before the DbSelectionModel is
    // installed. Both the previous selection model and the one setModel created are released with
    // deleteLater, but only if the grid owns them.
    QItemSelectionModel* old = grid->selectionModel();
    grid->setModel(ds);
    if (old && old != grid->selectionModel() && old->parent() == grid)
        old->deleteLater();
    QItemSelectionModel* created = grid->selectionModel();
    grid->setSelectionModel(new DbSelectionModel(ds, grid));
    if (created && created->parent() == grid)
        created->deleteLater();
    // An existing DbFieldDelegate is not wrapped again, so repeated binding does not nest
    // delegates. The old delegate stays in use as the painter.
    if (!dynamic_cast<DbFieldDelegate*>(grid->itemDelegate()))
        grid->setItemDelegate(new DbFieldDelegate(ds, grid->itemDelegate(), grid));
    // Views outlive the dataset in a window; leave them without a model.
    QObject::connect(ds, &DbDataset::aboutToBeDestroyed, grid, [grid, ds] {
        if (grid->model() == ds)
            grid->setModel(nullptr);
    });
    grid->installEventFilter(new EscapeCancels(ds, grid));
    ShowDatasetErrors(ds);

    QPointer<DataGrid> g(grid);
    // The widths follow the fields when other fields are shown; rows read
    // again (a refresh, a reopening) keep the widths the columns have, fitted
    // to their texts or dragged by the user.
    auto applyWidths = [ds, g, shown = std::make_shared<QStringList>()] {
        if (!g)
            return;
        QStringList fields;
        for (int c = 0; c < ds->columnCount(); ++c) {
            const DbField& f = ds->fields()[ds->columnField(c)];
            fields << f.name + QLatin1Char('/') + QString::number(f.width);
        }
        if (fields == *shown)
            return;
        *shown = fields;
        const QFontMetrics fm(g->font());
        for (int c = 0; c < ds->columnCount(); ++c)
            g->setColumnWidth(c, ColumnPixelWidth(ds->fields()[ds->columnField(c)].width, fm));
    };
    QObject::connect(ds, &QAbstractItemModel::modelReset, grid, applyWidths);
    applyWidths();

    // When the dataset has no row, the current cell is cleared. Otherwise the current column is
    // kept, falling back to LastColumn and then to 0: with the cursor in column 3 and the dataset
    // on row 7, cell (7,3) becomes current. Because the dataset already sits on that row,
    // DbSelectionModel passes the change straight through.
    auto follow = [ds, g](int row) {
        if (!g || g->model() != ds)
            return;
        if (row < 0) {
            g->selectionModel()->clearCurrentIndex();
            return;
        }
        const QModelIndex cur = g->currentIndex();
        if (cur.isValid() && cur.row() == row)
            return;
        int col = cur.isValid() ? cur.column() : g->LastColumn();
        if (col < 0 || col >= ds->columnCount())
            col = 0;
        g->selectionModel()->setCurrentIndex(ds->index(row, col), QItemSelectionModel::ClearAndSelect);
    };
    QObject::connect(ds, &DbDataset::currentRowChanged, grid, follow);
    if (ds->currentRow() >= 0)
        follow(ds->currentRow());

    if (!nav)
        return;
    using B = RecordNavigator;
    // Using the dataset as the connection context removes these handlers when it is destroyed.
    // Each click commits typed text to the row before the action runs; only Cancel drops it.
    auto on = [ds, g, nav](B::Button b, std::function<void()> action) {
        QObject::connect(nav->button(b), &QToolButton::clicked, ds, [g, action, b] {
            if (b == B::Cancel)
                DropOpenEditor(g);
            else
                CommitOpenEditor(g);
            action();
        });
    };
    on(B::First, [ds] { ds->first(); });
    on(B::Prior, [ds] { ds->prior(); });
    on(B::Next, [ds] { ds->next(); });
    on(B::Last, [ds] { ds->last(); });
    on(B::Insert, [ds] { ds->insertRecord(); });
    // In an insert, Delete cancels the new row instead. Confirmation is asked only when there is a
    // row and the dataset allows deletion.
    on(B::Delete, [ds] {
        if (ds->state() == DbDataset::State::Insert) {
            ds->cancel();
            return;
        }
        if (ds->currentRow() < 0 || !ds->allowDelete())
            return; // no question about a delete the dataset refuses
        if (platform::notifier().confirm(T("レコードを削除しますか?")))
            ds->deleteRecord();
    });
    on(B::Post, [ds] { ds->post(); });
    on(B::Cancel, [ds] { ds->cancel(); });
    // Typing goes on in the new row, not on the button.
    QObject::connect(nav->button(B::Insert), &QToolButton::clicked, grid, [g] {
        if (g && g->isVisible())
            g->setFocus(Qt::OtherFocusReason);
    });

    // With 5 records and the current row at 4, Next and Last are disabled while First and Prior
    // stay enabled. Delete also needs at least one record.
    auto enable = [ds, nav] {
        const bool open = ds->isOpen();
        const bool editable = open && !ds->isReadOnly();
        const int n = ds->recordCount();
        const int current = ds->currentRow();
        nav->button(B::First)->setEnabled(open && current > 0);
        nav->button(B::Prior)->setEnabled(open && current > 0);
        nav->button(B::Next)->setEnabled(open && current >= 0 && current < n - 1);
        nav->button(B::Last)->setEnabled(open && current >= 0 && current < n - 1);
        nav->button(B::Insert)->setEnabled(editable && ds->allowInsert());
        nav->button(B::Delete)->setEnabled(editable && ds->allowDelete() && n > 0);
        nav->button(B::Post)->setEnabled(editable && ds->isEditing());
        nav->button(B::Cancel)->setEnabled(editable && ds->isEditing());
    };
    QObject::connect(ds, &DbDataset::stateChanged, nav, enable);
    if (auto* delegate = dynamic_cast<DbFieldDelegate*>(grid->itemDelegate())) {
        // Post and Cancel are enabled as soon as the user types, before the dataset reports an
        // editing state. The next stateChanged recomputes them through enable.
        QObject::connect(delegate, &DbFieldDelegate::editorTyped, nav, [ds, nav] {
            if (ds->isOpen() && !ds->isReadOnly()) {
                nav->button(B::Post)->setEnabled(true);
                nav->button(B::Cancel)->setEnabled(true);
            }
        });
    }
    enable();
}

// ---- delegates ----------------------------------------------------------------------

DbFieldDelegate::DbFieldDelegate(DbDataset* dataset, QAbstractItemDelegate* painter, QObject* parent)
    : QStyledItemDelegate(parent), dataset_(dataset), painter_(painter)
{
}

void DbFieldDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (painter_)
        painter_->paint(painter, option, index);
    else
        QStyledItemDelegate::paint(painter, option, index);
}

QSize DbFieldDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return painter_ ? painter_->sizeHint(option, index) : QStyledItemDelegate::sizeHint(option, index);
}

QWidget* DbFieldDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    // Fields that edit a key get a list of lookup names whose first entry is blank. The other
    // fields get the base editor.
    const int field = dataset_ ? dataset_->columnField(index.column()) : -1;
    if (field >= 0 && dataset_->fields()[field].editsKey()) {
        // A name is picked from the list; the blank entry clears the key.
        auto* combo = new QComboBox(parent);
        combo->addItem(QString());
        combo->addItems(dataset_->lookupChoices(dataset_->fields()[field].name));
        connect(combo, &QComboBox::activated, this, [this, combo] {
            emit editorTyped();
            // createEditor is const, but commitData is a non-const signal. Since activated fires
            // only on a user's choice, the value is written right away.
            emit const_cast<DbFieldDelegate*>(this)->commitData(combo);
        });
        return combo;
    }
    QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
    auto* edit = qobject_cast<QLineEdit*>(w);
    if (!edit || !dataset_)
        return w;
    const int f = dataset_->columnField(index.column());
    if (f >= 0) {
        const DbField& def = dataset_->fields()[f];
        // The validator is parented to the line edit, so it is freed along with the editor.
        edit->setValidator(new FieldValidator(def.kind, dataset_->maxBytes(f), edit));
    }
    connect(edit, &QLineEdit::textEdited, this, &DbFieldDelegate::editorTyped);
    return w;
}

void DbFieldDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // A value missing from the list gives findText -1, which is clamped to 0, the blank entry.
        combo->setCurrentIndex(std::max(0, combo->findText(index.data(Qt::EditRole).toString(), Qt::MatchExactly)));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void DbFieldDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // Leaving the list untouched keeps a key that has no name.
        const QString name = combo->currentText();
        // setData runs only when the chosen text differs from the stored edit value.
        if (name != index.data(Qt::EditRole).toString())
            model->setData(index, name, Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

QString PasswordDelegate::mask(const QString& password)
{
    // Produces one '*' per byte counted by SjisByteLen, not per character, so the mask's length
    // can exceed the character count.
    return QString(SjisByteLen(password), QLatin1Char('*'));
}

QString PasswordDelegate::displayText(const QVariant& value, const QLocale&) const
{
    return mask(value.toString());
}

// A dataset shown in data grids: the grid's row changes post the row being
// left, the record navigator's buttons drive the cursor and the edits, cell
// editors take only what the field can hold, and the dataset's errors and
// the delete question reach the user in message boxes.
#pragma once

#include "core/database/DbDataset.h"

#include <QPointer>
#include <QStyledItemDelegate>

class DataGrid;
class QFontMetrics;
class RecordNavigator;

// Shows DATASET in GRID (column widths from the display widths) and hooks
// the grid's row changes to posting and the navigator's buttons to the
// cursor and edit operations. NAV may be null. The dataset's errors are shown.
void BindGrid(DbDataset* dataset, DataGrid* grid, RecordNavigator* nav = nullptr);

// Shows every error DATASET reports in an error box, once however often
// it is called.
void ShowDatasetErrors(DbDataset* dataset);

// Pixel width of a column of WIDTH characters in a font.
int ColumnPixelWidth(int width, const QFontMetrics& fm);

// The editor side of a dataset's grid columns: text editors limited to the
// field's size in Windows-31J bytes, number fields to number characters, and
// a list of the source's names for a lookup edited through its key.
// Painting goes to PAINTER (the grid's own delegate) when given.
class DbFieldDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    DbFieldDelegate(DbDataset* dataset, QAbstractItemDelegate* painter, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

signals:
    // The user typed in a cell editor: there is something to post or drop
    // before the dataset itself hears of it.
    void editorTyped() const;

private:
    QPointer<DbDataset> dataset_;
    QPointer<QAbstractItemDelegate> painter_;
};

// Shows a password as one "*" per Windows-31J byte of the stored value; the
// editor shows the real value.
class PasswordDelegate : public DbFieldDelegate {
public:
    PasswordDelegate(DbDataset* dataset, QObject* parent) : DbFieldDelegate(dataset, nullptr, parent) {}
    QString displayText(const QVariant& value, const QLocale& locale) const override;
    static QString mask(const QString& password);
};

// An editable dataset over one table (or a select) of a Firebird database,
// shown in data grids. Rows have no keys of their own, so each row is
// addressed by its RDB$DB_KEY, never by its values: two identical rows stay
// two rows, and changing one changes only that one.
//
// Edits are buffered in the current row and written when the row is left,
// on post(), or before the dataset closes or refreshes. A write that the
// engine refuses is reported by errorOccurred() and the row stays in edit,
// so nothing is lost and nothing half-written is left behind (every write is
// one statement). The dataset never talks to the user: whoever shows it
// shows its errors.
#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <functional>

class DbDataset;

// One field of a dataset: a column of its table, or a lookup that shows a
// value of another dataset's row found by key.
struct DbField {
    enum Kind { Auto, Text, Integer, Float };

    QString name;
    QString label;        // display label (grid caption)
    int width = 0;        // display width in characters; 0: from the column
    bool visible = true;
    Kind kind = Auto;     // Auto: the column's type
    int size = 0;         // text: most Windows-31J bytes an editor takes; 0: the column's length
    bool readOnly = false;

    // Lookup: the value of lookupResult in the row of lookupSource whose
    // lookupKey equals this dataset's keyField. Read-only unless made
    // otherwise: then a result text written to it sets keyField to the key
    // of the first source row showing that text.
    QString keyField;
    DbDataset* lookupSource = nullptr;
    QString lookupKey;
    QString lookupResult;

    bool isLookup() const { return lookupSource != nullptr; }
    bool editsKey() const { return isLookup() && !readOnly; }

    static DbField column(const QString& name, const QString& label, int width = 0,
                          Kind kind = Auto, int size = 0);
    static DbField hidden(const QString& name, Kind kind = Auto, int size = 0);
    static DbField lookup(const QString& name, const QString& label, int width, const QString& keyField,
                          DbDataset* source, const QString& sourceKey, const QString& sourceResult,
                          int size = 0);
};

class DbDataset : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit DbDataset(QObject* parent = nullptr);
    ~DbDataset() override;

    // ---- source -------------------------------------------------------------
    void setDatabase(const QSqlDatabase& db) { db_ = db; }
    QSqlDatabase database() const { return db_; }
    // The fields of the table are selected from it and written back to it.
    void setTableName(const QString& table);
    QString tableName() const { return table_; }
    // A select of its own instead (params bound by name). Rows are editable
    // (written to updateTable) only when the select names the key bytes of
    // that table's rows DBK1..DBK8, as DbKeyColumns() gives them.
    void setSelectSql(const QString& sql, const QString& updateTable = QString(),
                      const QVariantMap& params = {});
    // Fields in display order. Without any, the table's columns are used.
    void setFields(const QList<DbField>& fields);
    const QList<DbField>& fields() const { return fields_; }
    int fieldIndex(const QString& name) const; // -1 when none
    // Order of the rows: field names joined by ",". Reopens an open
    // dataset. Throws DbError for a name that is not a column (the order
    // stays as it was).
    void setIndexFieldNames(const QString& names);
    QString indexFieldNames() const { return indexFields_.join(QLatin1Char(',')); }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool isReadOnly() const;
    // Whether rows may be added or deleted; a refused insertRecord() or
    // deleteRecord() does nothing and returns false, whoever calls it.
    void setAllowInsert(bool allow) { allowInsert_ = allow; }
    bool allowInsert() const { return allowInsert_; }
    void setAllowDelete(bool allow) { allowDelete_ = allow; }
    bool allowDelete() const { return allowDelete_; }

    // ---- life -----------------------------------------------------------------
    // Throws DbError; the dataset stays as it was.
    void open();
    // Posts a pending edit first; false when that failed (still open).
    bool close();
    // Posts a pending edit, reads the rows again and keeps the cursor on the
    // same row (or the same position when that row is gone). False when the
    // post failed; throws DbError when reading failed (the old rows stay).
    bool refresh();
    bool isOpen() const { return open_; }
    State state() const { return state_; }
    bool isEditing() const { return state_ == State::Edit || state_ == State::Insert; }
    bool isModified() const;

    // ---- labels ---------------------------------------------------------------
    QString fieldLabel(const QString& field) const;
    void setFieldLabel(const QString& field, const QString& label);
    QStringList displayLabels() const;                // every field, in field order
    void setDisplayLabels(const QStringList& labels); // the same order

    // ---- cursor ---------------------------------------------------------------
    int recordCount() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.isEmpty(); }
    int currentRow() const { return current_; }
    // Leaves the current row (posting it) and moves. False when the post
    // failed: the cursor stays on the row in edit.
    bool setCurrentRow(int row);
    bool first() { return setCurrentRow(0); }
    bool prior() { return setCurrentRow(current_ - 1); }
    bool next() { return setCurrentRow(current_ + 1); }
    bool last() { return setCurrentRow(recordCount() - 1); }
    // Moves to the first row whose field equals value.
    bool locate(const QString& field, const QVariant& value);
    QByteArray rowKey(int row) const;

    // ---- values ---------------------------------------------------------------
    // The value shown in a row: the edit buffer for the row in edit; lookups
    // resolved. Invalid for an unknown field or row.
    QVariant value(int row, const QString& field) const;
    QVariant fieldValue(const QString& field) const { return value(current_, field); }
    // Puts the current row in edit and sets a field (for a lookup edited
    // through its key, the key of the name given). False for a read-only
    // field, a value that is not a number for a number field, a name the
    // lookup does not know, or a failed edit start.
    bool setFieldValue(const QString& field, const QVariant& value);
    // The stored fields of a row as name → value.
    QVariantMap rowValues(int row) const;
    // The texts a lookup field shows for its source's rows, in their order,
    // each once, blanks left out.
    QStringList lookupChoices(const QString& field) const;

    // ---- editing --------------------------------------------------------------
    bool edit();
    // A new empty row before the current one (pending until posted).
    bool insertRecord();
    // Writes the row in edit (INSERT or UPDATE by key), re-reads it as stored
    // and runs afterPost; a table in an index order is then re-read, so the
    // row stands at its place in that order. A refused write reports the engine's message and
    // keeps the row in edit. True when nothing was pending.
    bool post();
    void cancel();
    // Deletes the current row by key (a pending new row is just dropped).
    bool deleteRecord();
    // Posts a modified row, drops an unmodified one; false when the post failed.
    bool applyPending();

    // Runs before a row goes into edit.
    std::function<void()> beforeEdit;
    // Runs after a row was written, with its stored values.
    std::function<void(const QVariantMap&)> afterPost;

    // ---- columns ----------------------------------------------------------------
    // The field shown in model column COLUMN (-1 when none) and back.
    int columnField(int column) const;
    int fieldColumn(const QString& field) const;

    // ---- model ----------------------------------------------------------------
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Text of a value as the grid shows it.
    static QString displayText(const DbField& field, const QVariant& value);
    // Editor limit of a field in bytes (text fields), 0 for none.
    int maxBytes(int fieldIdx) const;

    // True while the dataset moves its cursor itself: the views bound to it
    // follow then and must not move it back.
    bool isMovingCursor() const { return syncing_; }

signals:
    void currentRowChanged(int row);
    // State, cursor or row count changed (navigator buttons follow it).
    void stateChanged();
    // A value or write was refused: the message for the user, sent at the
    // moment the operation fails (the operation then returns false).
    void errorOccurred(const QString& message);
    // Sent first thing on destruction, while the views can still let go.
    void aboutToBeDestroyed();

private:
    void removeRowAt(int row);
    struct Row {
        QByteArray key;       // empty for a new row not yet written
        QVector<QVariant> v;  // per field; lookups unused
    };

    QString writeTable() const;
    QString selectSql(const QString& extraWhere = QString()) const;
    QList<Row> load(const QString& sql);
    void resolveKinds();
    QVariant typedNull(const DbField& f) const;
    bool convert(const DbField& f, const QVariant& in, QVariant* out) const;
    bool sameValue(const QVariant& a, const QVariant& b) const;
    int findKey(const QByteArray& key) const;
    bool leaveRow();
    bool doPost();
    bool postInPlace();
    void reread(int row);
    void emitRowChanged(int row);
    void emitCursor();
    void lookupSourceChanged();
    QString lookupText(const DbField& f, const QVariant& key) const;
    bool lookupKey(const DbField& f, const QString& text, QVariant* key) const;
    bool editable(const DbField& f) const;
    QList<int> storedFields() const;

    QSqlDatabase db_;
    QString table_;
    QString customSql_;
    QString updateTable_;
    QVariantMap params_;
    QList<DbField> fields_;
    QList<int> visible_;           // model column → field index
    QStringList indexFields_;
    bool readOnly_ = false;
    bool allowInsert_ = true;
    bool allowDelete_ = true;
    bool open_ = false;
    bool kindsResolved_ = false;
    bool keyed_ = false;           // the select gives each row's key

    QList<Row> rows_;
    int current_ = -1;
    State state_ = State::Inactive;
    int editRow_ = -1;
    QVector<QVariant> buffer_;
    QVector<bool> modified_;
    quint64 generation_ = 0;      // bumped whenever rows are added, removed or reread
    bool syncing_ = false;         // the bound views follow the cursor, not the other way

    // Lookup caches per field index, built on demand.
    mutable QHash<int, QHash<QString, QString>> lookupCache_;
    QList<QMetaObject::Connection> lookupConnections_;
};

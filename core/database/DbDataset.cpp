/*
 * Holds a whole table, or a custom select, in memory as a Qt table model with one cursor row and
 * one edit buffer. open and refresh read every row through load, which also takes each row's eight
 * DB_KEY bytes; later updates, deletes and rereads address the row by that key, and a load without
 * keys makes the dataset read-only. A row goes from Browse to Edit or Insert: setFieldValue
 * converts a value into buffer_ and marks it in modified_, and leaving the row posts it when
 * something changed and cancels it otherwise. generation_ counts each change to the row list, so
 * code that moves the cursor can tell when rows moved under it. Lookup fields show a value from
 * another dataset; it is cached per field and the cache is dropped when that dataset changes.
 */
#include "core/database/DbDataset.h"

#include "core/base/Errors.h"
#include "core/database/Database.h"
#include "core/text/Utf8Text.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace {

// The engine's own text, without the statement DbExec appends.
QString EngineMessage(const DbError& e, const QString& sql)
{
    QString m = e.message();
    // DbStatement appends "\r" and the statement to the engine's text. Only that exact tail is cut
    // off, so a message that ends some other way stays whole.
    const QString tail = QStringLiteral("\r") + sql;
    if (m.endsWith(tail))
        m.chop(tail.size());
    return m;
}

bool IsNumberType(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A value in a form two datasets' keys can be compared by.
QString KeyText(const QVariant& v)
{
    // A null gives the empty key, and lookupText never stores the empty key, so a null never
    // matches anything.
    if (!v.isValid() || v.isNull())
        return QString();
    // Numbers of every width are written as doubles with 17 significant digits, so int 5 and
    // double 5.0 both give "n:5". The string "5" gives "s:5" and does not match them.
    if (IsNumberType(v))
        return QStringLiteral("n:") + QString::number(v.toDouble(), 'g', 17);
    return QStringLiteral("s:") + v.toString();
}

// One of the eight key-byte columns DbKeyColumns() names.
bool IsKeyColumn(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^DBK[1-8]$"), QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

bool IsIdentifier(const QString& s)
{
    // Only names shaped like identifiers are looked up in the catalogue.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    return re.match(s).hasMatch();
}

} // namespace

// ---- fields ---------------------------------------------------------------------

DbField DbField::column(const QString& name, const QString& label, int width, Kind kind, int size)
{
    DbField f;
    f.name = name;
    f.label = label;
    f.width = width;
    f.kind = kind;
    f.size = size;
    return f;
}

DbField DbField::hidden(const QString& name, Kind kind, int size)
{
    // A hidden field uses its name as its label and has width 0; resolveKinds fills in the width
    // later.
    DbField f = column(name, name, 0, kind, size);
    f.visible = false;
    return f;
}

DbField DbField::lookup(const QString& name, const QString& label, int width, const QString& keyField,
                        DbDataset* source, const QString& sourceKey, const QString& sourceResult, int size)
{
    DbField f = column(name, label, width, Text, size);
    f.keyField = keyField;
    f.lookupSource = source;
    f.lookupKey = sourceKey;
    f.lookupResult = sourceResult;
    // A lookup field starts read-only. editable() lets it take a value only when this flag is
    // cleared and its key field can itself be written.
    f.readOnly = true;
    return f;
}

// ---- dataset ----------------------------------------------------------------------

DbDataset::DbDataset(QObject* parent) : QAbstractTableModel(parent) {}

DbDataset::~DbDataset()
{
    // The lookup sources are disconnected before aboutToBeDestroyed is emitted, so a signal from a
    // source cannot reach this dataset while it is being destroyed.
    for (const auto& c : std::as_const(lookupConnections_))
        disconnect(c);
    emit aboutToBeDestroyed();
}

void DbDataset::setTableName(const QString& table)
{
    table_ = table.trimmed().toUpper();
    // A table name and a custom select exclude each other: setting either one clears the other's
    // state.
    customSql_.clear();
    updateTable_.clear();
    params_.clear();
    // Field kinds are read again for the new source on the next open.
    kindsResolved_ = false;
}

void DbDataset::setSelectSql(const QString& sql, const QString& updateTable, const QVariantMap& params)
{
    customSql_ = sql;
    updateTable_ = updateTable.trimmed().toUpper();
    params_ = params;
    table_.clear();
    kindsResolved_ = false;
}

QString DbDataset::writeTable() const
{
    // A plain table is written to itself. A custom select is written only to its updateTable, and
    // when that is empty nothing is written.
    return customSql_.isEmpty() ? table_ : updateTable_;
}

// Before open, keyed_ is not yet known, so only readOnly_ and the write table decide. After open,
// a load without keys also makes the dataset read-only.
bool DbDataset::isReadOnly() const
{
    // Rows that cannot be told apart by their key are never written.
    return readOnly_ || writeTable().isEmpty() || (open_ && !keyed_);
}

void DbDataset::setFields(const QList<DbField>& fields)
{
    // The columns change, so views are reset rather than updated.
    beginResetModel();
    fields_ = fields;
    visible_.clear();
    // visible_ maps each model column to a field index, e.g. fields [A hidden, B, C] give visible_
    // [1, 2], so column 0 shows B.
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].visible)
            visible_ << i;
    kindsResolved_ = false;
    lookupCache_.clear();
    // Old connections are dropped, then each distinct source is connected once on its four change
    // signals.
    for (const auto& c : std::as_const(lookupConnections_))
        disconnect(c);
    lookupConnections_.clear();
    QList<DbDataset*> sources;
    for (const DbField& f : std::as_const(fields_))
        if (f.lookupSource && !sources.contains(f.lookupSource))
            sources << f.lookupSource;
    for (DbDataset* s : sources) {
        auto changed = [this] { lookupSourceChanged(); };
        lookupConnections_ << connect(s, &QAbstractItemModel::modelReset, this, changed);
        lookupConnections_ << connect(s, &QAbstractItemModel::rowsInserted, this, changed);
        lookupConnections_ << connect(s, &QAbstractItemModel::rowsRemoved, this, changed);
        lookupConnections_ << connect(s, &QAbstractItemModel::dataChanged, this, changed);
    }
    // An open dataset keeps its rows but resizes them to the new field count. Fields that are new
    // hold no value until the next load.
    if (open_) {
        for (Row& r : rows_)
            r.v.resize(fields_.size());
        buffer_.resize(fields_.size());
        modified_.resize(fields_.size());
    }
    endResetModel();
}

int DbDataset::fieldIndex(const QString& name) const
{
    // Names match case-insensitively, and the first match wins.
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QList<int> DbDataset::storedFields() const
{
    QList<int> out;
    for (int i = 0; i < fields_.size(); ++i)
        if (!fields_[i].isLookup())
            out << i;
    return out;
}

void DbDataset::setIndexFieldNames(const QString& names)
{
    QStringList list;
    for (const QString& part : names.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString n = part.trimmed().toUpper();
        if (n.isEmpty())
            continue;
        const int fi = fieldIndex(n);
        // A name that is not among the stored fields is accepted when it is a column of the plain
        // table. A custom select accepts only its own fields.
        bool known = fi >= 0 && !fields_[fi].isLookup();
        if (!known && !table_.isEmpty() && IsIdentifier(n))
            known = DbColumnNames(db_, table_).contains(n);
        if (!known)
            throw DbError(QStringLiteral("%1: %2").arg(T("並び順の項目がありません"), n));
        list << n;
    }
    // An unchanged order does not reload.
    if (list == indexFields_)
        return;
    const QStringList old = indexFields_;
    indexFields_ = list;
    if (!open_)
        return;
    // When refresh refuses (a pending post failed) or throws, the old order is put back, so
    // indexFields_ always matches the rows that are loaded.
    try {
        if (!refresh())
            indexFields_ = old;
    } catch (const DbError&) {
        indexFields_ = old;
        throw;
    }
}

void DbDataset::resolveKinds()
{
    if (kindsResolved_)
        return;
    // A dataset without fields of its own builds one Text field per column, then resolves them
    // like defined fields.
    if (fields_.isEmpty()) {
        // Without fields of its own the dataset shows every column.
        QStringList names;
        if (!table_.isEmpty()) {
            names = DbColumnNames(db_, table_);
        } else {
            // The custom select runs once here only to read its column list. The DBK key columns
            // are left out so that they never show as fields.
            const QSqlRecord rec = DbExec(db_, customSql_, params_).record();
            for (int i = 0; i < rec.count(); ++i)
                if (!IsKeyColumn(rec.fieldName(i)))
                    names << rec.fieldName(i);
        }
        QList<DbField> defs;
        for (const QString& c : std::as_const(names))
            defs << DbField::column(c, c);
        setFields(defs);
    }
    const QString table = writeTable();
    if (!table.isEmpty()) {
        // The write table's record gives the column types used to settle Auto kinds.
        const QSqlRecord rec = db_.record(table);
        for (DbField& f : fields_) {
            if (f.isLookup())
                continue;
            const int i = rec.indexOf(f.name);
            if (i < 0)
                continue;
            if (f.kind == DbField::Auto) {
                switch (rec.field(i).metaType().id()) {
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::Short:
                    f.kind = DbField::Integer;
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    f.kind = DbField::Float;
                    break;
                default:
                    f.kind = DbField::Text;
                    break;
                }
            }
            // A Text field without a size or width takes the column's character length for
            // whichever of the two is missing.
            if (f.kind == DbField::Text && (f.size <= 0 || f.width <= 0)) {
                const int len = DbColumnLength(db_, table, f.name);
                if (f.size <= 0)
                    f.size = len;
                if (f.width <= 0)
                    f.width = len;
            }
        }
    }
    // Fields that are still unsettled become Text. A field without a width gets its size, or 10,
    // e.g. a Text field of size 0 is 10 wide.
    for (DbField& f : fields_) {
        if (f.kind == DbField::Auto)
            f.kind = DbField::Text;
        if (f.width <= 0)
            f.width = f.kind == DbField::Text && f.size > 0 ? f.size : 10;
    }
    kindsResolved_ = true;
}

QString DbDataset::selectSql(const QString& extraWhere) const
{
    // A custom select gets only an order by appended. extraWhere does not apply to it.
    if (!customSql_.isEmpty()) {
        QString sql = customSql_;
        if (!indexFields_.isEmpty())
            sql += QStringLiteral(" order by ") + indexFields_.join(QLatin1Char(','));
        return sql;
    }
    QStringList cols;
    for (int i : storedFields())
        cols << fields_[i].name;
    // The key columns always come after the stored fields; load finds them by name.
    cols << DbKeyColumns();
    QString sql = QStringLiteral("select ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" from ") + table_;
    // A where clause and the order by are never both added: with extraWhere the order is left out.
    if (!extraWhere.isEmpty())
        sql += QStringLiteral(" where ") + extraWhere;
    else if (!indexFields_.isEmpty())
        sql += QStringLiteral(" order by ") + indexFields_.join(QLatin1Char(','));
    return sql;
}

QList<DbDataset::Row> DbDataset::load(const QString& sql)
{
    QList<Row> rows;
    // Bound parameters belong only to the custom select.
    QSqlQuery q = DbExec(db_, sql, customSql_.isEmpty() ? QVariantMap() : params_);
    const QSqlRecord rec = q.record();
    // at[i] is the result column of field i, or -1 for lookups and for fields the result does not
    // have.
    QVector<int> at(fields_.size(), -1);
    for (int i = 0; i < fields_.size(); ++i)
        if (!fields_[i].isLookup())
            at[i] = rec.indexOf(fields_[i].name);
    const int key = rec.indexOf(QStringLiteral("DBK1"));
    // The row has keys only when DBK1 through DBK8 are consecutive columns, e.g. DBK1 at 5 and
    // DBK8 at 12.
    keyed_ = key >= 0 && rec.indexOf(QStringLiteral("DBK8")) == key + 7;
    while (q.next()) {
        Row r;
        r.v.resize(fields_.size());
        for (int i = 0; i < fields_.size(); ++i)
            if (at[i] >= 0)
                r.v[i] = q.value(at[i]);
        // Keys are kept only when there is a table to write them back to.
        if (keyed_ && !writeTable().isEmpty())
            r.key = DbKeyFromRecord(q, key);
        rows << r;
    }
    return rows;
}

void DbDataset::open()
{
    // Opening a dataset that is already open reloads it and keeps the cursor.
    if (open_) {
        refresh();
        return;
    }
    if (table_.isEmpty() && customSql_.isEmpty())
        throw DbError(T("データセットの表が指定されていません。"));
    // Kinds are settled first because they may create the field list that load maps onto.
    resolveKinds();
    // Rows are read before the model reset begins, so a load that throws leaves the model as it
    // was.
    QList<Row> rows = load(selectSql());
    beginResetModel();
    rows_ = std::move(rows);
    open_ = true;
    state_ = State::Browse;
    editRow_ = -1;
    buffer_ = QVector<QVariant>(fields_.size());
    modified_ = QVector<bool>(fields_.size(), false);
    current_ = rows_.isEmpty() ? -1 : 0;
    lookupCache_.clear();
    ++generation_;
    // syncing_ is true only while these model signals are sent out.
    syncing_ = true;
    endResetModel();
    syncing_ = false;
    emitCursor();
}

bool DbDataset::close()
{
    if (!open_)
        return true;
    // A pending edit is posted or cancelled first. A failed post keeps the dataset open and
    // returns false.
    if (!leaveRow())
        return false;
    beginResetModel();
    rows_.clear();
    open_ = false;
    state_ = State::Inactive;
    current_ = -1;
    editRow_ = -1;
    ++generation_;
    syncing_ = true;
    endResetModel();
    syncing_ = false;
    emit stateChanged();
    return true;
}

bool DbDataset::refresh()
{
    if (!open_)
        return true;
    if (!leaveRow())
        return false;
    // The cursor returns to the same row by its key. When the key is missing or no longer found,
    // the cursor keeps its position, clamped, e.g. old row 7 with 5 rows left goes to row 4.
    const QByteArray key = rowKey(current_);
    const int oldRow = current_;
    QList<Row> rows = load(selectSql());
    beginResetModel();
    rows_ = std::move(rows);
    lookupCache_.clear();
    ++generation_;
    int row = key.isEmpty() ? -1 : findKey(key);
    if (row < 0)
        row = rows_.isEmpty() ? -1 : std::clamp(oldRow, 0, int(rows_.size()) - 1);
    current_ = row;
    syncing_ = true;
    endResetModel();
    syncing_ = false;
    emitCursor();
    return true;
}

bool DbDataset::isModified() const
{
    // There are changes to report only while a row is being edited or inserted.
    if (!isEditing())
        return false;
    for (bool m : modified_)
        if (m)
            return true;
    return false;
}

// ---- labels -------------------------------------------------------------------------

QString DbDataset::fieldLabel(const QString& field) const
{
    const int i = fieldIndex(field);
    return i < 0 ? QString() : fields_[i].label;
}

void DbDataset::setFieldLabel(const QString& field, const QString& label)
{
    const int i = fieldIndex(field);
    if (i < 0)
        return;
    fields_[i].label = label;
    // Only a visible column's header is repainted; a hidden field's label changes silently.
    const int c = visible_.indexOf(i);
    if (c >= 0)
        emit headerDataChanged(Qt::Horizontal, c, c);
}

QStringList DbDataset::displayLabels() const
{
    QStringList out;
    for (const DbField& f : fields_)
        out << f.label;
    return out;
}

void DbDataset::setDisplayLabels(const QStringList& labels)
{
    // Labels go to fields in field order, hidden fields included. Labels beyond the field count
    // are ignored.
    for (int i = 0; i < fields_.size() && i < labels.size(); ++i)
        fields_[i].label = labels[i];
    if (!visible_.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(visible_.size()) - 1);
}

// ---- cursor ---------------------------------------------------------------------------

QByteArray DbDataset::rowKey(int row) const
{
    return row >= 0 && row < rows_.size() ? rows_[row].key : QByteArray();
}

int DbDataset::findKey(const QByteArray& key) const
{
    // The empty key of an unkeyed row never matches.
    if (key.isEmpty())
        return -1;
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].key == key)
            return i;
    return -1;
}

void DbDataset::emitCursor()
{
    // syncing_ covers only currentRowChanged, not stateChanged.
    syncing_ = true;
    emit currentRowChanged(current_);
    syncing_ = false;
    emit stateChanged();
}

bool DbDataset::setCurrentRow(int row)
{
    if (!open_ || rows_.isEmpty())
        return false;
    // The target is clamped into range, e.g. row 10 with 3 rows becomes row 2.
    row = std::clamp(row, 0, int(rows_.size()) - 1);
    if (row == current_)
        return true;
    // The target's key and the generation are captured before leaveRow, because posting or
    // cancelling can reload or remove rows.
    const QByteArray key = rows_[row].key;
    const quint64 gen = generation_;
    if (!leaveRow())
        return false;
    // Leaving the row can remove the last row, e.g. a cancelled insert that was the only row.
    if (rows_.isEmpty()) {
        current_ = -1;
        emitCursor();
        return true;
    }
    if (gen != generation_) {
        // Leaving the row changed the rows (a dropped new row, a refresh by
        // the after-post check): find the target again by its key.
        const int found = findKey(key);
        // A target whose key is no longer found keeps its index, clamped into the new range.
        row = found >= 0 ? found : std::clamp(row, 0, int(rows_.size()) - 1);
    }
    // Signals go out only when the cursor really moves.
    if (row != current_) {
        current_ = row;
        emitCursor();
    }
    return true;
}

bool DbDataset::locate(const QString& field, const QVariant& value)
{
    const int f = fieldIndex(field);
    if (f < 0)
        return false;
    for (int r = 0; r < rows_.size(); ++r)
        if (sameValue(this->value(r, field), value))
            return setCurrentRow(r);
    return false;
}

// ---- values -----------------------------------------------------------------------------

QString DbDataset::lookupText(const DbField& f, const QVariant& key) const
{
    DbDataset* src = f.lookupSource;
    const int fi = fieldIndex(f.name);
    if (!src || fi < 0)
        return QString();
    auto it = lookupCache_.find(fi);
    // The map is built once per field. For duplicate keys the first row wins, and empty keys are
    // skipped.
    if (it == lookupCache_.end()) {
        QHash<QString, QString> map;
        const int k = src->fieldIndex(f.lookupKey);
        const int v = src->fieldIndex(f.lookupResult);
        if (k >= 0 && v >= 0) {
            for (const Row& r : src->rows_) {
                const QString kt = KeyText(r.v.value(k));
                if (!kt.isEmpty() && !map.contains(kt))
                    map.insert(kt, r.v.value(v).isNull() ? QString() : r.v.value(v).toString());
            }
        }
        it = lookupCache_.insert(fi, map);
    }
    // A key that is not in the source shows as the empty text.
    return it->value(KeyText(key));
}

bool DbDataset::lookupKey(const DbField& f, const QString& text, QVariant* key) const
{
    // An empty text clears the key, which is always accepted.
    if (text.isEmpty()) {
        *key = QVariant();
        return true;
    }
    const int k = f.lookupSource->fieldIndex(f.lookupKey);
    const int v = f.lookupSource->fieldIndex(f.lookupResult);
    if (k < 0 || v < 0)
        return false;
    for (const Row& r : f.lookupSource->rows_) {
        const QVariant shown = r.v.value(v);
        // The first source row whose shown text equals the given text exactly gives the key.
        if (!shown.isNull() && shown.toString() == text) {
            *key = r.v.value(k);
            return true;
        }
    }
    return false;
}

QStringList DbDataset::lookupChoices(const QString& field) const
{
    QStringList out;
    const int fi = fieldIndex(field);
    if (fi < 0 || !fields_[fi].isLookup())
        return out;
    const DbField& f = fields_[fi];
    const int v = f.lookupSource->fieldIndex(f.lookupResult);
    if (v < 0)
        return out;
    for (const Row& r : f.lookupSource->rows_) {
        const QVariant shown = r.v.value(v);
        const QString text = shown.isNull() ? QString() : shown.toString();
        // Choices keep the source's order, without blank texts and without repeats.
        if (!text.trimmed().isEmpty() && !out.contains(text))
            out << text;
    }
    return out;
}

void DbDataset::lookupSourceChanged()
{
    // Any change in a source drops every cached lookup map and repaints the whole grid.
    lookupCache_.clear();
    if (!rows_.isEmpty() && !visible_.isEmpty())
        emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, int(visible_.size()) - 1));
}

QVariant DbDataset::value(int row, const QString& field) const
{
    const int f = fieldIndex(field);
    if (f < 0 || row < 0 || row >= rows_.size())
        return QVariant();
    const DbField& def = fields_[f];
    // A lookup takes its key from the key field's value, which is the buffered value while that
    // row is being edited.
    if (def.isLookup()) {
        const QString text = lookupText(def, value(row, def.keyField));
        return text;
    }
    // The row being edited shows the buffer, not the stored values.
    if (row == editRow_ && isEditing())
        return buffer_.value(f);
    return rows_[row].v.value(f);
}

QVariantMap DbDataset::rowValues(int row) const
{
    QVariantMap m;
    // Only stored fields are included; lookup texts are left out.
    for (int i : storedFields())
        m.insert(fields_[i].name, value(row, fields_[i].name));
    return m;
}

QVariant DbDataset::typedNull(const DbField& f) const
{
    switch (f.kind) {
    case DbField::Integer:
        // A null carries its field's type rather than being an invalid QVariant.
        return QVariant(QMetaType::fromType<int>());
    case DbField::Float:
        return QVariant(QMetaType::fromType<double>());
    default:
        return QVariant(QMetaType::fromType<QString>());
    }
}

bool DbDataset::convert(const DbField& f, const QVariant& in, QVariant* out) const
{
    // A missing or null input becomes the field's typed null and always succeeds.
    if (!in.isValid() || in.isNull()) {
        *out = typedNull(f);
        return true;
    }
    switch (f.kind) {
    case DbField::Integer:
    case DbField::Float: {
        // A value that is already numeric is taken without parsing as text.
        if (IsNumberType(in)) {
            *out = f.kind == DbField::Integer ? QVariant(in.toInt()) : QVariant(in.toDouble());
            return true;
        }
        const QString t = in.toString().trimmed();
        // Blank text becomes null, e.g. "  " becomes null while "12x" fails.
        if (t.isEmpty()) {
            *out = typedNull(f);
            return true;
        }
        bool ok = false;
        if (f.kind == DbField::Integer) {
            const int n = t.toInt(&ok);
            if (ok)
                *out = n;
        } else {
            const double d = t.toDouble(&ok);
            // Text that parses to infinity or NaN is rejected.
            if (ok && std::isfinite(d))
                *out = d;
            else
                ok = false;
        }
        return ok;
    }
    default:
        *out = in.toString();
        return true;
    }
}

bool DbDataset::sameValue(const QVariant& a, const QVariant& b) const
{
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn;
    // Numbers compare by value, so int 5 equals double 5.0. Otherwise the texts must match and
    // both values must be non-numbers, so int 5 and "5" differ.
    if (IsNumberType(a) && IsNumberType(b))
        return a.toDouble() == b.toDouble();
    return a.toString() == b.toString() && IsNumberType(a) == IsNumberType(b);
}

bool DbDataset::setFieldValue(const QString& field, const QVariant& v)
{
    const int f = fieldIndex(field);
    if (f < 0 || !open_ || current_ < 0)
        return false;
    const DbField& def = fields_[f];
    if (!editable(def))
        return false;
    if (def.isLookup()) {
        // A name stands for its key: the key field is what gets written.
        QVariant key;
        if (!lookupKey(def, v.isNull() ? QString() : v.toString(), &key))
            return false;
        // The key found for the shown name is written to the key field, which goes through the
        // same checks again.
        return setFieldValue(def.keyField, key);
    }
    QVariant val;
    if (!convert(def, v, &val)) {
        const QString text = v.toString();
        // Only numeric kinds can fail to convert, so the message is either the integer one or the
        // float one.
        emit errorOccurred(def.kind == DbField::Integer ? IntErrorText(text) : FloatErrorText(text));
        return false;
    }
    if (!isEditing()) {
        // Setting a value that equals the stored one does not start an edit.
        if (sameValue(rows_[current_].v.value(f), val))
            return true;
        if (!edit())
            return false;
    }
    buffer_[f] = val;
    modified_[f] = true;
    // The edited row is repainted and state listeners are told that the row now has changes.
    emitRowChanged(editRow_);
    emit stateChanged();
    return true;
}

bool DbDataset::editable(const DbField& f) const
{
    if (f.readOnly || isReadOnly())
        return false;
    if (!f.isLookup())
        return true;
    const int key = fieldIndex(f.keyField);
    // A lookup can be edited only through a key field that is itself stored and writable.
    return key >= 0 && !fields_[key].isLookup() && !fields_[key].readOnly;
}

void DbDataset::emitRowChanged(int row)
{
    if (row >= 0 && row < rows_.size() && !visible_.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(visible_.size()) - 1));
}

// ---- editing ---------------------------------------------------------------------------

bool DbDataset::edit()
{
    if (!open_ || isReadOnly())
        return false;
    if (isEditing())
        return true;
    // Editing an empty dataset, or one with no current row, starts an insert instead.
    if (rows_.isEmpty() || current_ < 0)
        return insertRecord();
    // The beforeEdit hook may move the cursor or start editing itself, so the state is checked
    // again after it.
    if (beforeEdit)
        beforeEdit();
    if (isEditing() || current_ < 0)
        return isEditing();
    // The buffer starts as a copy of the row, so unmodified fields keep their stored values.
    buffer_ = rows_[current_].v;
    modified_ = QVector<bool>(fields_.size(), false);
    editRow_ = current_;
    state_ = State::Edit;
    emit stateChanged();
    return true;
}

bool DbDataset::insertRecord()
{
    if (!open_ || isReadOnly() || !allowInsert_)
        return false;
    if (!leaveRow())
        return false;
    // The new row goes in at the cursor, above the current row, e.g. with current 3 it becomes row
    // 3 and the old row 3 moves to 4.
    const int at = current_ < 0 ? 0 : current_;
    beginInsertRows(QModelIndex(), at, at);
    Row r;
    r.v.resize(fields_.size());
    // Every field starts as its typed null.
    for (int i = 0; i < fields_.size(); ++i)
        r.v[i] = typedNull(fields_[i]);
    rows_.insert(at, r);
    buffer_ = r.v;
    modified_ = QVector<bool>(fields_.size(), false);
    editRow_ = at;
    current_ = at;
    state_ = State::Insert;
    // Inserting a row shifts the rows after it, so the generation changes.
    ++generation_;
    syncing_ = true;
    endInsertRows();
    syncing_ = false;
    emitCursor();
    return true;
}

bool DbDataset::leaveRow()
{
    if (!isEditing())
        return true;
    // A changed row is posted. An unchanged row is cancelled, which drops an untouched inserted
    // row.
    if (isModified())
        return postInPlace();
    cancel();
    return true;
}

bool DbDataset::applyPending()
{
    return leaveRow();
}

void DbDataset::cancel()
{
    if (!isEditing())
        return;
    const int row = editRow_;
    const bool inserting = state_ == State::Insert;
    state_ = State::Browse;
    editRow_ = -1;
    modified_.fill(false);
    // A cancelled insert takes its placeholder row out of the model.
    if (inserting && row >= 0 && row < rows_.size()) {
        removeRowAt(row);
        return;
    }
    emitRowChanged(row);
    emit stateChanged();
}

bool DbDataset::post()
{
    if (!isEditing())
        return true;
    // A failed post leaves the row in edit state with its buffer.
    if (!postInPlace())
        return false;
    // A table shown in an order takes the written row to its place in it,
    // the cursor with it. (A row written on the way to another row stays:
    // the move is to the row the user pointed at.)
    if (!indexFields_.isEmpty() && open_ && !isEditing())
        refresh();
    return true;
}

bool DbDataset::postInPlace()
{
    // The row index is captured first because doPost resets editRow_ to -1.
    const int row = editRow_;
    if (!doPost())
        return false;
    // afterPost receives the row as reread from the engine.
    if (afterPost)
        afterPost(rowValues(row));
    return true;
}

bool DbDataset::doPost()
{
    const QString table = writeTable();
    const int row = editRow_;
    QSet<QString> columns;
    // Only a custom select is checked against the table's columns; a plain table's stored fields
    // are taken as its columns.
    if (!customSql_.isEmpty()) {
        // A select of its own may show fields its table does not have.
        const QStringList names = DbColumnNames(db_, table);
        columns = QSet<QString>(names.cbegin(), names.cend());
    }
    auto writable = [&](int f) {
        const DbField& d = fields_[f];
        return !d.isLookup() && (columns.isEmpty() || columns.contains(d.name.toUpper()));
    };

    QStringList names, params;
    QVariantMap values;
    for (int f = 0; f < fields_.size(); ++f) {
        if (!modified_[f] || !writable(f))
            continue;
        // Parameters are named by field index, e.g. P0 and P3, rather than by field name.
        const QString p = QStringLiteral("P%1").arg(f);
        names << fields_[f].name;
        params << QLatin1Char(':') + p;
        values.insert(p, buffer_[f]);
    }

    QString sql;
    try {
        if (state_ == State::Insert) {
            // An insert with no modified fields writes a row of default values.
            sql = names.isEmpty()
                ? QStringLiteral("insert into %1 default values").arg(table)
                : QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(table, names.join(QLatin1Char(',')), params.join(QLatin1Char(',')));
            // The insert returns the new row's key bytes, which are needed to update, delete or
            // reread the row later.
            sql += QStringLiteral(" returning ") + DbKeyColumns();
            QByteArray key;
            {
                // The statement's own transaction ends with the query.
                QSqlQuery q = DbExec(db_, sql, values);
                if (q.next())
                    key = DbKeyFromRecord(q, 0);
            }
            // If nothing came back, the key stays empty and reread skips this row.
            rows_[row].key = key;
        } else if (!names.isEmpty()) {
            QStringList sets;
            for (int i = 0; i < names.size(); ++i)
                sets << names[i] + QLatin1Char('=') + params[i];
            sql = QStringLiteral("update %1 set %2 where RDB$DB_KEY = %3")
                      .arg(table, sets.join(QLatin1Char(',')), DbKeyLiteral(rows_[row].key));
            QSqlQuery q = DbExec(db_, sql, values);
            // When no row was updated the dataset stays in edit state with its buffer.
            if (q.numRowsAffected() == 0) {
                emit errorOccurred(T("更新する行が見つかりません。他の処理で削除された可能性があります。"));
                return false;
            }
        }
    } catch (const DbError& e) {
        // The engine's text is reported without the statement, and the row stays in edit state.
        emit errorOccurred(EngineMessage(e, sql));
        return false;
    }

    // The buffer becomes the row's values first; reread then replaces them with what the engine
    // stored, such as defaults or values the engine changed.
    rows_[row].v = buffer_;
    state_ = State::Browse;
    editRow_ = -1;
    modified_.fill(false);
    reread(row);
    emitRowChanged(row);
    emit stateChanged();
    return true;
}

// Reads a written row back as the engine stored it.
void DbDataset::reread(int row)
{
    const QByteArray key = rowKey(row);
    if (key.isEmpty())
        return;
    const QString table = writeTable();
    // Only fields that are columns of the table are read back.
    const QStringList columns = DbColumnNames(db_, table);
    QStringList cols;
    QList<int> at;
    for (int i : storedFields()) {
        if (columns.contains(fields_[i].name.toUpper())) {
            cols << fields_[i].name;
            at << i;
        }
    }
    if (cols.isEmpty())
        return;
    try {
        QSqlQuery q = DbExec(db_, QStringLiteral("select %1 from %2 where RDB$DB_KEY = %3")
                                      .arg(cols.join(QLatin1Char(',')), table, DbKeyLiteral(key)));
        // When the row is no longer found, it keeps the values that were sent.
        if (q.next())
            for (int i = 0; i < at.size(); ++i)
                rows_[row].v[at[i]] = q.value(i);
    } catch (const DbError&) {
        // The write stands; the row shows what was sent.
    }
}

bool DbDataset::deleteRecord()
{
    if (!open_ || isReadOnly() || current_ < 0)
        return false;
    // Deleting a row that was never stored only drops it from the model.
    if (state_ == State::Insert) {
        cancel();
        return true;
    }
    if (!allowDelete_)
        return false;
    // Pending edits are cancelled, not posted, before the stored row is deleted.
    if (state_ == State::Edit)
        cancel();
    const int row = current_;
    const QByteArray key = rowKey(row);
    // A row without a key cannot be addressed, so it is not deleted.
    if (key.isEmpty())
        return false;
    const QString sql = QStringLiteral("delete from %1 where RDB$DB_KEY = %2").arg(writeTable(), DbKeyLiteral(key));
    try {
        DbExec(db_, sql);
    } catch (const DbError& e) {
        emit errorOccurred(EngineMessage(e, sql));
        return false;
    }
    removeRowAt(row);
    return true;
}

// Takes a row out of the model and keeps the cursor on a neighbour.
void DbDataset::removeRowAt(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    rows_.removeAt(row);
    ++generation_;
    // The cursor stays at the same index, clamped: removing row 2 of 5 moves it onto the next row,
    // and removing row 4 of 5 moves it to row 3.
    current_ = rows_.isEmpty() ? -1 : std::clamp(row, 0, int(rows_.size()) - 1);
    syncing_ = true;
    endRemoveRows();
    syncing_ = false;
    emitCursor();
}

// ---- model -----------------------------------------------------------------------------

int DbDataset::columnField(int column) const
{
    return column >= 0 && column < visible_.size() ? visible_[column] : -1;
}

int DbDataset::fieldColumn(const QString& field) const
{
    // An unknown or hidden field gives -1.
    return int(visible_.indexOf(fieldIndex(field)));
}

int DbDataset::rowCount(const QModelIndex& parent) const
{
    // A closed dataset shows no rows and no columns.
    return parent.isValid() || !open_ ? 0 : int(rows_.size());
}

int DbDataset::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !open_ ? 0 : int(visible_.size());
}

QString DbDataset::displayText(const DbField& field, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    // Float fields and double values print with fifteen significant digits, like DbValueText.
    if (field.kind == DbField::Float || v.metaType().id() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

QVariant DbDataset::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return QVariant();
    const int f = columnField(index.column());
    if (f < 0)
        return QVariant();
    const DbField& def = fields_[f];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Editors get text, so that every field edits in a line edit.
        return displayText(def, value(index.row(), def.name));
    case Qt::TextAlignmentRole:
        // Numeric fields are right-aligned; every other field is left-aligned.
        if (def.kind == DbField::Integer || def.kind == DbField::Float)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

bool DbDataset::setData(const QModelIndex& index, const QVariant& v, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= rows_.size())
        return false;
    const int f = columnField(index.column());
    if (f < 0)
        return false;
    const DbField& def = fields_[f];
    if (!editable(def))
        return false;
    // An edit on another row that leaves its value unchanged does not move the cursor. Otherwise
    // the cursor moves first, which posts or cancels the current row, and a refused move rejects
    // the edit.
    if (index.row() != current_) {
        QVariant val;
        if (convert(def, v, &val) && sameValue(value(index.row(), def.name), val))
            return true;
        if (!setCurrentRow(index.row()))
            return false;
    }
    return setFieldValue(def.name, v);
}

QVariant DbDataset::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        const int f = columnField(section);
        if (f < 0)
            return QVariant();
        if (role == Qt::DisplayRole)
            return fields_[f].label;
        return QVariant();
    }
    // Vertical headers show empty text.
    return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
}

bool DbDataset::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    const int f = columnField(section);
    if (f < 0)
        return false;
    // A header edit renames the field's label and repaints that header.
    setFieldLabel(fields_[f].name, value.toString());
    return true;
}

Qt::ItemFlags DbDataset::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const int f = columnField(index.column());
    // The editable flag follows editable(), so read-only datasets and read-only fields never get
    // an editor.
    if (f >= 0 && editable(fields_[f]))
        fl |= Qt::ItemIsEditable;
    return fl;
}

int DbDataset::maxBytes(int fieldIdx) const
{
    // Only Text fields have a limit. A negative size counts as 0, and 0 means no limit is known.
    if (fieldIdx < 0 || fieldIdx >= fields_.size() || fields_[fieldIdx].kind != DbField::Text)
        return 0;
    return std::max(0, fields_[fieldIdx].size);
}


/*
 * Exercises DbDataset, the table model over a Firebird table or select, through the ItemsDataset
 * helper. That helper supplies the ITEMS table with NAME, QTY, PRICE and a hidden CODE, an add()
 * for rows, and stored(), which lists the table as "name/qty". The tests cover the column layout
 * and sort order, edits held in a buffer and written by row key, inserts, refused posts and number
 * parsing. They also cover the edit and post hooks, select-based datasets, lookup fields and the
 * insert and delete flags. The dataset reports errors only through its errorOccurred signal, which
 * DsEnv collects; showing them is left to a window.
 */
#include "core/database/DbDataset.h"
#include "platform/Fakes.h"

#include "support/ItemsDataset.h"
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// What the dataset reported is kept in order.
struct DsEnv : ItemsDataset {
    // Every errorOccurred message in the order it came, so a test can check both how many errors
    // there were and their exact text.
    QStringList errors;

    // Connected in the constructor, so no message sent from the first call onward is missed.
    DsEnv() { QObject::connect(&ds, &DbDataset::errorOccurred, [this](const QString& m) { errors << m; }); }
};

} // namespace

TEST(DbDataset, OpensTheTableInOrderWithVisibleFieldsAsColumns)
{
    DsEnv e;
    e.add(U("b"), 2, 12.5);
    e.add(U("a"), 1, 3);
    // The order is set before open(), so row 0 is "a" even though it was added second.
    e.ds.setIndexFieldNames(U("NAME"));
    e.ds.open();
    ASSERT_EQ(e.ds.rowCount(), 2);
    // CODE is hidden, so the columns are NAME, QTY and PRICE. The headers are the field labels,
    // not the column names.
    EXPECT_EQ(e.ds.columnCount(), 3); // CODE is hidden
    EXPECT_EQ(e.ds.headerData(0, Qt::Horizontal).toString(), U("名前"));
    EXPECT_EQ(e.ds.data(e.ds.index(0, 0)).toString(), U("a"));
    // 12.5 shows with its decimals, while a float holding 3 shows as "3" and not "3.0".
    EXPECT_EQ(e.ds.data(e.ds.index(1, 2)).toString(), U("12.5"));
    EXPECT_EQ(e.ds.data(e.ds.index(0, 2)).toString(), U("3"));
    // QTY, as a number column, is right-aligned.
    EXPECT_EQ(e.ds.data(e.ds.index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));
    // Kinds and sizes come from the table where the fields leave them open.
    EXPECT_EQ(e.ds.fields()[e.ds.fieldIndex(U("QTY"))].kind, DbField::Integer);
    EXPECT_EQ(e.ds.fields()[e.ds.fieldIndex(U("PRICE"))].kind, DbField::Float);
    // 5 is NAME's width in ITEMS. The refused posts below depend on it: "much too long" and
    // "toolong" are both longer.
    EXPECT_EQ(e.ds.maxBytes(e.ds.fieldIndex(U("NAME"))), 5);
    EXPECT_EQ(e.ds.currentRow(), 0);

    // Row "a" has the smaller QTY and PRICE, so it stays first under either order.
    e.ds.setIndexFieldNames(U("QTY"));
    EXPECT_EQ(e.ds.value(0, U("NAME")).toString(), U("a"));
    e.ds.setIndexFieldNames(U("PRICE"));
    EXPECT_EQ(e.ds.value(0, U("NAME")).toString(), U("a"));
    // A name that is no column leaves the order as it was.
    EXPECT_THROW(e.ds.setIndexFieldNames(U("PRICE;drop table ITEMS")), DbError);
    EXPECT_EQ(e.ds.indexFieldNames(), U("PRICE"));
}

TEST(DbDataset, EditingOneOfTwoIdenticalRowsChangesOnlyThatOne)
{
    DsEnv e;
    e.add(U("same"), 1);
    e.add(U("same"), 1);
    e.ds.open();
    ASSERT_EQ(e.ds.recordCount(), 2);
    // The two rows hold the same values, so only their database keys tell them apart.
    EXPECT_NE(e.ds.rowKey(0), e.ds.rowKey(1));

    ASSERT_TRUE(e.ds.setCurrentRow(1));
    // The first changed field puts the dataset into Edit. Nothing is written until the cursor
    // leaves the row, and then only row 1's key is updated.
    ASSERT_TRUE(e.ds.setFieldValue(U("QTY"), 7));
    EXPECT_EQ(e.ds.state(), DbDataset::State::Edit);
    EXPECT_EQ(e.stored(), (QStringList{U("same/1"), U("same/1")})); // buffered until the row is left
    ASSERT_TRUE(e.ds.setCurrentRow(0));
    EXPECT_EQ(e.ds.state(), DbDataset::State::Browse);
    EXPECT_EQ(e.stored(), (QStringList{U("same/1"), U("same/7")}));

    // Deleting one of two identical rows leaves the other.
    e.add(U("twin"), 5);
    e.add(U("twin"), 5);
    // Setting a new order reloads the rows, so the twins added after open() now appear (four
    // rows).
    e.ds.setIndexFieldNames(U("NAME,QTY"));
    ASSERT_TRUE(e.ds.locate(U("NAME"), U("twin")));
    const int row = e.ds.currentRow();
    // Only the twin that locate() found is deleted. The cursor keeps its index, which now points
    // at the row that followed it.
    ASSERT_TRUE(e.ds.deleteRecord());
    EXPECT_EQ(e.stored(), (QStringList{U("same/1"), U("same/7"), U("twin/5")}));
    EXPECT_EQ(e.ds.recordCount(), 3);
    EXPECT_EQ(e.ds.currentRow(), row);
}

TEST(DbDataset, InsertedRowIsFoundByItsKeyAndEditedInPlace)
{
    DsEnv e;
    e.add(U("dup"), 3);
    e.ds.open();
    // The new row is counted at once (2 rows) although nothing has been written yet.
    ASSERT_TRUE(e.ds.insertRecord());
    EXPECT_EQ(e.ds.state(), DbDataset::State::Insert);
    EXPECT_EQ(e.ds.recordCount(), 2);
    ASSERT_TRUE(e.ds.setFieldValue(U("NAME"), U("dup")));
    ASSERT_TRUE(e.ds.setFieldValue(U("QTY"), U("3")));
    ASSERT_TRUE(e.ds.post());
    // After post() the new row carries the key of the stored row, which is what lets the next edit
    // reach it and not its identical neighbour.
    EXPECT_FALSE(e.ds.rowKey(e.ds.currentRow()).isEmpty());
    EXPECT_EQ(e.stored(), (QStringList{U("dup/3"), U("dup/3")}));

    // The new row, identical to the old one, is the one that changes.
    const int row = e.ds.currentRow();
    ASSERT_TRUE(e.ds.setFieldValue(U("QTY"), 4));
    ASSERT_TRUE(e.ds.post());
    EXPECT_EQ(e.stored(), (QStringList{U("dup/3"), U("dup/4")}));
    EXPECT_EQ(e.ds.value(row, U("QTY")).toInt(), 4);

    // An unchanged new row is dropped when left; a changed one is cancelled.
    ASSERT_TRUE(e.ds.insertRecord());
    // The key of the row below the new one is taken while the new row still exists. After the
    // move, the untouched new row is dropped and the cursor sits on that row.
    const QByteArray below = e.ds.rowKey(e.ds.currentRow() + 1);
    ASSERT_TRUE(e.ds.setCurrentRow(e.ds.currentRow() + 1));
    EXPECT_EQ(e.ds.recordCount(), 2);
    EXPECT_EQ(e.ds.rowKey(e.ds.currentRow()), below);
    ASSERT_TRUE(e.ds.insertRecord());
    ASSERT_TRUE(e.ds.setFieldValue(U("NAME"), U("gone")));
    // A new row that has changes is dropped by cancel() without being written.
    e.ds.cancel();
    EXPECT_EQ(e.ds.recordCount(), 2);
    EXPECT_EQ(e.stored(), (QStringList{U("dup/3"), U("dup/4")}));
}

TEST(DbDataset, RefusedPostIsReportedAndKeepsTheRowInEdit)
{
    DsEnv e;
    e.add(U("a"), 1);
    e.add(U("b"), 2);
    e.ds.setIndexFieldNames(U("NAME"));
    e.ds.open();
    int posted = 0;
    // afterPost runs only after a write that succeeded, so it stays at 0 here.
    e.ds.afterPost = [&](const QVariantMap&) { ++posted; };

    ASSERT_TRUE(e.ds.setFieldValue(U("NAME"), U("much too long")));
    ASSERT_TRUE(e.ds.setFieldValue(U("QTY"), 9));
    // "much too long" exceeds NAME's 5 bytes, so the engine refuses the post. The single error
    // names the truncation but not the update statement.
    EXPECT_FALSE(e.ds.post());
    ASSERT_EQ(e.errors.size(), 1);
    EXPECT_TRUE(e.errors[0].contains(U("truncation"))) << e.errors[0].toStdString();
    EXPECT_FALSE(e.errors[0].contains(U("update ITEMS")));
    // The dataset only reports; showing is the window's part.
    EXPECT_TRUE(e.fakes.notifier->shown.isEmpty());
    EXPECT_EQ(e.ds.state(), DbDataset::State::Edit);
    EXPECT_EQ(e.ds.fieldValue(U("NAME")).toString(), U("much too long"));
    EXPECT_EQ(posted, 0);
    // Nothing of the row was written, and the cursor cannot leave it.
    EXPECT_EQ(e.stored(), (QStringList{U("a/1"), U("b/2")}));
    // A row that could not be posted holds the cursor. The move is refused and the edit stays
    // buffered.
    EXPECT_FALSE(e.ds.setCurrentRow(1));
    EXPECT_EQ(e.ds.currentRow(), 0);

    // cancel() drops the buffered edit and brings back the stored "a", after which the cursor is
    // free again.
    e.ds.cancel();
    EXPECT_EQ(e.ds.fieldValue(U("NAME")).toString(), U("a"));
    EXPECT_TRUE(e.ds.setCurrentRow(1));

    // A refused insert leaves no row behind either.
    ASSERT_TRUE(e.ds.insertRecord());
    ASSERT_TRUE(e.ds.setFieldValue(U("NAME"), U("toolong")));
    EXPECT_FALSE(e.ds.post());
    EXPECT_EQ(e.ds.state(), DbDataset::State::Insert);
    // Closing is refused while the failed insert is still pending, so the dataset stays open until
    // cancel().
    EXPECT_FALSE(e.ds.close());
    EXPECT_TRUE(e.ds.isOpen());
    e.ds.cancel();
    EXPECT_EQ(e.stored(), (QStringList{U("a/1"), U("b/2")}));
}

TEST(DbDataset, NumberFieldsRefuseTextThatIsNoNumber)
{
    DsEnv e;
    e.add(U("a"), 1, 2.5);
    e.ds.open();
    const QString notInt = U("'%1' は整数ではありません");
    const QString notFloat = U("'%1' は浮動小数点数ではありません");
    // stored is the value expected in ITEMS afterwards. For refused text it is the start value
    // (QTY 1, PRICE 2.5); an invalid QVariant means NULL.
    struct Case { const char* field; const char* text; bool ok; QVariant stored; QString message; };
    const Case cases[] = {
        {"QTY", "12", true, 12, {}},
        {"QTY", " -3 ", true, -3, {}},
        {"QTY", "1.5", false, 1, notInt},
        {"QTY", "abc", false, 1, notInt},
        {"QTY", "", true, QVariant(), {}},
        {"PRICE", "12.25", true, 12.25, {}},
        {"PRICE", "x1", false, 2.5, notFloat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- '" + c.text + "'");
        e.errors.clear();
        EXPECT_EQ(e.ds.setFieldValue(U(c.field), U(c.text)), c.ok);
        // A refused text gives exactly one error, the template with %1 replaced by the text as
        // typed. An accepted one gives none.
        EXPECT_EQ(e.errors, c.ok ? QStringList() : QStringList{c.message}.replaceInStrings(U("%1"), U(c.text)));
        if (c.ok)
            ASSERT_TRUE(e.ds.post());
        else
            e.ds.cancel();
        // Read back from the table rather than the dataset, so the check sees what post() actually
        // wrote.
        const QVariant v = DbScalar(e.t.db, U("select ") + U(c.field) + U(" from ITEMS"));
        if (c.stored.isValid())
            EXPECT_EQ(v.toDouble(), c.stored.toDouble());
        else
            EXPECT_TRUE(v.isNull());
        // Back to the start values.
        DbExec(e.t.db, U("update ITEMS set QTY=1, PRICE=2.5"));
        e.ds.refresh();
    }
}

TEST(DbDataset, HooksSeeTheEditStartAndTheStoredRow)
{
    DsEnv e;
    e.add(U("a"), 1, 1.0, U("X"));
    e.ds.open();
    int edits = 0;
    QVariantMap seen;
    e.ds.beforeEdit = [&] { ++edits; };
    e.ds.afterPost = [&](const QVariantMap& row) { seen = row; };

    ASSERT_TRUE(e.ds.setFieldValue(U("QTY"), U("5")));
    ASSERT_TRUE(e.ds.setFieldValue(U("PRICE"), U("0.5")));
    // beforeEdit runs once when the edit starts, not once per changed field.
    EXPECT_EQ(edits, 1);
    // Setting a value a row already has does not start an edit.
    ASSERT_TRUE(e.ds.post());
    // Setting QTY to the 5 it already holds does not start an edit, so the dataset stays in
    // Browse.
    ASSERT_TRUE(e.ds.setFieldValue(U("QTY"), 5));
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(e.ds.state(), DbDataset::State::Browse);

    // The map given to afterPost holds the posted values of every field, hidden CODE included.
    EXPECT_EQ(seen.value(U("NAME")).toString(), U("a"));
    EXPECT_EQ(seen.value(U("QTY")).toInt(), 5);
    EXPECT_DOUBLE_EQ(seen.value(U("PRICE")).toDouble(), 0.5);
    EXPECT_EQ(seen.value(U("CODE")).toString(), U("X")); // hidden fields too
}

TEST(DbDataset, SelectOfItsOwnWritesToItsTableByKey)
{
    DsEnv e;
    e.add(U("a"), 1);
    e.add(U("b"), 2);
    e.add(U("b"), 2);
    DbDataset sel;
    sel.setDatabase(e.t.db);
    sel.setSelectSql(U("select I.NAME, I.QTY, I.QTY * 10 as TENFOLD, ") + DbKeyColumns(U("I"))
                         + U(" from ITEMS I where I.QTY >= :MINQ"),
                     U("ITEMS"), {{U("MINQ"), 2}});
    sel.open();
    ASSERT_EQ(sel.recordCount(), 2);
    // NAME, QTY and TENFOLD are fields; the key columns added by DbKeyColumns are not.
    EXPECT_EQ(sel.columnCount(), 3); // the key bytes are no fields
    EXPECT_EQ(sel.value(0, U("TENFOLD")).toInt(), 20);

    // Only the table's own columns are written; the second twin stays.
    ASSERT_TRUE(sel.setFieldValue(U("QTY"), 5));
    // TENFOLD accepts the value into the buffer, but as a computed column it is left out of the
    // update. Only the first "b" row, found by its key, gets QTY 5.
    ASSERT_TRUE(sel.setFieldValue(U("TENFOLD"), 1));
    ASSERT_TRUE(sel.post());
    EXPECT_EQ(e.stored(), (QStringList{U("a/1"), U("b/2"), U("b/5")}));
    ASSERT_TRUE(sel.insertRecord());
    ASSERT_TRUE(sel.setFieldValue(U("NAME"), U("c")));
    ASSERT_TRUE(sel.post());
    // The insert writes only NAME, so QTY stays NULL and shows as "c/".
    EXPECT_EQ(e.stored(), (QStringList{U("a/1"), U("b/2"), U("b/5"), U("c/")}));

    // Without the key bytes the rows cannot be told apart: read only.
    DbDataset plain;
    plain.setDatabase(e.t.db);
    plain.setSelectSql(U("select NAME, QTY from ITEMS"), U("ITEMS"));
    plain.open();
    // Without the key columns no row can be addressed, so changes are refused and no cell is
    // editable.
    EXPECT_FALSE(plain.setFieldValue(U("QTY"), 9));
    EXPECT_FALSE(plain.flags(plain.index(0, 1)) & Qt::ItemIsEditable);
}

TEST(DbDataset, LookupShowsTheOtherDatasetsNameAndFollowsIt)
{
    platform::ScopedFakes fakes;
    TestDb t;
    DbExec(t.db, U("create table KINDS (KCODE double precision, KNAME varchar(20))"));
    DbExec(t.db, U("create table THINGS (TNAME varchar(20), KIND double precision)"));
    DbExec(t.db, U("insert into KINDS values (1, 'fruit')"));
    DbExec(t.db, U("insert into KINDS values (2.5, 'nut')"));
    DbExec(t.db, U("insert into THINGS values ('apple', 1)"));
    DbExec(t.db, U("insert into THINGS values ('pecan', 2.5)"));
    DbExec(t.db, U("insert into THINGS values ('rock', 9)"));
    DbExec(t.db, U("insert into THINGS values ('void', null)"));

    DbDataset kinds;
    kinds.setDatabase(t.db);
    kinds.setTableName(U("KINDS"));
    kinds.open();
    DbDataset things;
    things.setDatabase(t.db);
    things.setTableName(U("THINGS"));
    things.setFields({DbField::column(U("TNAME"), U("名前")), DbField::column(U("KIND"), U("種類")),
                      DbField::lookup(U("KINDNM"), U("種類名"), 10, U("KIND"), &kinds, U("KCODE"), U("KNAME"))});
    things.setIndexFieldNames(U("TNAME"));
    things.open();

    // Rows are ordered by TNAME: apple and pecan find their kinds. "rock" (9) has no match and
    // "void" (NULL) has no key, so both show empty.
    const QStringList expected{U("fruit"), U("nut"), U(""), U("")};
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(things.data(things.index(r, 2)).toString(), expected[r]) << r;
    // Left as DbField::lookup makes it, the lookup column is not editable and setData is refused;
    // the next test clears readOnly to allow it.
    EXPECT_FALSE(things.flags(things.index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(things.setData(things.index(0, 2), U("x")));

    // The key being typed shows its name at once; a renamed kind shows too.
    ASSERT_TRUE(things.setCurrentRow(2));
    ASSERT_TRUE(things.setFieldValue(U("KIND"), 2.5));
    EXPECT_EQ(things.data(things.index(2, 2)).toString(), U("nut"));
    things.cancel();
    // A change posted through kinds shows in things without reopening it. A row inserted straight
    // into KINDS shows only after kinds.refresh().
    ASSERT_TRUE(kinds.setFieldValue(U("KNAME"), U("fruits")));
    ASSERT_TRUE(kinds.post());
    EXPECT_EQ(things.data(things.index(0, 2)).toString(), U("fruits"));
    DbExec(t.db, U("insert into KINDS values (9, 'stone')"));
    kinds.refresh();
    EXPECT_EQ(things.data(things.index(2, 2)).toString(), U("stone"));
}

TEST(DbDataset, LookupEditedThroughItsKeyWritesTheChosenNamesKey)
{
    platform::ScopedFakes fakes;
    TestDb t;
    DbExec(t.db, U("create table KINDS (KCODE double precision, KNAME varchar(20))"));
    DbExec(t.db, U("create table THINGS (TNAME varchar(20), KIND double precision)"));
    // The source holds a repeated name (keys 1 and 3), a NULL name and a blank name, to test how
    // choices and names are resolved.
    for (const char* v : {"(1, 'fruit')", "(2.5, 'nut')", "(3, 'fruit')", "(4, null)", "(5, ' ')"})
        DbExec(t.db, U("insert into KINDS values ") + U(v));
    DbDataset kinds;
    kinds.setDatabase(t.db);
    kinds.setTableName(U("KINDS"));
    kinds.open();
    // Names in the source's order, each once, blanks left out.
    DbDataset probe;
    probe.setFields({DbField::lookup(U("KINDNM"), U("種類名"), 10, U("KIND"), &kinds, U("KCODE"), U("KNAME"))});
    EXPECT_EQ(probe.lookupChoices(U("KINDNM")), (QStringList{U("fruit"), U("nut")}));

    const struct {
        const char* name;
        bool lookupEditable;
        bool keyReadOnly;
        const char* text;
        bool accepted;
        const char* stored;
    } cases[] = {
        {"a name", true, false, "nut", true, "apple|2.5"},
        {"a shared name takes the first row's key", true, false, "fruit", true, "apple|1"},
        {"no name clears the key", true, false, "", true, "apple|<null>"},
        {"an unknown name is refused", true, false, "stone", false, "apple|9"},
        {"a read-only lookup is refused", false, false, "nut", false, "apple|9"},
        {"a read-only key makes the lookup read-only", true, true, "nut", false, "apple|9"},
    };
    // Each case starts from a fresh dataset over the single row apple with KIND 9, a key that
    // matches no kind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DbExec(t.db, U("delete from THINGS"));
        DbExec(t.db, U("insert into THINGS values ('apple', 9)"));
        DbDataset things;
        things.setDatabase(t.db);
        things.setTableName(U("THINGS"));
        DbField key = DbField::column(U("KIND"), U("種類"));
        key.readOnly = c.keyReadOnly;
        DbField name = DbField::lookup(U("KINDNM"), U("種類名"), 10, U("KIND"), &kinds, U("KCODE"), U("KNAME"));
        name.readOnly = !c.lookupEditable;
        things.setFields({DbField::column(U("TNAME"), U("名前")), key, name});
        things.open();
        const QModelIndex cell = things.index(0, 2);
        // The lookup cell is editable only when the lookup itself is not read-only and the key it
        // writes through is not read-only either.
        EXPECT_EQ(bool(things.flags(cell) & Qt::ItemIsEditable), c.lookupEditable && !c.keyReadOnly);
        EXPECT_EQ(things.setData(cell, U(c.text)), c.accepted);
        // An accepted name starts an edit. A refused one leaves the dataset in Browse, so the
        // post() below has nothing to write and the row keeps KIND 9.
        EXPECT_EQ(things.isEditing(), c.accepted);
        ASSERT_TRUE(things.post());
        EXPECT_EQ(QueryRows(t.db, U("select TNAME, KIND from THINGS"), U("<null>")), QStringList{U(c.stored)});
        // After posting, the cell shows the chosen name (or the empty text that cleared the key).
        // A refused case shows nothing, since 9 has no name.
        EXPECT_EQ(things.data(cell).toString(), c.accepted ? U(c.text) : QString());
    }
}

TEST(DbDataset, RefusedInsertAndDeleteLeaveRowsAndEditsAlone)
{
    // The three combinations of the allow flags; every case must refuse without reporting an
    // error.
    const struct { bool insert, del; } cases[] = {{false, false}, {false, true}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "insert " << c.insert << " delete " << c.del);
        DsEnv e;
        e.add(U("a"), 1);
        e.add(U("b"), 2);
        e.ds.setIndexFieldNames(U("NAME"));
        e.ds.setAllowInsert(c.insert);
        e.ds.setAllowDelete(c.del);
        e.ds.open();

        // A pending edit survives a refused delete and is still written.
        ASSERT_TRUE(e.ds.setFieldValue(U("QTY"), 5));
        EXPECT_EQ(e.ds.deleteRecord(), c.del);
        EXPECT_EQ(e.ds.isEditing(), !c.del);
        ASSERT_TRUE(e.ds.post());
        const QStringList left = c.del ? QStringList{U("b/2")} : QStringList{U("a/5"), U("b/2")};
        EXPECT_EQ(e.stored(), left);

        const int rows = e.ds.recordCount();
        // insertRecord() follows the allow flag. When refused, the row count and the Browse state
        // stay as they were.
        EXPECT_EQ(e.ds.insertRecord(), c.insert);
        EXPECT_EQ(e.ds.recordCount(), rows + (c.insert ? 1 : 0));
        EXPECT_EQ(e.ds.state(), c.insert ? DbDataset::State::Insert : DbDataset::State::Browse);
        e.ds.cancel();
        EXPECT_TRUE(e.errors.isEmpty());
    }

    // An empty dataset that may not add a row cannot go into edit either.
    DsEnv e;
    e.ds.setAllowInsert(false);
    e.ds.open();
    EXPECT_FALSE(e.ds.edit());
    EXPECT_EQ(e.ds.recordCount(), 0);
}

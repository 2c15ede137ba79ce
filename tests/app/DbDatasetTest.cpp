/*
 * Tests DbDataset, a table model over one database table or over a select. It keeps the edits to
 * the current row in a buffer and writes them when the row is posted or left, and it refuses and
 * reports values the engine or the field kind rejects. DsEnv gives each test its own ITEMS table
 * and fake notifier. GridEnv also binds the dataset to a shown grid and record navigator, so
 * cursor moves, buttons, editors and keys go through real widgets. Expected rows are read straight
 * from the table with stored().
 */
#include "gui/widgets/DbDataset.h"
#include "gui/main/MainWindowUi.h"
#include "gui/widgets/DataGrid.h"
#include "platform/Fakes.h"

#include "support/TestDb.h"
#include "support/TestUtil.h"
#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <QValidator>
#include <gtest/gtest.h>

namespace {

using Answer = platform::Notifier::Answer;
using Kind = platform::Notifier::Kind;

// A small table of its own: a text of five characters, a number and a code.
struct DsEnv {
    // The fake notifier records every message box the dataset shows in shown and answers questions
    // from its answers queue.
    platform::ScopedFakes fakes;
    TestDb t;
    DbDataset ds;

    DsEnv()
    {
        // NAME holds at most five characters, which the refused-post and editor tests exceed. CODE
        // becomes a hidden field.
        DbExec(t.db, U("create table ITEMS (NAME varchar(5), QTY integer, PRICE double precision, CODE varchar(4))"));
        ds.setDatabase(t.db);
        ds.setTableName(U("ITEMS"));
        // Only NAME gets a display width (8). The column-width test finds QTY at 10 when no width
        // is given.
        ds.setFields({DbField::Column(U("NAME"), U("名前"), 8),
                      DbField::Column(U("QTY"), U("数量")),
                      DbField::Column(U("PRICE"), U("単価")),
                      DbField::Hidden(U("CODE"))});
    }

    void add(const QString& name, int qty, double price = 0, const QString& code = QString())
    {
        DbExec(t.db, U("insert into ITEMS (NAME, QTY, PRICE, CODE) values (:N, :Q, :P, :C)"),
               {{U("N"), name}, {U("Q"), qty}, {U("P"), price}, {U("C"), code}});
    }

    // Every row as "NAME/QTY", in name and quantity order.
    QStringList stored() const
    {
        QStringList out;
        // Sorting by NAME and then QTY makes the expected lists independent of the dataset's own
        // order and of which twin changed.
        QSqlQuery q = DbExec(t.db, U("select NAME, QTY from ITEMS order by NAME, QTY"));
        while (q.next())
            out << q.value(0).toString() + U("/") + (q.value(1).isNull() ? QString() : q.value(1).toString());
        return out;
    }

    // The text a field shows for a row, taken from the field definition and the row's value.
    QString shown(int row, const QString& field) const { return DbDataset::displayText(ds.fields()[ds.fieldIndex(field)], ds.value(row, field)); }
};

} // namespace

TEST(DbDataset, OpensTheTableInOrderWithVisibleFieldsAsColumns)
{
    DsEnv e;
    e.add(U("b"), 2, 12.5);
    e.add(U("a"), 1, 3);
    e.ds.setIndexFieldNames(U("NAME"));
    e.ds.open();
    ASSERT_EQ(e.ds.rowCount(), 2);
    EXPECT_EQ(e.ds.columnCount(), 3); // CODE is hidden
    EXPECT_EQ(e.ds.headerData(0, Qt::Horizontal).toString(), U("名前"));
    EXPECT_EQ(e.ds.data(e.ds.index(0, 0)).toString(), U("a"));
    // Rows sorted by NAME put "b" in row 1, and its PRICE of 12.5 shows as "12.5".
    EXPECT_EQ(e.ds.data(e.ds.index(1, 2)).toString(), U("12.5"));
    // A double of 3 shows as "3", with no decimal part.
    EXPECT_EQ(e.ds.data(e.ds.index(0, 2)).toString(), U("3"));
    // Number columns are right-aligned.
    EXPECT_EQ(e.ds.data(e.ds.index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));
    // Kinds and sizes come from the table where the fields leave them open.
    EXPECT_EQ(e.ds.fields()[e.ds.fieldIndex(U("QTY"))].kind, DbField::Integer);
    EXPECT_EQ(e.ds.fields()[e.ds.fieldIndex(U("PRICE"))].kind, DbField::Float);
    // The byte limit comes from NAME's varchar(5).
    EXPECT_EQ(e.ds.maxBytes(e.ds.fieldIndex(U("NAME"))), 5);
    EXPECT_EQ(e.ds.currentRow(), 0);

    // Both orders put "a" first: QTY 1 before 2, and PRICE 3 before 12.5.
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
    // Each row has its own key bytes even when every column matches, and edits and deletes reach
    // the row through that key.
    EXPECT_NE(e.ds.rowKey(0), e.ds.rowKey(1));

    ASSERT_TRUE(e.ds.setCurrentRow(1));
    ASSERT_TRUE(e.ds.setFieldValue(U("QTY"), 7));
    EXPECT_EQ(e.ds.state(), DbDataset::State::Edit);
    EXPECT_EQ(e.stored(), (QStringList{U("same/1"), U("same/1")})); // buffered until the row is left
    ASSERT_TRUE(e.ds.setCurrentRow(0));
    EXPECT_EQ(e.ds.state(), DbDataset::State::Browse);
    EXPECT_EQ(e.stored(), (QStringList{U("same/1"), U("same/7")}));

    // Deleting one of two identical rows leaves the other.
    e.add(U("twin"), 5);
    e.add(U("twin"), 5);
    // "twin" sorts after "same", so locate lands on the first twin.
    e.ds.setIndexFieldNames(U("NAME,QTY"));
    ASSERT_TRUE(e.ds.locate(U("NAME"), U("twin")));
    const int row = e.ds.currentRow();
    ASSERT_TRUE(e.ds.deleteRecord());
    EXPECT_EQ(e.stored(), (QStringList{U("same/1"), U("same/7"), U("twin/5")}));
    EXPECT_EQ(e.ds.recordCount(), 3);
    // The cursor keeps its index, so it now rests on the remaining twin, which moved up into the
    // deleted row's place.
    EXPECT_EQ(e.ds.currentRow(), row);
}

TEST(DbDataset, InsertedRowIsFoundByItsKeyAndEditedInPlace)
{
    DsEnv e;
    e.add(U("dup"), 3);
    e.ds.open();
    ASSERT_TRUE(e.ds.insertRecord());
    EXPECT_EQ(e.ds.state(), DbDataset::State::Insert);
    EXPECT_EQ(e.ds.recordCount(), 2);
    ASSERT_TRUE(e.ds.setFieldValue(U("NAME"), U("dup")));
    // QTY is given as text here, and the integer field converts it.
    ASSERT_TRUE(e.ds.setFieldValue(U("QTY"), U("3")));
    ASSERT_TRUE(e.ds.post());
    // The new row gets a key once it is posted, which lets the later edit tell it apart from its
    // identical neighbour.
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
    // The key of the row below the new one. After the unchanged new row is dropped, the cursor
    // must be on that row.
    const QByteArray below = e.ds.rowKey(e.ds.currentRow() + 1);
    ASSERT_TRUE(e.ds.setCurrentRow(e.ds.currentRow() + 1));
    EXPECT_EQ(e.ds.recordCount(), 2);
    EXPECT_EQ(e.ds.rowKey(e.ds.currentRow()), below);
    ASSERT_TRUE(e.ds.insertRecord());
    ASSERT_TRUE(e.ds.setFieldValue(U("NAME"), U("gone")));
    // The new row was changed, so cancel is needed to discard it; the count goes back to 2.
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
    // Counts calls to afterPost; a refused post must not run it.
    e.ds.afterPost = [&](const QVariantMap&) { ++posted; };

    ASSERT_TRUE(e.ds.setFieldValue(U("NAME"), U("much too long")));
    ASSERT_TRUE(e.ds.setFieldValue(U("QTY"), 9));
    // "much too long" is over NAME's five characters, so the engine refuses the update.
    EXPECT_FALSE(e.ds.post());
    ASSERT_EQ(e.fakes.notifier->shown.size(), 1);
    EXPECT_EQ(e.fakes.notifier->shown[0].kind, Kind::Error);
    // The box carries the engine's reason but not the SQL statement.
    EXPECT_TRUE(e.fakes.notifier->shown[0].text.contains(U("truncation"))) << e.fakes.notifier->shown[0].text.toStdString();
    EXPECT_FALSE(e.fakes.notifier->shown[0].text.contains(U("update ITEMS")));
    EXPECT_EQ(e.ds.state(), DbDataset::State::Edit);
    EXPECT_EQ(e.ds.fieldValue(U("NAME")).toString(), U("much too long"));
    EXPECT_EQ(posted, 0);
    // Nothing of the row was written, and the cursor cannot leave it.
    EXPECT_EQ(e.stored(), (QStringList{U("a/1"), U("b/2")}));
    // Moving off the row would post it again, and that post fails, so the cursor stays on row 0.
    EXPECT_FALSE(e.ds.setCurrentRow(1));
    EXPECT_EQ(e.ds.currentRow(), 0);

    e.ds.cancel();
    // Cancel brings back the stored value.
    EXPECT_EQ(e.ds.fieldValue(U("NAME")).toString(), U("a"));
    EXPECT_TRUE(e.ds.setCurrentRow(1));

    // A refused insert leaves no row behind either.
    ASSERT_TRUE(e.ds.insertRecord());
    ASSERT_TRUE(e.ds.setFieldValue(U("NAME"), U("toolong")));
    EXPECT_FALSE(e.ds.post());
    EXPECT_EQ(e.ds.state(), DbDataset::State::Insert);
    // Closing is refused while the refused insert is still pending.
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
    struct Case { const char* field; const char* text; bool ok; QVariant stored; };
    // ok tells whether setFieldValue accepts the text. A refusal shows one box and is followed by
    // cancel. stored is the column value expected afterwards, where an invalid QVariant means
    // NULL. Spaces around " -3 " are accepted, "1.5" is not an integer, and empty text stores
    // NULL.
    const Case cases[] = {
        {"QTY", "12", true, 12},
        {"QTY", " -3 ", true, -3},
        {"QTY", "1.5", false, 1},
        {"QTY", "abc", false, 1},
        {"QTY", "", true, QVariant()},
        {"PRICE", "12.25", true, 12.25},
        {"PRICE", "x1", false, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- '" + c.text + "'");
        e.fakes.notifier->shown.clear();
        EXPECT_EQ(e.ds.setFieldValue(U(c.field), U(c.text)), c.ok);
        EXPECT_EQ(e.fakes.notifier->shown.size(), c.ok ? 0 : 1);
        if (c.ok)
            ASSERT_TRUE(e.ds.post());
        else
            e.ds.cancel();
        // Read straight from the table, so the check covers what was written and not what the
        // buffer holds.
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
    // beforeEdit runs once, when the edit starts, not once for each field set.
    EXPECT_EQ(edits, 1);
    // Setting a value a row already has does not start an edit.
    ASSERT_TRUE(e.ds.post());
    // QTY is already 5 after the post, so this value changes nothing and no edit starts.
    ASSERT_TRUE(e.ds.setFieldValue(U("QTY"), 5));
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(e.ds.state(), DbDataset::State::Browse);

    EXPECT_EQ(seen.value(U("NAME")).toString(), U("a"));
    EXPECT_EQ(seen.value(U("QTY")).toInt(), 5);
    EXPECT_DOUBLE_EQ(seen.value(U("PRICE")).toDouble(), 0.5);
    // Hidden fields are part of the row passed to afterPost as well.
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
    // DbKeyColumns adds the row-key columns for the alias I. The third argument binds MINQ=2,
    // which selects only the two "b" rows.
    sel.setSelectSql(U("select I.NAME, I.QTY, I.QTY * 10 as TENFOLD, ") + DbKeyColumns(U("I"))
                         + U(" from ITEMS I where I.QTY >= :MINQ"),
                     U("ITEMS"), {{U("MINQ"), 2}});
    sel.open();
    ASSERT_EQ(sel.recordCount(), 2);
    EXPECT_EQ(sel.columnCount(), 3); // the key bytes are no fields
    // TENFOLD is computed in the select: 2 * 10 = 20.
    EXPECT_EQ(sel.value(0, U("TENFOLD")).toInt(), 20);

    // Only the table's own columns are written; the second twin stays.
    ASSERT_TRUE(sel.setFieldValue(U("QTY"), 5));
    // The computed column takes a value in the buffer but is not written back.
    ASSERT_TRUE(sel.setFieldValue(U("TENFOLD"), 1));
    ASSERT_TRUE(sel.post());
    EXPECT_EQ(e.stored(), (QStringList{U("a/1"), U("b/2"), U("b/5")}));
    ASSERT_TRUE(sel.insertRecord());
    ASSERT_TRUE(sel.setFieldValue(U("NAME"), U("c")));
    ASSERT_TRUE(sel.post());
    // QTY was not set for "c", so it is stored as NULL and shows as "c/".
    EXPECT_EQ(e.stored(), (QStringList{U("a/1"), U("b/2"), U("b/5"), U("c/")}));

    // Without the key bytes the rows cannot be told apart: read only.
    DbDataset plain;
    plain.setDatabase(e.t.db);
    plain.setSelectSql(U("select NAME, QTY from ITEMS"), U("ITEMS"));
    plain.open();
    EXPECT_FALSE(plain.setFieldValue(U("QTY"), 9));
    // The grid offers no editor either.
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
    // Rows sorted by TNAME are apple, pecan, rock and void. Kind 9 has no match and NULL has none
    // either, so both show empty names.
    DbExec(t.db, U("insert into THINGS values ('void', null)"));

    DbDataset kinds;
    kinds.setDatabase(t.db);
    kinds.setTableName(U("KINDS"));
    kinds.open();
    DbDataset things;
    things.setDatabase(t.db);
    things.setTableName(U("THINGS"));
    things.setFields({DbField::Column(U("TNAME"), U("名前")), DbField::Column(U("KIND"), U("種類")),
                      DbField::Lookup(U("KINDNM"), U("種類名"), 10, U("KIND"), &kinds, U("KCODE"), U("KNAME"))});
    things.setIndexFieldNames(U("TNAME"));
    things.open();

    const QStringList expected{U("fruit"), U("nut"), U(""), U("")};
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(things.data(things.index(r, 2)).toString(), expected[r]) << r;
    // A lookup column cannot be edited, neither through the grid flags nor through setData.
    EXPECT_FALSE(things.flags(things.index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(things.setData(things.index(0, 2), U("x")));

    // The key being typed shows its name at once; a renamed kind shows too.
    ASSERT_TRUE(things.setCurrentRow(2));
    // Row 2 is "rock". The kind typed into the buffer shows its name before any post.
    ASSERT_TRUE(things.setFieldValue(U("KIND"), 2.5));
    EXPECT_EQ(things.data(things.index(2, 2)).toString(), U("nut"));
    things.cancel();
    // A name posted in kinds shows at once in things.
    ASSERT_TRUE(kinds.setFieldValue(U("KNAME"), U("fruits")));
    ASSERT_TRUE(kinds.post());
    EXPECT_EQ(things.data(things.index(0, 2)).toString(), U("fruits"));
    // A row inserted behind the dataset shows only after kinds.refresh.
    DbExec(t.db, U("insert into KINDS values (9, 'stone')"));
    kinds.refresh();
    EXPECT_EQ(things.data(things.index(2, 2)).toString(), U("stone"));
}

TEST(DbDataset, PasswordsShowOneStarPerByte)
{
    struct Case { const char* value; const char* shown; };
    const Case cases[] = {
        {"", ""}, {"abc", "***"}, {"ﾊﾟｽ", "***"}, {"漢字", "****"}, {"a漢", "***"},
    };
    PasswordDelegate d(nullptr, nullptr);
    for (const Case& c : cases)
        EXPECT_EQ(d.displayText(U(c.value), QLocale()), U(c.shown)) << c.value;
}

namespace {

// Rows a, b and c in NAME order are bound to a grid and a navigator. The grid and navigator are
// children of page, which owns them. The page is shown so that focus, editors and geometry behave
// as on screen.
struct GridEnv : DsEnv {
    QWidget page;
    DataGrid* grid = new DataGrid(&page);
    RecordNavigator* nav = new RecordNavigator(&page);

    GridEnv()
    {
        add(U("a"), 1);
        add(U("b"), 2);
        add(U("c"), 3);
        ds.setIndexFieldNames(U("NAME"));
        ds.open();
        ds.bindGrid(grid, nav);
        page.resize(600, 300);
        grid->resize(600, 250);
        page.show();
    }
    void click(RecordNavigator::Button b) { nav->button(b)->click(); }
};

} // namespace

TEST(DbDataset, GridRowChangePostsTheRowBeingLeft)
{
    GridEnv e;
    ASSERT_EQ(e.grid->currentIndex().row(), 0);
    // The new value waits in the buffer until the row is left.
    ASSERT_TRUE(e.ds.setData(e.ds.index(0, 1), U("10")));
    EXPECT_EQ(e.stored(), (QStringList{U("a/1"), U("b/2"), U("c/3")}));
    // Moving the grid to row 2 posts row 0 first.
    e.grid->setCurrentIndex(e.ds.index(2, 1));
    EXPECT_EQ(e.stored(), (QStringList{U("a/10"), U("b/2"), U("c/3")}));
    EXPECT_EQ(e.ds.currentRow(), 2);

    // A row the engine refuses keeps the grid on it.
    ASSERT_TRUE(e.ds.setData(e.ds.index(2, 0), U("far too long")));
    // The post of row 2 fails on NAME's length, so the grid stays on row 2 and one error box is
    // shown.
    e.grid->setCurrentIndex(e.ds.index(0, 0));
    EXPECT_EQ(e.grid->currentIndex().row(), 2);
    EXPECT_EQ(e.ds.currentRow(), 2);
    EXPECT_EQ(e.ds.state(), DbDataset::State::Edit);
    EXPECT_EQ(e.fakes.notifier->shown.size(), 1);

    // Typing into another row's cell moves the cursor there first.
    e.ds.cancel();
    // Setting a cell in row 1 first moves the cursor and the grid to row 1.
    ASSERT_TRUE(e.ds.setData(e.ds.index(1, 1), U("20")));
    EXPECT_EQ(e.ds.currentRow(), 1);
    EXPECT_EQ(e.grid->currentIndex().row(), 1);
    // The First button leaves row 1, which posts its buffered 20.
    e.click(RecordNavigator::First);
    EXPECT_EQ(e.grid->currentIndex().row(), 0);
    EXPECT_EQ(e.stored(), (QStringList{U("a/10"), U("b/20"), U("c/3")}));
}

TEST(DbDataset, OpenCellEditorBelongsToTheRowItWasOpenedIn)
{
    GridEnv e;
    const QModelIndex cell = e.ds.index(0, 0);
    e.grid->setCurrentIndex(cell);
    e.grid->edit(cell);
    auto* editor = e.grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The editor takes no more bytes than the field's size.
    ASSERT_NE(editor->validator(), nullptr);
    QString longer = U("abcdef");
    int pos = 0;
    // "abcdef" is six bytes, over NAME's five-byte limit. "漢字" is four bytes and passes, although
    // it is only two characters.
    EXPECT_EQ(editor->validator()->validate(longer, pos), QValidator::Invalid);
    QString kanji = U("漢字");
    EXPECT_EQ(editor->validator()->validate(kanji, pos), QValidator::Acceptable);
    editor->setText(U("z"));

    // Leaving the row commits the open editor's "z" to row 0 and posts it; "z" then sorts last in
    // stored().
    e.grid->setCurrentIndex(e.ds.index(1, 0));
    EXPECT_EQ(e.ds.currentRow(), 1);
    EXPECT_EQ(e.stored(), (QStringList{U("b/2"), U("c/3"), U("z/1")}));
}

TEST(DbDataset, InsertFromTheNavigatorLeavesTheKeyboardInTheNewRow)
{
    GridEnv e;
    e.page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e.page));
    QToolButton* insert = e.nav->button(RecordNavigator::Insert);
    insert->setFocus();
    ASSERT_TRUE(insert->hasFocus());
    // Space activates the focused button, as a keyboard user would, and must leave the keyboard
    // focus in the grid on the new row.
    QTest::keyClick(insert, Qt::Key_Space);
    ASSERT_EQ(e.ds.state(), DbDataset::State::Insert);
    EXPECT_EQ(QApplication::focusWidget(), e.grid);
    EXPECT_EQ(e.grid->currentIndex().row(), e.ds.currentRow());
}

TEST(DbDataset, NavigatorButtonsDriveTheDataset)
{
    GridEnv e;
    // Post has nothing to do in browse state, and Prior is disabled on the first row.
    EXPECT_FALSE(e.nav->button(RecordNavigator::Post)->isEnabled());
    EXPECT_FALSE(e.nav->button(RecordNavigator::Prior)->isEnabled());
    e.click(RecordNavigator::Last);
    EXPECT_EQ(e.ds.currentRow(), 2);
    EXPECT_FALSE(e.nav->button(RecordNavigator::Next)->isEnabled());
    e.click(RecordNavigator::Prior);
    EXPECT_EQ(e.grid->currentIndex().row(), 1);

    e.click(RecordNavigator::Insert);
    EXPECT_EQ(e.ds.state(), DbDataset::State::Insert);
    // The new row is inserted at the current row, so the grid stays at index 1.
    EXPECT_EQ(e.grid->currentIndex().row(), 1);
    EXPECT_TRUE(e.nav->button(RecordNavigator::Post)->isEnabled());
    ASSERT_TRUE(e.ds.setData(e.ds.index(1, 0), U("new")));
    ASSERT_TRUE(e.ds.setData(e.ds.index(1, 1), U("8")));
    e.click(RecordNavigator::Post);
    EXPECT_EQ(e.stored(), (QStringList{U("a/1"), U("b/2"), U("c/3"), U("new/8")}));

    e.click(RecordNavigator::Insert);
    // Cancelling the empty new row leaves four records.
    e.click(RecordNavigator::Cancel);
    EXPECT_EQ(e.ds.recordCount(), 4);
    // Escape in the grid drops the row's changes too.
    const int row = e.ds.currentRow();
    ASSERT_EQ(e.ds.value(row, U("NAME")).toString(), U("new"));
    ASSERT_TRUE(e.ds.setData(e.ds.index(row, 1), U("99")));
    QTest::keyClick(e.grid, Qt::Key_Escape);
    EXPECT_EQ(e.ds.state(), DbDataset::State::Browse);
    EXPECT_EQ(e.ds.value(row, U("QTY")).toInt(), 8);

    // Delete asks first; No keeps the row.
    e.fakes.notifier->answers = {Answer::No, Answer::Yes};
    e.click(RecordNavigator::Delete);
    EXPECT_EQ(e.stored().size(), 4);
    e.click(RecordNavigator::Delete);
    EXPECT_EQ(e.stored(), (QStringList{U("a/1"), U("b/2"), U("c/3")}));
    // Each delete asks one Yes/No question, and no other box appears.
    EXPECT_EQ(e.fakes.notifier->shown.size(), 2);
    EXPECT_EQ(e.fakes.notifier->shown[0].buttons, platform::Notifier::Buttons::YesNo);
}

TEST(DbDataset, ColumnWidthsFollowTheDisplayWidths)
{
    GridEnv e;
    const QFontMetrics fm(e.grid->font());
    // NAME's display width is 8. QTY has none, and its width below matches a display width of 10.
    EXPECT_EQ(e.grid->columnWidth(0), DbDataset::columnPixelWidth(8, fm));
    EXPECT_LT(DbDataset::columnPixelWidth(8, fm), DbDataset::columnPixelWidth(10, fm));
    // Kept after a refresh, which rebuilds the grid's columns.
    e.ds.refresh();
    EXPECT_EQ(e.grid->columnWidth(0), DbDataset::columnPixelWidth(8, fm));
    EXPECT_EQ(e.grid->columnWidth(1), DbDataset::columnPixelWidth(10, fm));
}
